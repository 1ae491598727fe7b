// The head characteristic code's characters: the one rule used by the
// window's code fields, the command-line tool and the link (validHeadCode in
// link/commands.h adds the length of 10). Each character is printable ASCII
// from the space to "~" except "%" (it would restart the answer frame);
// letters are sent in upper case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavimo::link {

// True for a character a code may hold (before upper-casing).
bool headCodeCharacter(char c);
// The text with its letters in upper case; nothing when it holds a character
// a code may not (the length is not checked).
std::optional<std::string> normalisedHeadCode(std::string_view text);

} // namespace tavimo::link
