/*
 * Turns doubles into decimal text from the digits of their shortest round-trip scientific form.
 * shortestOf splits that form into sign, digits and exponent, and roundedDigits rounds half away
 * from zero at the requested decimal. scaledDigits then restores the sign, and fixedText places
 * the point. Values that are not finite bypass all of this and read nan, inf or -inf.
 */
#include "text/decimal_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tavimo::text {

namespace {

constexpr int kMaxDecimals = 20;

std::string notANumberText(double value)
{
    if (std::isnan(value)) return "nan";
    return value < 0 ? "-inf" : "inf";
}

// The digits of a finite value's shortest scientific text and the power of
// ten of its first digit: 0.00035 gives "35" and -4.
struct Shortest {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

Shortest shortestOf(double value)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    Shortest s;
    // Should to_chars fail, the text is empty, which leaves digits "0" and exponent 0.
    const std::string_view t(buf, r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - buf) : 0);
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-') {
        s.negative = true;
        ++i;
    }
    for (; i < t.size() && t[i] != 'e'; ++i)
        if (t[i] >= '0' && t[i] <= '9') s.digits += t[i];
    if (i < t.size()) {
        ++i;
        const bool negExp = i < t.size() && t[i] == '-';
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
        int e = 0;
        // "1.5e-04" gives exponent -4.
        for (; i < t.size(); ++i) e = e * 10 + (t[i] - '0');
        s.exponent = negExp ? -e : e;
    }
    if (s.digits.empty()) s.digits = "0";
    return s;
}

// Adds one to a string of decimal digits.
void increment(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    // Only reached when every digit was a nine: "99" becomes "100".
    digits.insert(digits.begin(), '1');
}

// Magnitude digits of value * 10^decimals, rounded half away from zero on
// the shortest text; leading zeros removed ("0" for zero).
std::string roundedDigits(const Shortest& s, int decimals)
{
    // Digits of the shortest text that lie at or above the last kept place.
    const long long kept = static_cast<long long>(s.exponent) + 1 + decimals;
    std::string out;
    // 0.00035 has digits "35" and exponent -4, so at 4 decimals kept is 1: "3", followed by a 5,
    // rounds to "4", that is 0.0004. 12.5 at 4 decimals keeps 6: "125" padded to "125000".
    if (kept >= static_cast<long long>(s.digits.size())) {
        out = s.digits + std::string(static_cast<std::size_t>(kept) - s.digits.size(), '0');
    } else if (kept >= 0) {
        // With kept 0 nothing is kept, yet the first digit still rounds: 0.00005 gives "1" and
        // 0.00001 gives "0". A kept below 0 leaves out empty, which returns "0".
        out = s.digits.substr(0, static_cast<std::size_t>(kept));
        if (s.digits[static_cast<std::size_t>(kept)] >= '5') increment(out);
    }
    const auto first = out.find_first_not_of('0');
    return first == std::string::npos ? "0" : out.substr(first);
}

} // namespace

bool hasNumberText(double value)
{
    return std::isfinite(value);
}

std::optional<std::string> scaledDigits(double value, int decimals)
{
    if (!std::isfinite(value)) return std::nullopt;
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    const Shortest s = shortestOf(value);
    std::string digits = roundedDigits(s, decimals);
    // A result that rounded to zero gets no sign: -0.00001 at 4 decimals gives "0".
    if (s.negative && digits != "0") digits.insert(digits.begin(), '-');
    return digits;
}

std::string fixedText(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    const auto scaled = scaledDigits(value, decimals);
    if (!scaled) return notANumberText(value);
    const bool negative = scaled->front() == '-';
    std::string digits = negative ? scaled->substr(1) : *scaled;
    const auto width = static_cast<std::size_t>(decimals) + 1;
    // Zero-padding leaves one integer digit: "5" at 4 decimals becomes "00005", then "0.0005".
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    if (decimals > 0) digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    return negative ? "-" + digits : digits;
}

std::string shortestText(double value)
{
    if (!std::isfinite(value)) return notANumberText(value);
    // This also catches -0.0, which to_chars would write with a sign.
    if (value == 0) return "0";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    if (r.ec != std::errc()) return fixedText(value, kMaxDecimals);
    return std::string(buf, r.ptr);
}

} // namespace tavimo::text
