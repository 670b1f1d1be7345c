#pragma once
// The player's language as the game numbers it (0 English ... 20 Polish), from the
// two-letter code of the host's locale. The text file and font of each number are in
// Classes/LocalizedString.h.
#include <string_view>

inline constexpr int kLanguageEnglish = 0;
inline constexpr int kLanguageGerman = 4;   // the locked-room message has its own word order
inline constexpr int kLanguageArabic = 12;  // labels use the system font, shaped right to left
inline constexpr int kLanguageCount = 21;

// The number of a two-letter code; 0 (English) for every code the game does not know.
int languageNumberForCode(std::string_view code);

// Asks the host for its language code, logs "VELL Application1 <code>" and returns the
// code's number. Asked anew at every call, so a change of device language is seen at once.
int currentLanguage();
