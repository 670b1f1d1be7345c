#pragma once
// The format of the packaged text files ("Localized_en" and the others): one
// `"key" = "text";` entry per line, with comment lines holding "//" or "/*". The look-up
// and the build-time check both read files through this, so they can never disagree.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LocalizedEntry {
    std::string key;
    std::string text;       // "\n" pairs already turned into line feeds
    int line = 0;           // 1-based line of the file
    bool repaired = false;  // invalid UTF-8 in key or text was replaced by U+FFFD
};

// Every entry of a text file, in file order, duplicates included. fileBytes is the whole
// file; its last byte is not read (a well-formed file ends with a line feed there). A
// leading UTF-8 byte-order mark is skipped and a carriage return before a line feed is
// not part of the line. Anything is accepted: lines that are neither comments nor entries
// are skipped.
std::vector<LocalizedEntry> parseLocalizedText(std::string_view fileBytes);

// Why the bytes cannot be read as a text file at all (UTF-16), or nothing.
std::optional<std::string> localizedTextProblem(std::string_view fileBytes);

// Replaces every byte that does not belong to a well-formed UTF-8 sequence by U+FFFD,
// so that broken files still draw as text. Returns true when it changed anything.
bool repairUtf8(std::string& text);
