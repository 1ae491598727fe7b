/*
 * Writes buffered points to the buffering CSV text and reads them back. bufferingCsvBytes builds
 * the header and one line per point, applying the separator and decimal character of the CSV
 * settings, and saveBufferingCsv hands those bytes to the atomic save and turns its file error
 * into a screen code. loadBufferingCsv checks that the file exists, reads it under
 * kMaxBufferingCsvBytes and passes the bytes to parseBufferingCsv. That function splits the lines,
 * drops trailing blank ones and turns each line after the header into a point through
 * parseDataLine. The caller's data is replaced only by a result in which every line parsed.
 */
#include "buffering/buffering_csv.h"

#include "buffering/buffering_failures.h"
#include "buffering/buffering_rules.h"
#include "files/atomic_file.h"
#include "files/file_bytes.h"
#include "files/ini_values.h"
#include "catalog/catalog.h"
#include "catalog/cp932.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace tavimo::buffering {

namespace {

// A long long has at most 19 digits plus a sign, so the 24-byte buffer always holds the result,
// and r.ptr marks where the digits end; 42 appends "42".
void appendNumber(std::string& line, long long n)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    line.append(buf, r.ptr);
}

// Maps each file error to its screen code, with CannotOpen reported as file not found.
int codeOf(files::FileError e)
{
    switch (e) {
    case files::FileError::None: return kCodeOk;
    case files::FileError::CannotOpen: return kCodeFileNotFound;
    case files::FileError::CannotRead: return kCodeFileRead;
    case files::FileError::CannotCreate: return kCodeFileCreate;
    case files::FileError::CannotWrite: return kCodeFileWrite;
    case files::FileError::CannotBackup: return kCodeFileBackup;
    }
    // A value outside the listed enumerators falls back to the write failure code.
    return kCodeFileWrite;
}

// Strips only spaces and tabs; a view made only of them becomes empty, and "  12\t" becomes "12".
std::string_view trimmed(std::string_view s)
{
    const auto begin = s.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    const auto end = s.find_last_not_of(" \t");
    return s.substr(begin, end - begin + 1);
}

// Skipped when both characters are equal, because the CSV settings may leave a character as it is.
void replaceAll(std::string& s, char from, char to)
{
    if (from != to) std::replace(s.begin(), s.end(), from, to);
}

// The result of one data line; a skipped line still takes a row in the data but adds no point.
struct DataLine {
    bool skipped = false; // a line without a separator holds no data
    double value = 0;
    int rate = 0;
};

// One data line with the replacements of the CSV settings undone; none when
// it has a separator but no value and rate.
std::optional<DataLine> parseDataLine(std::string line, const waveform::CsvFormat& format)
{
    // The decimal character is undone before the separator. With decimal ',' and separator ';',
    // "1; 0,5000; 40" becomes "1; 0.5000; 40" and then "1, 0.5000, 40". In the reverse order the
    // decimal comma would be taken for a field separator.
    replaceAll(line, waveform::csvDecimal(format), '.');
    replaceAll(line, waveform::csvSeparator(format), ',');
    // The rate is the last field, so the search runs from the end of the line.
    const auto rateAt = line.rfind(',');
    // A line without any separator, an empty one included, is returned as skipped rather than
    // refused.
    if (rateAt == std::string::npos) return DataLine{true};
    const auto rate = files::parseInteger(trimmed(std::string_view(line).substr(rateAt + 1)));
    // A rate that is not an integer, or that lies outside kMinRate..kMaxRate, refuses the line.
    if (!rate || *rate < kMinRate || *rate > kMaxRate) return std::nullopt;
    // Cutting the rate off lets the next rfind find the start of the value. Any fields before the
    // value, such as the point number, are never checked.
    line.resize(rateAt);
    const auto valueAt = line.rfind(',');
    if (valueAt == std::string::npos) return std::nullopt;
    const auto value = files::parseDecimal(trimmed(std::string_view(line).substr(valueAt + 1)));
    if (!value) return std::nullopt;
    return DataLine{false, *value, *rate};
}

} // namespace

