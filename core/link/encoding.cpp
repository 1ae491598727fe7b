/*
 * Turns numbers into the fixed-width data texts of the command set and parses answer fields
 * strictly back into numbers. Integer and hexadecimal parses share one digit loop, which refuses
 * an empty digit run, a digit run longer than the limits and any character after the digits,
 * blanks included. Decimal fields are trimmed and handed to text::parseDecimal. The unsigned write
 * forms drop the sign and keep only the field's last characters.
 */
#include "link/encoding.h"

#include "text/four_decimals.h"

#include <cstdio>

namespace tavimo::link {

namespace {

using text::SignStyle;

// Digits of an integer field that always fit a long long.
constexpr std::size_t kMaxDecimalDigits = 18;
// 15 hexadecimal digits reach at most 2^60 - 1, well under the long long maximum near 9.2e18; 18
// decimal digits stay below it as well.
constexpr std::size_t kMaxHexDigits = 15;

std::string lastChars(std::string s, std::size_t n)
{
    return s.size() > n ? s.substr(s.size() - n) : s;
}

std::string_view trimLeft(std::string_view s)
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

std::string_view trimRight(std::string_view s)
{
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The digit limits count only the digits after the sign. Trailing blanks are not trimmed, so "12 "
// fails on the blank. For example, "  -12" gives -12, while "+" alone or "" gives nothing.
std::optional<long long> digits(std::string_view field, int base, int maxDigits)
{
    std::string_view t = trimLeft(field);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    const std::size_t limit = base == 16 ? kMaxHexDigits : kMaxDecimalDigits;
    if (t.empty() || t.size() > limit || (maxDigits > 0 && t.size() > static_cast<std::size_t>(maxDigits)))
        return std::nullopt;
    long long v = 0;
    for (char c : t) {
        auto d = parseHexDigit(c);
        // parseHexDigit accepts 'A'..'F', so base 10 refuses them here by comparing against the
        // base: "1A" is not a decimal field.
        if (!d || *d >= base) return std::nullopt;
        v = v * base + *d;
    }
    return negative ? -v : v;
}

// Fixed-point text of the value's units with `decimals` decimals and at
// least `intDigits` integer digits, without a sign, cut to its last `width`
// characters. A value without units is written as zero.
std::string encodeUnsigned(double value, int intDigits, int decimals, std::size_t width)
{
    // Negative units are mirrored, so -0.8 and 0.8 give the same text.
    const long long q = text::decimalUnits(value, decimals).value_or(0);
    return lastChars(text::unitsText(q < 0 ? -q : q, decimals, intDigits, SignStyle::MinusOnly), width);
}

} // namespace

std::string encodeHex(int value)
{
    char buf[16];
    // A negative value prints as its unsigned bit pattern, never with a minus sign.
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(value));
    return buf;
}

std::string encodeDecimal(long long value, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, value);
    // A value wider than the field keeps its low digits. For example, 1234567 with width 6 gives
    // "234567".
    return lastChars(buf, static_cast<std::size_t>(width));
}

std::string encodeSigned9(double value)
{
    return text::unitsText(text::fourDecimalUnits(value).value_or(0), text::kFourDecimals, 3, SignStyle::Always);
}

std::string encodeUnsigned9(double value)
{
    return encodeUnsigned(value, 4, 4, 9);
}

std::string encodeUnsigned6(double value)
{
    return encodeUnsigned(value, 2, 3, 6);
}

std::string encode(Encoding e, double value)
{
    switch (e) {
    // The casts truncate toward zero, so 5.9 is written as "5" in H and as "000005" in D6.
    case Encoding::H: return encodeHex(static_cast<int>(value));
    case Encoding::D6: return encodeDecimal(static_cast<long long>(value), 6);
    case Encoding::D5: return encodeDecimal(static_cast<long long>(value), 5);
    case Encoding::S9: return encodeSigned9(value);
    case Encoding::U9: return encodeUnsigned9(value);
    case Encoding::U6: return encodeUnsigned6(value);
    }
    // Reached only for an Encoding outside the listed enumerators.
    return {};
}

std::optional<int> parseHexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

std::optional<double> parseDecimalField(std::string_view field, bool padded, int maxIntDigits)
{
    // Trailing blanks are removed only for padded fields. Leading blanks are always removed.
    return text::parseDecimal(trimLeft(padded ? trimRight(field) : field), maxIntDigits);
}

std::optional<long long> parseIntegerField(std::string_view field, int maxDigits)
{
    return digits(field, 10, maxDigits);
}

std::optional<long long> parseHexField(std::string_view field, int maxDigits)
{
    return digits(field, 16, maxDigits);
}

} // namespace tavimo::link
