#include "text/byte_escape.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

using namespace tavimo::text;

namespace {

// Whatever bytes a controller sends, the JSON is pure ASCII and parses back
// to the same characters (UTF-8) or one character per stray byte.
TEST(JsonEscaped, AnyBytesGiveAsciiJsonThatParses)
{
    struct Case {
        std::string bytes;
        std::string escaped;
        std::string parsed; // UTF-8 of what a parser reads
    } cases[] = {
        {"ABC-12_xyz", "ABC-12_xyz", "ABC-12_xyz"},
        {"a\"b\\c", "a\\\"b\\\\c", "a\"b\\c"},
        {std::string("\x01\x1b[2J\x7f", 6), "\\u0001\\u001B[2J\\u007F", std::string("\x01\x1b[2J\x7f", 6)},
        {"\n\r\t", "\\n\\r\\t", "\n\r\t"},
        {"\xE9t\xE9", "\\u00E9t\\u00E9", "\xC3\xA9t\xC3\xA9"},           // Latin-1 bytes: one character each
        {"\xC3\xA9", "\\u00E9", "\xC3\xA9"},                             // UTF-8 "é"
        {"\xE6\x97\xA5", "\\u65E5", "\xE6\x97\xA5"},                     // UTF-8 "日"
        {"\xF0\x9F\x98\x80", "\\uD83D\\uDE00", "\xF0\x9F\x98\x80"},      // beyond U+FFFF: a surrogate pair
        {"\xC0\xAF", "\\u00C0\\u00AF", "\xC3\x80\xC2\xAF"},              // overlong: two stray bytes
        {"\xED\xA0\x80", "\\u00ED\\u00A0\\u0080", "\xC3\xAD\xC2\xA0\xC2\x80"}, // a surrogate in UTF-8: stray
        {"\xE6\x97", "\\u00E6\\u0097", "\xC3\xA6\xC2\x97"},              // cut short
        {std::string("\0x", 2), "\\u0000x", std::string("\0x", 2)},
    };
    for (const auto& c : cases) {
        const std::string e = jsonEscaped(c.bytes);
        EXPECT_EQ(e, c.escaped);
        for (char ch : e) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << e;
        const auto parsed = nlohmann::json::parse("\"" + e + "\"");
        EXPECT_EQ(parsed.get<std::string>(), c.parsed) << e;
    }
}

TEST(PrintableText, ControlAndNonAsciiBytesAreShownEscaped)
{
    struct Case {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"ABC 12%~", "ABC 12%~"},
        {std::string("\x01\x1b[31m\x7f", 7), "\\x01\\x1B[31m\\x7F"},
        {"\xE9\xFF", "\\xE9\\xFF"},
        {std::string("a\0b\r\n", 5), "a\\x00b\\x0D\\x0A"},
    };
    for (const auto& c : cases) EXPECT_EQ(printableText(c.bytes), c.shown);
}

// A document shows UTF-8 text as it is and every byte that is not a character
// (or is a control) as \xHH.
TEST(ReadableText, KeepsCharactersAndEscapesTheRest)
{
    const std::pair<std::string, std::string> cases[] = {
        {"run 1.csv", "run 1.csv"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.csv", "\xE6\x97\xA5\xE6\x9C\xAC.csv"},  // UTF-8 "日本"
        {"\x93\xfa.csv", "\\x93\\xFA.csv"},                               // CP932 "日": not UTF-8
        {std::string("a\0\x1b[2J\r\x7f", 8), "a\\x00\\x1B[2J\\x0D\\x7F"},
        {"a\tb\nc", "a\tb\nc"},
        {"\xC2\x85", "\\xC2\\x85"},                                       // C1 control
        {"\xEF\xBF\xBE", "\\xEF\\xBF\\xBE"},                              // U+FFFE: no XML character
        {"\xE6\x97", "\\xE6\\x97"},                                       // cut short
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const auto& [bytes, shown] : cases) EXPECT_EQ(readableText(bytes), shown);
}

} // namespace
