#pragma once
// Text look-up by key ("0100", "0013a") in the player's language. The language's text
// file is read on the first look-up of the run into one ordered table, which then serves
// every later look-up, whatever the language, until PurgeLocalizedStringCache.
// The keys and what each text is for are listed in art/text/keys.md.
#include <string>
#include <string_view>

// The text of key, or key itself when the table has no text (or an empty one) for it.
// Returned by value: the caller owns its copy, which no purge can invalidate. Meant for
// building labels and messages, not for per-frame use (it also asks the host's locale).
std::string LocalizedString(std::string_view key);

// Empties the table, so the next look-up reads the file of the language current then.
void PurgeLocalizedStringCache();

// Packaged text file and font file of a language number (see Classes/text/Language.h).
// Numbers outside the table give "Localized_en" and "Font.ttf". For Arabic the font is
// a system font name, looked up by the label code before the packaged copy.
const char* textFileForLanguage(int language);
const char* fontFileForLanguage(int language);
