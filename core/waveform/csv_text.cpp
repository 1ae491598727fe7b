/*
 * Formats numbers for the CSV files and swaps in the separator and decimal characters of a format,
 * both taken from its index pair through the CSV choice rules.
 */
#include "waveform/csv_text.h"

#include "files/csv_choice.h"
#include "text/decimal_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tavimo::waveform {

char csvSeparator(const CsvFormat& f)
{
    return files::csvSeparatorChar({f.separatorIndex, f.decimalIndex});
}

char csvDecimal(const CsvFormat& f)
{
    return files::csvDecimalChar({f.separatorIndex, f.decimalIndex});
}

std::string formatCsvNumber(double value)
{
    // Not a number: the words every text output of the program uses.
    if (!text::hasNumberText(value)) return text::shortestText(value);
    if (value == 0) return "0";
    // 15 significant digits: d.dddddddddddddde<exp>.
    char buf[64];
    // Scientific form with 14 digits after the point gives 15 significant digits, which are split
    // into digits and exponent: 0.25 gives "2.50000000000000e-01", then digits "25" once trailing
    // zeros go, and exponent -1.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    const bool negative = s.front() == '-';
    if (negative) s.remove_prefix(1);
    const std::size_t e = s.find('e');
    std::string digits;
    digits += s[0];
    digits.append(s.substr(2, e - 2));
    int exponent = 0;
    std::string_view expText = s.substr(e + 1);
    if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    // Below 1E-5 or from 1E15 on the exponent form is written, so 1.5e-6 becomes "1.5E-6". Between
    // them the exponent places the point: 1234.5 (digits 12345, exponent 3) keeps four integer
    // digits.
    if (exponent < -5 || exponent >= 15) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(exponent);
    } else if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else {
        const auto intDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            out += digits;
            out.append(intDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, intDigits);
            out += '.';
            out.append(digits, intDigits);
        }
    }
    return out;
}

void applyCsvSeparator(std::string& line, const CsvFormat& format)
{
    const char sep = csvSeparator(format);
    // Every comma turns into the separator, so on one line this must run before applyCsvDecimal
    // writes ","; the other order would split "1,5" into two fields.
    if (sep != ',') std::replace(line.begin(), line.end(), ',', sep);
}

void applyCsvDecimal(std::string& line, const CsvFormat& format)
{
    const char dec = csvDecimal(format);
    if (dec != '.') std::replace(line.begin(), line.end(), '.', dec);
}

} // namespace tavimo::waveform
