// The shapes of the read answers: what is a value and what is an invalid
// answer, field by field and separator by separator.
#include "link/answer_fields.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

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
        // No field wider than its form.
        {"0:+000.8000 +000.1600 10000.0008", 3, {}},
        {"0:+000.8000 +000.1600 9999999999999999999999999999999999999999999999999999999999999999999999", 3, {}},
    };
    for (const auto& c : cases) {
        // Asked for the selector the answer shows (0 when it shows none).
        const int asked = c.data[0] >= '0' && c.data[0] <= '9' ? c.data[0] - '0' : 0;
        EXPECT_EQ(decimalFieldsAnswer(c.data, asked, c.count), c.values) << '"' << c.data << '"';
    }
    // Another selector echoed than the one asked.
    EXPECT_FALSE(decimalFieldsAnswer("1:+000.8000 +000.1600 0000.0008", 0, 3));
    EXPECT_FALSE(decimalFieldsAnswer("2:0001.5000 -000.2500", 1, 2));
}

// One field: wholly a number of its kind, no wider than its fixed form,
// and an integer always fits an int (never cut).
TEST(AnswerFields, OneFieldForms)
{
    const std::string nines(70, '9');
    struct IntegerCase {
        std::string data;
        Encoding form;
        std::optional<long long> value;
    } integers[] = {
        {"A", Encoding::H, 10},          {"A ", Encoding::H, {}},         {"1A", Encoding::H, {}},
        {"FFFFFFFFF", Encoding::H, {}},  {"050000", Encoding::D6, 50000}, {"05000A", Encoding::D6, {}},
        {"1000000", Encoding::D6, {}},   {"032767", Encoding::D5, 32767}, {"0032767", Encoding::D5, {}},
        {"2147483648", Encoding::D6, {}}, {nines, Encoding::D6, {}},
    };
    for (const auto& c : integers) EXPECT_EQ(integerAnswer(c.data, c.form), c.value) << '"' << c.data << '"';

    struct DecimalCase {
        std::string data;
        Encoding form;
        std::optional<double> value;
    } decimals[] = {
        {"+000.5900", Encoding::S9, 0.59},  {"+999.9999", Encoding::S9, 999.9999}, {"+1000.0000", Encoding::S9, {}},
        {"0999.9999", Encoding::U9, 999.9999}, {"10000.000", Encoding::U9, {}},     {"12.346", Encoding::U6, 12.346},
        {"123.46", Encoding::U6, {}},       {"+" + nines, Encoding::S9, {}},       {"+" + nines + ".0", Encoding::U9, {}},
        {"+000.59x8", Encoding::S9, {}},    {"", Encoding::S9, {}},
    };
    for (const auto& c : decimals) EXPECT_EQ(decimalAnswer(c.data, c.form), c.value) << '"' << c.data << '"';

    // The measured value comes in its whole form: a byte lost or gained on
    // the line makes it invalid.
    const std::pair<std::string, std::optional<double>> measured[] = {
        {"+000.1839", 0.1839}, {"-003.2500", -3.25},  {"+000.189", {}},  {"+000.18399", {}},
        {"+0001839", {}},      {"+02.5000", {}}, {"+000.18x9", {}}, {"", {}},
    };
    for (const auto& [data, value] : measured) EXPECT_EQ(measuredValueAnswer(data), value) << '"' << data << '"';
}

// An answer that echoes a selector is the answer to the selector asked.
TEST(AnswerFields, EchoedSelectorIsTheOneAsked)
{
    EXPECT_EQ(selectedDigitAnswer("11", 1), 1);
    EXPECT_EQ(selectedDigitAnswer("40", 4), 0);
    EXPECT_FALSE(selectedDigitAnswer("01", 1));
    EXPECT_FALSE(selectedDigitAnswer("41", 1));
    EXPECT_FALSE(selectedDigitAnswer("1", 1));
    EXPECT_EQ(selectedTextAnswer("0ABCDEFGHIJ", 0), "ABCDEFGHIJ");
    EXPECT_EQ(selectedTextAnswer("2", 2), "");
    for (const char* junk : {"1ABCDEFGHIJ", ":ABCDEFGHIJ", "?ABCDEFGHIJ", ";ABCDEFGHIJ", ""})
        EXPECT_FALSE(selectedTextAnswer(junk, 0)) << junk;
}

} // namespace
