/*
 * Parses request data fields and encodes reply values for the simulated controllers, reusing the
 * link layer's parsers and encoders.
 */
#include "sim/command_support.h"

#include "link/encoding.h"
#include "text/four_decimals.h"

#include <charconv>

namespace tavimo::sim {

std::optional<int> hexNumber(std::string_view text)
{
    // At most four digits, so the value ranges from 0 to 65535; "1A" gives 26.
    if (text.empty() || text.size() > 4) return std::nullopt;
    int v = 0;
    for (char c : text) {
        auto d = link::parseHexDigit(c);
        // Lower-case letters are refused even where parseHexDigit gives them a value, so "1a"
        // gives nothing.
        if (!d || (c >= 'a' && c <= 'f')) return std::nullopt;
        v = v * 16 + *d;
    }
    return v;
}

std::optional<int> hexDigitAt(std::string_view text, std::size_t index)
{
    if (index >= text.size()) return std::nullopt;
    return hexNumber(text.substr(index, 1));
}

std::optional<long long> decimalNumber(std::string_view text)
{
    // Nine digits at most keep the value below one billion. A negative value, a leading "+", or
    // trailing text gives nothing.
    if (text.empty() || text.size() > 9) return std::nullopt;
    long long v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v < 0) return std::nullopt;
    return v;
}

std::optional<double> realIn(std::string_view text, double lo, double hi)
{
    auto v = link::parseDecimalField(text, true);
    // The value must both parse and lie within lo..hi as inRange4 tests it; otherwise nothing is
    // returned.
    if (!v || !text::inRange4(*v, lo, hi)) return std::nullopt;
    return v;
}

std::string signed9(double v)
{
    return link::encodeSigned9(v);
}

std::string unsigned9(double v)
{
    return link::encodeUnsigned9(v);
}

std::string hex(int v)
{
    return link::encodeHex(v);
}

} // namespace tavimo::sim
