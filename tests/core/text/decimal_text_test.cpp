#include "text/decimal_text.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

using namespace tavimo::text;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDenormal = std::numeric_limits<double>::denorm_min();

// Every double has a defined text: the extremes give all their digits,
// nothing that rounds to zero keeps a sign, what is no number says so.
TEST(FixedText, AnyDoubleHasADefinedText)
{
    const std::string e308 = "1" + std::string(308, '0');
    struct Case {
        double value;
        int decimals;
        std::string text;
    } cases[] = {
        {1e308, 4, e308 + ".0000"},
        {-1e308, 4, "-" + e308 + ".0000"},
        {std::numeric_limits<double>::max(), 0, "17976931348623157" + std::string(292, '0')},
        {kNaN, 4, "nan"},
        {-kNaN, 4, "nan"},
        {kInf, 4, "inf"},
        {-kInf, 1, "-inf"},
        {kDenormal, 4, "0.0000"},
        {-kDenormal, 4, "0.0000"},
        {-0.0, 4, "0.0000"},
        {-0.0, 0, "0"},
        {-0.00004, 4, "0.0000"},
        {-0.4, 0, "0"},
        {12.5, 1, "12.5"},
        {1e-5, 20, "0.00001000000000000000"},
        {123.0, 2, "123.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(fixedText(c.value, c.decimals), c.text) << c.value << " at " << c.decimals;
}

// What the user wrote decides: the shortest text is rounded half away from
// zero, so a tie that the binary value misses by a hair still goes up.
TEST(FixedText, TiesOfTheWrittenTextGoAwayFromZero)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.00035, 4, "0.0004"},  {-0.00035, 4, "-0.0004"}, {0.16005, 4, "0.1601"}, {2.675, 2, "2.68"},
        {1.00015, 4, "1.0002"},  {99.99995, 4, "100.0000"}, {0.5, 0, "1"},          {-0.5, 0, "-1"},
        {2.5, 0, "3"},           {0.05, 1, "0.1"},         {0.04999, 1, "0.0"},     {9.9996, 3, "10.000"},
        {0.000349999, 4, "0.0003"}, {1.23456789, 4, "1.2346"},
    };
    for (const auto& c : cases) EXPECT_EQ(fixedText(c.value, c.decimals), c.text) << c.value;
}

TEST(ShortestText, ReadsBackAndIsDefinedForAnyDouble)
{
    EXPECT_EQ(shortestText(0.1), "0.1");
    EXPECT_EQ(shortestText(-0.0), "0");
    EXPECT_EQ(shortestText(1e308), "1e+308");
    EXPECT_EQ(shortestText(kDenormal), "5e-324");
    EXPECT_EQ(shortestText(kNaN), "nan");
    EXPECT_EQ(shortestText(-kInf), "-inf");
    for (double v : {0.16005, -123.456, 1e-300, std::numeric_limits<double>::max()})
        EXPECT_EQ(std::stod(shortestText(v)), v) << v;
}

} // namespace