// Only the separator is applied to the header, so a "." in the header text stays as it is.
// Japanese headers are converted to CP932, and a failed conversion yields no bytes.
std::optional<std::string> bufferingCsvBytes(const BufferedData& data, shell::Language language,
                                             const waveform::CsvFormat& format)
{
    std::string header = shell::Catalog::instance().text(shell::Msg::CsvHeaderBuffering, language);
    waveform::applyCsvSeparator(header, format);
    if (language == shell::Language::Japanese) {
        auto converted = shell::utf8ToCp932(header);
        if (!converted) return std::nullopt;
        header = std::move(*converted);
    }
    std::string out = std::move(header);
    // Reserves about 28 bytes per data line so the loop does not have to reallocate repeatedly.
    out.reserve(out.size() + data.size() * 28);
    std::string line;
    std::string rateText;
    // Every line carries the same rate, so its text is built once outside the loop.
    appendNumber(rateText, data.rate());
    for (std::size_t i = 0; i < data.size(); ++i) {
        line.clear();
        appendNumber(line, static_cast<long long>(i + 1));
        line += ", ";
        line += valueText(data[i].value);
        line += ", ";
        line += rateText;
        // The separator is applied before the decimal character, the reverse of the order in which
        // parseDataLine undoes them.
        waveform::applyCsvSeparator(line, format);
        waveform::applyCsvDecimal(line, format);
        // The line end is added after both replacements, so they never touch it.
        line += "\r\n";
        out += line;
    }
    return out;
}

int saveBufferingCsv(const std::filesystem::path& path, const BufferedData& data, shell::Language language,
                     const waveform::CsvFormat& format, std::string* detail)
{
    // Empty data is refused with the write code before any file is touched.
    if (data.empty()) {
        if (detail) *detail = "no buffered points to save";
        return kCodeFileWrite;
    }
    const auto bytes = bufferingCsvBytes(data, language, format);
    if (!bytes) {
        if (detail) *detail = "the header cannot be written in CP932";
        return kCodeFileWrite;
    }
    return codeOf(files::saveFile(path, *bytes, true, detail));
}

CsvParseResult parseBufferingCsv(std::string_view bytes, const waveform::CsvFormat& format)
{
    CsvParseResult result;
    // Lines end with CR LF; a lone LF or CR also ends one.
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // A CR LF pair ends one line, and a lone CR or LF each end one, so "a\r\rb" gives "a", an
        // empty line and "b". When the bytes end with a line end, the loop stops without adding an
        // empty last line.
        const auto end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.push_back(bytes.substr(pos));
            break;
        }
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end + ((bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1);
    }
    // Blank lines at the end (an editor's trailing line ends) are no data.
    while (!lines.empty() && trimmed(lines.back()).empty()) lines.pop_back();
    if (lines.size() < 2) {
        result.badLine = lines.empty() ? 1 : 2;
        return result;
    }

    BufferedData data;
    data.reserve(lines.size() - 1);
    // Time accumulates from 0, so the first point already sits one rate step after 0. Each further
    // point adds the rate of its own line.
    double x = 0;
    // This rate is kept only if no data line follows; otherwise each data line overwrites it.
    int rate = 1;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto line = parseDataLine(std::string(lines[i]), format);
        if (!line) {
            // i counts from 0 with the header at index 0, so i + 1 is the file's 1-based line
            // number.
            result.badLine = i + 1;
            return result;
        }
        if (line->skipped) {
            // A skipped line adds an empty row and does not advance the time.
            data.appendEmptyRow();
            continue;
        }
        x += line->rate * kRateUnitMs;
        data.append(x, line->value);
        rate = line->rate;
    }
    if (data.empty()) { // no line held data
        result.badLine = 2;
        return result;
    }
    data.setRate(rate);
    result.data = std::move(data);
    return result;
}

int loadBufferingCsv(const std::filesystem::path& path, const waveform::CsvFormat& format, BufferedData& out,
                     std::string* detail)
{
    std::error_code ec;
    // Checking for existence first lets a missing file report not found.
    if (!std::filesystem::exists(path, ec)) {
        if (detail) *detail = "no such file";
        return kCodeFileNotFound;
    }
    std::string bytes;
    const auto read = files::readFileBytes(path, kMaxBufferingCsvBytes, bytes, detail);
    // Since the file exists at this point, a failure to open it counts as a read failure (301)
    // rather than the 300 that codeOf would give.
    if (read != files::FileError::None) return read == files::FileError::CannotOpen ? kCodeFileRead : codeOf(read);
    auto parsed = parseBufferingCsv(bytes, format);
    // A refused parse leaves out untouched and names the first line that failed.
    if (!parsed.data) {
        if (detail) *detail = "line " + std::to_string(parsed.badLine) + " is not a buffering data line";
        return kCodeFileRead;
    }
    out = std::move(*parsed.data);
    return kCodeOk;
}

} // namespace tavimo::buffering
