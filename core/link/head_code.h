// The head characteristic code: the one rule used by the window's code
// fields, the settings file check, the command-line tool and the link. A code
// is exactly kHeadCodeLength characters; each character is printable ASCII
// from the space to "~" except "%" (it would restart the answer frame);
// letters are sent in upper case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavimo::link {

inline constexpr int kHeadCodeLength = 10;

// True for a character a code may hold (before upper-casing).
bool headCodeCharacter(char c);
// The text with its letters in upper case; nothing when it holds a character
// a code may not (the length is not checked).
std::optional<std::string> normalisedHeadCode(std::string_view text);
// A code the link may send: exactly kHeadCodeLength characters, each one a
// code may hold.
bool validHeadCode(std::string_view code);

} // namespace tavimo::link
