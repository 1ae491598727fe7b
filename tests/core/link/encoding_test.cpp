/*
 * Checks the link's fixed-width text forms: encode writes a value in each Encoding's form, and the
 * field parsers accept an answer field only when it is wholly a number. In the cases, S9 is a sign
 * with three integer digits and four decimals, U9 has four integer digits, U6 has two integer
 * digits and three decimals, D6 and D5 are zero-padded integers, and H is one hex digit. A value
 * too wide for its form keeps only its low digits (12345.5 gives "2345.5000", 1234567 gives
 * "234567"). Rounding is to the form's decimals, with a tie of the written text going away from
 * zero.
 */
#include "link/encoding.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace tavimo::link;

namespace {

TEST(Encoding, WriteTexts)
{
    // A value that rounds to zero is written with a plus sign, as -0.00001 gives "+000.0000".
    struct Case {
        Encoding enc;
        double value;
        const char* text;
    } cases[] = {
        {Encoding::S9, 12.5, "+012.5000"},    {Encoding::S9, -3.25, "-003.2500"},
        {Encoding::S9, 0.0, "+000.0000"},     {Encoding::S9, -0.00001, "+000.0000"},
        {Encoding::S9, -999.9999, "-999.9999"}, {Encoding::S9, -1.25, "-001.2500"},
        {Encoding::S9, 0.00005, "+000.0001"}, {Encoding::S9, 99.99994, "+099.9999"},
        {Encoding::U9, 0.8, "0000.8000"},     {Encoding::U9, 999.9999, "0999.9999"},
        {Encoding::U9, 0.0008, "0000.0008"},  {Encoding::U9, 12345.5, "2345.5000"},
        {Encoding::U6, 0.8, "00.800"},        {Encoding::U6, 12.3456, "12.346"},
        {Encoding::D6, 1000, "001000"},       {Encoding::D6, 1234567, "234567"},
        {Encoding::D5, 32767, "32767"},       {Encoding::D5, 1, "00001"},
        {Encoding::H, 5, "5"},                {Encoding::H, 14, "E"},
    };
    for (const auto& c : cases) EXPECT_EQ(encode(c.enc, c.value), c.text) << c.text;
}

// A field is wholly a number: leading blanks, one sign, then only digits of
// its kind (one decimal point for decimals). Anything else is not a value.
TEST(Encoding, AnswerFieldsAreWhollyNumbers)
{
    struct DecimalCase {
        const char* field;
        std::optional<double> value;
    } decimalCases[] = {
        {"+012.3456", 12.3456}, {"  -1.5", -1.5}, {"2.01", 2.01}, {"0999.9999", 999.9999}, {"7", 7.0},
        {".5", 0.5},            {"-0.0000", 0.0}, {"+000.59x8", {}}, {"2.01xyz", {}},   {"1e3", {}},
        {"1.2.3", {}},          {"", {}},         {"   ", {}},       {"+", {}},         {".", {}},
        {"--1", {}},            {"+-1", {}},      {"nan", {}},       {"inf", {}},       {"0x1A", {}},
        {"1.5 ", {}},           {"\t1.5", {}},    {"1,5", {}},       {"abc", {}},
    };
    // Without the second argument no trailing blank, tab, exponent, comma, nan or inf is accepted.
    for (const auto& c : decimalCases) EXPECT_EQ(parseDecimalField(c.field), c.value) << '"' << c.field << '"';
    // In a fixed-width field blanks may also follow the number.
    EXPECT_EQ(parseDecimalField(" 1.5  ", true), 1.5);
    EXPECT_EQ(parseDecimalField("+000.8000", true), 0.8);
    EXPECT_FALSE(parseDecimalField("+00x.8000", true));
    EXPECT_FALSE(parseDecimalField("         ", true));
    EXPECT_FALSE(parseDecimalField("1 5", true));

    // Each field is parsed both as decimal and as hex: letters are digits only in hex, and a value
    // beyond long long is refused, as twenty nines or sixteen F's are while one digit fewer fits.
    struct IntegerCase {
        const char* field;
        std::optional<long long> decimal;
        std::optional<long long> hex;
    } integerCases[] = {
        {"001000", 1000, 0x1000}, {"5", 5, 5},        {"E", {}, 14},    {"1F", {}, 31},      {"1f", {}, 31},
        {" +12", 12, 0x12},       {"-3", -3, -3},     {"", {}, {}},     {"G", {}, {}},       {"5 ", {}, {}},
        {"ABC", {}, 0xABC},       {"12x", {}, {}},    {"1.0", {}, {}},  {"0x5", {}, {}},     {"+", {}, {}},
        {"99999999999999999999", {}, {}}, {"999999999999999999", 999999999999999999, {}},
        {"FFFFFFFFFFFFFFFF", {}, {}},       {"FFFFFFFFFFFFFFF", {}, 0xFFFFFFFFFFFFFFF},
    };
    for (const auto& c : integerCases) {
        EXPECT_EQ(parseIntegerField(c.field), c.decimal) << '"' << c.field << '"';
        EXPECT_EQ(parseHexField(c.field), c.hex) << '"' << c.field << '"';
    }
}

// The encoders write the one four-decimal rounding (text/four_decimals): a
// tie of the written text goes away from zero.
TEST(Encoding, WriteTextsRoundTheWrittenText)
{
    // Values near a tie of the fourth decimal: a tie of the written text, as 0.16005 shows, goes
    // away from zero; 99.99995 carries into a third integer digit.
    struct Case {
        double value;
        const char* s9;
        const char* u9;
    } cases[] = {
        {0.16005, "+000.1601", "0000.1601"},  {-0.00035, "-000.0004", "0000.0004"},
        {0.64004, "+000.6400", "0000.6400"},  {-1.00006, "-001.0001", "0001.0001"},
        {-0.00004, "+000.0000", "0000.0000"}, {99.99995, "+100.0000", "0100.0000"},
        {2.675, "+002.6750", "0002.6750"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeSigned9(c.value), c.s9) << c.value;
        // U9 is unsigned, so it gets the magnitude.
        EXPECT_EQ(encodeUnsigned9(std::fabs(c.value)), c.u9) << c.value;
    }
    // A value without units is written as zero (the range check refuses it first).
    EXPECT_EQ(encodeSigned9(std::numeric_limits<double>::quiet_NaN()), "+000.0000");
}

} // namespace
