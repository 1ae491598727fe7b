// One table of head characteristic codes for the window's code field, the
// command-line tool and the link: what the user types and the code that
// reaches the controller (upper case), or nothing when a character is one
// the link would not send.
#pragma once

namespace tavimo::testkit {

struct HeadCodeCase {
    const char* typed;
    const char* sent; // nullptr: refused
};

inline constexpr HeadCodeCase kHeadCodeCases[] = {
    {"ABCDE12345", "ABCDE12345"},
    {"abcde12345", "ABCDE12345"},     // letters turn to upper case
    {"AB DE 1234", "AB DE 1234"},     // the space is a code character
    {"!~#$&()*+-", "!~#$&()*+-"},     // the ends of the range, "%" aside
    {"ABCDE%2345", nullptr},          // "%" would restart the answer
    {"ABCDE\x7F" "2345", nullptr},    // DEL
    {"ABCD\xC3\xA9" "2345", nullptr}, // not ASCII
};

} // namespace tavimo::testkit
