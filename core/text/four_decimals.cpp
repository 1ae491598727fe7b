/*
 * Rounds doubles to integer counts of 10^-decimals through scaledDigits. Every comparison, range
 * test and text here works on those same rounded units. unitsText writes units back as fixed-point
 * text, and parseDecimal reads a strict decimal text into a double.
 */
#include "text/four_decimals.h"

#include "text/decimal_text.h"

#include <charconv>
#include <cmath>

namespace tavimo::text {

namespace {

// Magnitude from which a value has no units: far beyond every setting, and
// small enough that the units fit a long long at the decimals used here.
constexpr double kUnitsLimit = 1e14;

long long pow10(int decimals)
{
    long long f = 1;
    for (int i = 0; i < decimals; ++i) f *= 10;
    return f;
}

} // namespace

std::optional<long long> decimalUnits(double value, int decimals)
{
    // 1e14 times 10^4 is 1e18, below the long long maximum, so the from_chars below stays in range
    // at every accepted decimals.
    if (!std::isfinite(value) || std::fabs(value) >= kUnitsLimit || decimals < 0 || decimals > 4) return std::nullopt;
    const auto digits = scaledDigits(value, decimals);
    if (!digits) return std::nullopt;
    long long units = 0;
    // from_chars reads the leading minus that scaledDigits puts on a negative result.
    const auto [p, ec] = std::from_chars(digits->data(), digits->data() + digits->size(), units);
    if (ec != std::errc() || p != digits->data() + digits->size()) return std::nullopt;
    return units;
}

std::optional<long long> fourDecimalUnits(double value)
{
    return decimalUnits(value, kFourDecimals);
}

double atFourDecimals(double value)
{
    const auto units = fourDecimalUnits(value);
    // The division is correctly rounded: the double nearest to the text.
    return units ? static_cast<double>(*units) / 10000.0 : value;
}

bool sameAtFourDecimals(double a, double b)
{
    const auto x = fourDecimalUnits(a), y = fourDecimalUnits(b);
    // A value without units never matches, not even itself: NaN or 1e14 compared with itself gives
    // false.
    return x && y && *x == *y;
}

bool inRange4(double value, double lo, double hi)
{
    const auto q = fourDecimalUnits(value);
    const auto l = fourDecimalUnits(lo), h = fourDecimalUnits(hi);
    // The bounds are rounded the same way, so 0.00005 counts as inside [0.0001, 1].
    return q && l && h && *q >= *l && *q <= *h;
}

std::optional<std::string> fourDecimalText(double value)
{
    const auto units = fourDecimalUnits(value);
    if (!units) return std::nullopt;
    return unitsText(*units, kFourDecimals, 1, SignStyle::MinusOnly);
}

std::string unitsText(long long units, int decimals, int minIntDigits, SignStyle sign)
{
    // The negation is done in unsigned arithmetic, so even the smallest long long has a magnitude.
    const unsigned long long a =
        units < 0 ? 0ULL - static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
    const auto unit = static_cast<unsigned long long>(pow10(decimals));
    // For (125000, 4, 3): 125000 / 10000 gives whole "12", padded to "012", and the remainder 5000
    // gives ".5000".
    std::string whole = std::to_string(a / unit);
    if (static_cast<int>(whole.size()) < minIntDigits)
        whole.insert(0, static_cast<std::size_t>(minIntDigits) - whole.size(), '0');
    std::string text = units < 0 ? "-" : (sign == SignStyle::Always ? "+" : "");
    text += whole;
    if (decimals > 0) {
        std::string frac = std::to_string(a % unit);
        // Restores the fraction's leading zeros: remainder 5 at 4 decimals gives "0005".
        frac.insert(0, static_cast<std::size_t>(decimals) - frac.size(), '0');
        text += "." + frac;
    }
    return text;
}

std::optional<double> parseDecimal(std::string_view text, int maxIntDigits)
{
    bool negative = false;
    // The sign is taken off here because from_chars never accepts a leading plus.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int intDigits = 0, digits = 0;
    bool point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            ++digits;
            if (!point) ++intDigits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // Rejects texts without a digit, such as "" and ".". It also rejects too many integer digits,
    // leading zeros counted: "007" fails with maxIntDigits 2.
    if (digits == 0 || (maxIntDigits >= 0 && intDigits > maxIntDigits)) return std::nullopt;
    double v = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return negative ? -v : v;
}

} // namespace tavimo::text
