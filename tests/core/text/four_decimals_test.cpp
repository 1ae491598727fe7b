/*
 * Checks one four-decimal rounding shared by the unit count, the rounded double, its text, decimal
 * parsing and the range check, then the padded field text built from units and the strict parse
 * that refuses more integer digits than a field form holds. Each case is traced through every
 * function, so they must agree on the same input.
 */
#include "text/four_decimals.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace tavimo::text;

namespace {

// One rounding for what is compared, sent and shown: units, the value a
// controller answers, the text and the range check all agree.
TEST(FourDecimals, UnitsValueTextAndRangeAgree)
{
    // units is the value in ten-thousandths, rounded half away from zero as written, so 0.00035
    // gives 4 and 2.675 gives 26750.
    struct Case {
        double value;
        long long units;
        const char* text;
    } cases[] = {
        {0.00035, 4, "0.0004"},     {-0.00035, -4, "-0.0004"},  {0.16005, 1601, "0.1601"},
        {-0.16005, -1601, "-0.1601"}, {0.64004, 6400, "0.6400"}, {1.23456789, 12346, "1.2346"},
        {-1.00006, -10001, "-1.0001"}, {-0.00004, 0, "0.0000"},   {-0.0, 0, "0.0000"},
        {0.00005, 1, "0.0001"},     {99.99995, 1000000, "100.0000"}, {99.99994, 999999, "99.9999"},
        {2.675, 26750, "2.6750"},   {1.00015, 10002, "1.0002"},
    };
    for (const auto& c : cases) {
        // ASSERT stops a case whose unit count is wrong before the checks built on it report the
        // same error again.
        ASSERT_EQ(fourDecimalUnits(c.value), c.units) << c.value;
        EXPECT_EQ(fourDecimalText(c.value), c.text) << c.value;
        // The rounded double must equal units / 10000 exactly, and parsing the text must give that
        // same double back.
        EXPECT_EQ(atFourDecimals(c.value), static_cast<double>(c.units) / 10000.0) << c.value;
        EXPECT_EQ(parseDecimal(c.text), atFourDecimals(c.value)) << c.value;
        EXPECT_TRUE(sameAtFourDecimals(c.value, atFourDecimals(c.value))) << c.value;
        // The bounds ±99.9999 are ±999999 units, so 99.99995 rounds to 1000000 and falls outside
        // while 99.99994 stays in.
        EXPECT_EQ(inRange4(c.value, -99.9999, 99.9999), c.units >= -999999 && c.units <= 999999) << c.value;
    }
    // These give no units and no text, compare unequal even to themselves, and are out of any
    // range.
    for (double v : {1e14, -1e300, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(fourDecimalUnits(v)) << v;
        EXPECT_FALSE(fourDecimalText(v)) << v;
        EXPECT_FALSE(sameAtFourDecimals(v, v)) << v;
        EXPECT_FALSE(inRange4(v, -1e300, 1e300)) << v;
    }
    // With no units, atFourDecimals still returns 1e300 unchanged.
    EXPECT_EQ(atFourDecimals(1e300), 1e300);
    EXPECT_FALSE(sameAtFourDecimals(0.00035, 0.0003));
}

TEST(FourDecimals, UnitsTextKeepsTheFieldForm)
{
    // The arguments are units, decimals, integer digits and sign style: 125000 with 4 decimals is
    // 12.5000, padded to three integer digits with a plus sign.
    EXPECT_EQ(unitsText(125000, 4, 3, SignStyle::Always), "+012.5000");
    EXPECT_EQ(unitsText(-32500, 4, 3, SignStyle::Always), "-003.2500");
    EXPECT_EQ(unitsText(0, 4, 3, SignStyle::Always), "+000.0000");
    EXPECT_EQ(unitsText(800, 3, 2, SignStyle::MinusOnly), "00.800");
    // The integer width is a minimum: long long's minimum keeps all fifteen integer digits with
    // one asked for.
    EXPECT_EQ(unitsText(std::numeric_limits<long long>::min(), 4, 1, SignStyle::MinusOnly),
              "-922337203685477.5808");
}

// A field's form limits its integer digits: an absurd answer is no number.
TEST(FourDecimals, StrictParseRefusesWhatTheFormCannotHold)
{
    // Seventy nines pass only when maxIntDigits is -1, which lifts the limit and reads them as
    // 1e70.
    const std::string nines(70, '9');
    struct Case {
        std::string text;
        int maxIntDigits;
        std::optional<double> value;
    } cases[] = {
        {"+012.3456", 3, 12.3456}, {"+0123.456", 3, {}}, {"0999.9999", 4, 999.9999}, {"10000.0", 4, {}},
        {nines, 3, {}},            {nines, -1, 1e70},     {nines.substr(0, 30), -1, 1e30}, {"-.5", 3, -0.5},
        {"1e3", -1, {}},           {"", -1, {}},         {"+", -1, {}},             {" 1", -1, {}},
        {"1.2.3", -1, {}},         {"nan", -1, {}},      {"+-1", -1, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parseDecimal(c.text, c.maxIntDigits), c.value) << c.text;
}

} // namespace
