/*
 * Converts between INI entry text and typed values. The parse functions drop one leading '+' and
 * accept only text that std::from_chars consumes completely. The read functions take the first
 * occurrence through IniDocument::value and fall back to the caller's default when the key is
 * missing or does not parse. The write functions format the value and hand it to
 * IniDocument::setValue, which replaces an existing key in place. from_chars and to_chars ignore
 * the locale, so "." stays the decimal point.
 */
#include "files/ini_values.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace tavimo::files {

std::optional<std::int32_t> parseInteger(std::string_view t)
{
    // from_chars accepts '-' but not '+', so one '+' is removed here; a bare "+" or a second '+'
    // ("++5") leaves nothing valid and is refused.
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    if (t.empty() || t.front() == '+')
        return std::nullopt;
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Trailing text ("12abc", "12 ") leaves end short of the end, and a value beyond int32
    // ("3000000000") sets result_out_of_range; both give nothing.
    if (ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return v;
}

std::optional<double> parseDecimal(std::string_view t)
{
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    if (t.empty() || t.front() == '+')
        return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    // general accepts both "0.0008" and "8E-4"; "inf" and "nan" parse but fail isfinite, and
    // "1e400" fails with result_out_of_range. "1,5" stops at ',' and is refused.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::string formatDecimal(double value)
{
    if (!std::isfinite(value) || value == 0)
        return "0"; // also turns -0 into 0
    char buf[64];
    const double mag = std::fabs(value);
    // Without a precision, to_chars gives the shortest text that reads back as the same double, so
    // 0.8 is "0.8" and not "0.80000000000000004".
    if (mag >= 1e-5 && mag < 1e15) {
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        return std::string(buf, r.ptr);
    }
    // "1e-06" -> "1E-6", "1.5e+20" -> "1.5E20".
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    const std::size_t e = s.find('e');
    std::string out(s.substr(0, e));
    out += 'E';
    std::string_view exp = s.substr(e + 1);
    if (exp.front() == '-') {
        out += '-';
        exp.remove_prefix(1);
    } else if (exp.front() == '+') {
        exp.remove_prefix(1);
    }
    // Leading zeros of the exponent are stripped but one digit always stays, so "06" becomes "6"
    // and "00" becomes "0".
    while (exp.size() > 1 && exp.front() == '0')
        exp.remove_prefix(1);
    out += exp;
    return out;
}

// A value that parses but lies outside int32 gives def, the same as a missing key.
std::int32_t readInteger(const IniDocument& doc, std::string_view section, std::string_view key, std::int32_t def)
{
    const auto text = doc.value(section, key);
    if (!text)
        return def;
    return parseInteger(*text).value_or(def);
}

std::int32_t readIndex(const IniDocument& doc, std::string_view section, std::string_view key, int count,
                       std::int32_t def)
{
    const std::int32_t v = readInteger(doc, section, key, def);
    // def itself is not checked against count, and a count of 0 or less sends every value to def.
    return (v >= 0 && v < count) ? v : def;
}

std::int32_t readClamped(const IniDocument& doc, std::string_view section, std::string_view key, std::int32_t min,
                         std::int32_t max, std::int32_t def)
{
    const std::int32_t v = readInteger(doc, section, key, def);
    // def also passes through the clamp, so a default outside min..max comes back as the nearer
    // limit.
    return v < min ? min : (v > max ? max : v);
}

bool readBool(const IniDocument& doc, std::string_view section, std::string_view key, bool def)
{
    const auto text = doc.value(section, key);
    if (!text)
        return def;
    // "2" and "-1" read as true; "true" or "yes" are not integers and give def.
    if (const auto v = parseInteger(*text))
        return *v != 0;
    return def;
}

double readDecimal(const IniDocument& doc, std::string_view section, std::string_view key, double def)
{
    const auto text = doc.value(section, key);
    if (!text)
        return def;
    return parseDecimal(*text).value_or(def);
}

std::string readText(const IniDocument& doc, std::string_view section, std::string_view key, std::string_view def)
{
    const auto text = doc.value(section, key);
    // A key that is present but empty returns "", not def.
    return std::string(text ? *text : def);
}

void writeInteger(IniDocument& doc, std::string_view section, std::string_view key, std::int64_t value)
{
    doc.setValue(section, key, std::to_string(value));
}

void writeBool(IniDocument& doc, std::string_view section, std::string_view key, bool value)
{
    doc.setValue(section, key, value ? "1" : "0");
}

void writeDecimal(IniDocument& doc, std::string_view section, std::string_view key, double value)
{
    if (!std::isfinite(value)) return;
    // setValue keeps the key's position when it exists; otherwise the entry is appended to its
    // section.
    doc.setValue(section, key, formatDecimal(value));
}

void writeText(IniDocument& doc, std::string_view section, std::string_view key, std::string_view value)
{
    doc.setValue(section, key, value);
}

} // namespace tavimo::files
