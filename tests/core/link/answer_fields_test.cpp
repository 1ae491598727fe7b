// The shapes of the read answers: what is a value and what is an invalid
// answer, field by field and separator by separator.
#include "link/answer_fields.h"

#include <gtest/gtest.h>
#include <optional>

using namespace tavimo::link;

namespace {

using Pair = std::pair<int, int>;
using Values = std::vector<double>;

TEST(AnswerFields, TwoFieldForms)
{
    struct Case {
        const char* data;
        std::size_t secondWidth;
        std::optional<Pair> fields;
    } cases[] = {
        {"21", 1, Pair{2, 1}},   {"0F", 1, Pair{0, 15}},  {"064", 2, Pair{0, 0x64}}, {"6 7", 2, Pair{6, 7}},
        {"2", 1, {}},            {"", 1, {}},             {"213", 1, {}},            {"2x", 1, {}},
        {"x1", 1, {}},           {" 1", 1, {}},           {"-1", 1, {}},             {"06", 2, {}},
        {"06x", 2, {}},          {"0644", 2, {}},         {"0 6 ", 2, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(twoFieldAnswer(c.data, 1, c.secondWidth), c.fields) << '"' << c.data << '"';
}

TEST(AnswerFields, FixedPositionForms)
{
    struct Case {
        const char* data;
        std::size_t count;
        std::optional<Values> values;
    } cases[] = {
        {"0:+000.8000 +000.1600 0000.0008", 3, Values{0.8, 0.16, 0.0008}},
        // Controllers may pad with blanks, and the last field may be cut short or padded.
        {"0:" "      0.8" " " "    -0.16" " " "   0.0008", 3, Values{0.8, -0.16, 0.0008}},
        {"0:" "0.8      " " " "-0.16    " " " "0.0008", 3, Values{0.8, -0.16, 0.0008}},
        {"0:+000.8000 +000.1600 0.0008", 3, Values{0.8, 0.16, 0.0008}},
        {"0:+000.8000 +000.1600 0000.0008  ", 3, Values{0.8, 0.16, 0.0008}},
        {"1:0001.5000 -000.2500", 2, Values{1.5, -0.25}},
        {"2:0000.1000 -000.5000 0000.7000 +000.5000", 4, Values{0.1, -0.5, 0.7, 0.5}},
        // A field that is not wholly a number.
        {"0:+000.59x8 +000.1600 0000.0008", 3, {}},
        {"0:+000.8000 +000.1600 0000.000x", 3, {}},
        {"0:+000.8000 +00.16.00 0000.0008", 3, {}},
        {"0:+000.8000 +000.1600 ", 3, {}},
        {"0:+000.8000 +000.1600 1e-3", 3, {}},
        // Separators out of place, a missing field, a bad selector.
        {"0;+000.8000 +000.1600 0000.0008", 3, {}},
        {"0:+000.8000,+000.1600 0000.0008", 3, {}},
        {"0:+000.8000 +000.16000000.0008", 3, {}},
        {"0:+000.8000 +000.1600", 3, {}},
        {"0:+000.8000", 2, {}},
        {"x:+000.8000 +000.1600 0000.0008", 3, {}},
        {":+000.8000 +000.1600 0000.0008", 3, {}},
        {"", 3, {}},
        {"0:", 1, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(decimalFieldsAnswer(c.data, c.count), c.values) << '"' << c.data << '"';
}

TEST(AnswerFields, OneFieldForms)
{
    EXPECT_EQ(hexAnswer("A"), 10);
    EXPECT_FALSE(hexAnswer("A "));
    EXPECT_EQ(integerAnswer("050000"), 50000);
    EXPECT_FALSE(integerAnswer("05000A"));
    EXPECT_EQ(decimalAnswer("+000.5900"), 0.59);
    EXPECT_FALSE(decimalAnswer("+000.59x8"));
    EXPECT_FALSE(decimalAnswer(""));
}

} // namespace
