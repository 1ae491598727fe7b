// The strict JSON reader: what it reads, and each way a document does not
// read named with the byte where it stops.
#include "text/json_value.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tavimo::text::JsonValue;
using tavimo::text::parseJson;

TEST(JsonValue, ReadsADocument)
{
    std::string error;
    const auto doc = parseJson(R"( {"a": [1, -2.5e3, 0.125, true, false, null], "s": "x\"\\\/\n\u00e9\ud83d\ude00", "o": {}} )",
                               error);
    ASSERT_TRUE(doc) << error;
    ASSERT_TRUE(doc->isObject());
    const JsonValue* a = doc->find("a");
    ASSERT_TRUE(a && a->isArray());
    ASSERT_EQ(a->items().size(), 6u);
    EXPECT_EQ(a->items()[0].number(), 1);
    // The exponent is applied in full: -2.5e3 reads as -2500.
    EXPECT_EQ(a->items()[1].number(), -2500);
    EXPECT_EQ(a->items()[2].number(), 0.125);
    EXPECT_TRUE(a->items()[3].isBool() && a->items()[3].flag());
    EXPECT_FALSE(a->items()[4].flag());
    EXPECT_EQ(a->items()[5].kind(), JsonValue::Kind::Null);
    EXPECT_EQ(doc->find("s")->string(), "x\"\\/\n\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_TRUE(doc->find("o")->isObject());
    // A name that is not in the object gives nullptr, not an error.
    EXPECT_EQ(doc->find("missing"), nullptr);
}

TEST(JsonValue, RefusesWhatDoesNotRead)
{
    struct Case {
        // error is a piece that must appear in the message, because the check uses find and not
        // equality. The cases with a byte pin the offset. "{\"a\": [1, 2" is 11 bytes long, so it
        // stops at byte 11. In "{\"a\": 1} x" the object ends with the '}' at byte 7, and the
        // extra text is reported at the 'x' at byte 9.
        std::string text, error;
    } cases[] = {
        {"", "at byte 0: the text ends early"},
        {R"({"a": [1, 2)", "at byte 11: the text ends early"},
        {R"({"a": 1} x)", "at byte 9: text after the document"},
        {R"({"a": 01})", "not a JSON value"},
        {R"({"a": 1.})", "a number without decimals after its point"},
        {R"({"a": .5})", "not a JSON value"},
        {R"({"a": 1e})", "a number without exponent digits"},
        {R"({"a": 1e999})", "a number out of range"},
        {R"({"a": +1})", "not a JSON value"},
        {R"({"a": nul})", "not a JSON value"},
        {R"({"a": "x)", "a string without its closing quote"},
        {"{\"a\": \"\x01\"}", "a control character in a string"},
        {R"({"a": "\x"})", "a bad escape in a string"},
        {R"({"a": "\ud83d"})", "a lone surrogate"},
        {R"({"a": 1, "a": 2})", "a member named twice"},
        {R"({"a" 1})", "expected ':'"},
        {R"({1: 1})", "expected a member name"},
        {R"([1 2])", "expected ',' or ']'"},
        {std::string(17, '[') + std::string(17, ']'), "nested too deep"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The result is tested as a bool. A refused text gives no value and leaves its reason in
        // error.
        EXPECT_FALSE(parseJson(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
    std::string error;
    // 16 nested arrays still read while 17 are refused, so nesting is allowed up to a depth of 16
    // and no more.
    EXPECT_TRUE(parseJson(std::string(16, '[') + std::string(16, ']'), error)) << error;
}

} // namespace
