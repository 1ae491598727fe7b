#include "link/encoding.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace tavimo::link;

namespace {

TEST(Encoding, WriteTexts)
{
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
    for (const auto& c : decimalCases) EXPECT_EQ(parseDecimalField(c.field), c.value) << '"' << c.field << '"';
    // In a fixed-width field blanks may also follow the number.
    EXPECT_EQ(parseDecimalField(" 1.5  ", true), 1.5);
    EXPECT_EQ(parseDecimalField("+000.8000", true), 0.8);
    EXPECT_FALSE(parseDecimalField("+00x.8000", true));
    EXPECT_FALSE(parseDecimalField("         ", true));
    EXPECT_FALSE(parseDecimalField("1 5", true));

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

// One rounding for what is compared, sent and shown: the value's four-decimal
// text. 0.16005 is a little below the half in binary, so it is 0.1600
// everywhere (an encoder that rounded value x 10^4 sent 0.1601).
TEST(Encoding, OneRoundingForCompareSendAndShow)
{
    struct Case {
        double value;
        long long units;
        const char* text;
        const char* s9;
        const char* u9;
    } cases[] = {
        {0.16005, 1600, "0.1600", "+000.1600", "0000.1600"},
        {0.64004, 6400, "0.6400", "+000.6400", "0000.6400"},
        {1.23456789, 12346, "1.2346", "+001.2346", "0001.2346"},
        {-1.00006, -10001, "-1.0001", "-001.0001", "0001.0001"},
        {-0.00004, 0, "0.0000", "+000.0000", "0000.0000"},
        {0.00005, 1, "0.0001", "+000.0001", "0000.0001"},
        {99.99995, 999999, "99.9999", "+099.9999", "0099.9999"},
        {99.99996, 1000000, "100.0000", "+100.0000", "0100.0000"},
        {2.675, 26750, "2.6750", "+002.6750", "0002.6750"},
        {1.00015, 10002, "1.0002", "+001.0002", "0001.0002"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(decimalUnits(c.value, 4), c.units) << c.value;
        EXPECT_EQ(fourDecimalText(c.value), c.text) << c.value;
        EXPECT_EQ(encodeSigned9(c.value), c.s9) << c.value;
        EXPECT_EQ(encodeUnsigned9(std::fabs(c.value)), c.u9) << c.value;
        // What a controller answers after the write is what the compare uses.
        EXPECT_EQ(atFourDecimals(c.value), parseDecimalField(c.s9)) << c.value;
        EXPECT_EQ(atFourDecimals(c.value), static_cast<double>(c.units) / 10000.0) << c.value;
        // The range check judges the value that is sent.
        EXPECT_EQ(inRange4(c.value, -99.9999, 99.9999), c.units >= -999999 && c.units <= 999999) << c.value;
    }
    for (double v : {1e14, -1e300, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(decimalUnits(v, 4)) << v;
        EXPECT_FALSE(fourDecimalText(v)) << v;
    }
    EXPECT_EQ(atFourDecimals(1e300), 1e300);
}

TEST(Encoding, RangeCheckUsesTheSentFourDecimalsAndRejectsNonFinite)
{
    EXPECT_TRUE(inRange4(99.9999, -99.9999, 99.9999));
    EXPECT_TRUE(inRange4(99.99994, -99.9999, 99.9999));
    EXPECT_FALSE(inRange4(99.99996, -99.9999, 99.9999));
    EXPECT_FALSE(inRange4(0.00004, 0.0001, 99.9999));
    EXPECT_FALSE(inRange4(std::numeric_limits<double>::quiet_NaN(), -1, 1));
    EXPECT_FALSE(inRange4(std::numeric_limits<double>::infinity(), -1e300, 1e300));
    EXPECT_FALSE(inRange4(1e300, -1e300, 1e300));
}

} // namespace
