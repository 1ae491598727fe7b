// Bytes from outside (controller text answers, names) made safe to show or
// to carry in JSON, whatever they hold.
#pragma once

#include <string>
#include <string_view>

namespace tavimo::text {

// The contents of a JSON string literal (no quotes), pure ASCII: `"` and `\`
// escaped, control bytes as \n, \r, \t or \u00XX, each well-formed UTF-8
// character as \uXXXX (a surrogate pair above U+FFFF), and every byte that is
// not part of one as \u00XX. Any JSON parser reads it back.
std::string jsonEscaped(std::string_view bytes);

// The bytes for a terminal: printable ASCII as it is, every control byte
// (below 0x20, 0x7F) and every byte from 0x80 up as \xHH ("\x01", "\xE9"),
// so a device can never send escape sequences to the user's terminal.
std::string printableText(std::string_view bytes);

// The bytes for a document (HTML, XML): each well-formed UTF-8 character as
// it is, tab, LF and printable ASCII as they are; every other control byte,
// C1 control, U+FFFE / U+FFFF and every byte that is not part of a character
// as \xHH, so a file name in any encoding shows without breaking the page.
std::string readableText(std::string_view bytes);

} // namespace tavimo::text
