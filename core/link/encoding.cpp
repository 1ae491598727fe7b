#include "link/encoding.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tavimo::link {

namespace {

// Magnitude from which a decimal has no units: far beyond every setting,
// and small enough that the units fit a long long at any decimals used here.
constexpr double kUnitsLimit = 1e14;
// Digits of an integer field that always fit a long long.
constexpr std::size_t kMaxDecimalDigits = 18;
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

// Leading blanks and one sign; `negative` says which.
std::string_view afterSign(std::string_view field, bool& negative)
{
    std::string_view t = trimLeft(field);
    negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    return t;
}

std::string_view trimRight(std::string_view s)
{
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::optional<long long> digits(std::string_view field, int base)
{
    bool negative = false;
    std::string_view t = afterSign(field, negative);
    if (t.empty() || t.size() > (base == 16 ? kMaxHexDigits : kMaxDecimalDigits)) return std::nullopt;
    long long v = 0;
    for (char c : t) {
        auto d = parseHexDigit(c);
        if (!d || *d >= base) return std::nullopt;
        v = v * base + *d;
    }
    return negative ? -v : v;
}

// Units of a value already known to be rounded as text, or nothing.
std::optional<long long> unitsOf(double value, int decimals)
{
    if (!std::isfinite(value) || std::fabs(value) >= kUnitsLimit) return std::nullopt;
    char text[48];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return std::nullopt;
    long long units = 0;
    bool negative = false;
    for (const char* p = text; p != end; ++p) {
        if (*p == '-') negative = true;
        else if (*p >= '0' && *p <= '9') units = units * 10 + (*p - '0');
    }
    return negative ? -units : units;
}

long long pow10(int decimals)
{
    long long f = 1;
    for (int i = 0; i < decimals; ++i) f *= 10;
    return f;
}

// Unsigned fixed-point text with `intDigits` integer digits at least and
// `decimals` decimals, cut to its last `width` characters.
std::string encodeUnsigned(double value, int intDigits, int decimals, std::size_t width)
{
    const long long q = unitsOf(value, decimals).value_or(0);
    const unsigned long long a = static_cast<unsigned long long>(q < 0 ? -q : q);
    const unsigned long long unit = static_cast<unsigned long long>(pow10(decimals));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%0*llu.%0*llu", intDigits, a / unit, decimals, a % unit);
    return lastChars(buf, width);
}

} // namespace

std::optional<long long> decimalUnits(double value, int decimals)
{
    return unitsOf(value, decimals);
}

double atFourDecimals(double value)
{
    const auto units = unitsOf(value, 4);
    // The division is correctly rounded: the double nearest to the text.
    return units ? static_cast<double>(*units) / 10000.0 : value;
}

std::optional<std::string> fourDecimalText(double value)
{
    const auto units = unitsOf(value, 4);
    if (!units) return std::nullopt;
    const unsigned long long a = static_cast<unsigned long long>(*units < 0 ? -*units : *units);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%llu.%04llu", *units < 0 ? "-" : "", a / 10000, a % 10000);
    return std::string(buf);
}

std::string encodeHex(int value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(value));
    return buf;
}

std::string encodeDecimal(long long value, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, value);
    return lastChars(buf, static_cast<std::size_t>(width));
}

std::string encodeSigned9(double value)
{
    const long long q = unitsOf(value, 4).value_or(0);
    const char sign = q < 0 ? '-' : '+';
    const unsigned long long a = static_cast<unsigned long long>(q < 0 ? -q : q);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%c%03llu.%04llu", sign, a / 10000, a % 10000);
    return buf;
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
    case Encoding::H: return encodeHex(static_cast<int>(value));
    case Encoding::D6: return encodeDecimal(static_cast<long long>(value), 6);
    case Encoding::D5: return encodeDecimal(static_cast<long long>(value), 5);
    case Encoding::S9: return encodeSigned9(value);
    case Encoding::U9: return encodeUnsigned9(value);
    case Encoding::U6: return encodeUnsigned6(value);
    }
    return {};
}

std::optional<int> parseHexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

std::optional<double> parseDecimalField(std::string_view field, bool padded)
{
    bool negative = false;
    std::string_view t = afterSign(padded ? trimRight(field) : field, negative);
    bool anyDigit = false, point = false;
    for (char c : t) {
        if (c >= '0' && c <= '9') anyDigit = true;
        else if (c == '.' && !point) point = true;
        else return std::nullopt;
    }
    if (!anyDigit) return std::nullopt;
    double v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return negative ? -v : v;
}

std::optional<long long> parseIntegerField(std::string_view field)
{
    return digits(field, 10);
}

std::optional<long long> parseHexField(std::string_view field)
{
    return digits(field, 16);
}

bool inRange4(double value, double lo, double hi)
{
    const auto q = unitsOf(value, 4);
    const auto l = unitsOf(lo, 4), h = unitsOf(hi, 4);
    return q && l && h && *q >= *l && *q <= *h;
}

} // namespace tavimo::link
