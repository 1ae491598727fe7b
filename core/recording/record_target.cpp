/*
 * Decides whether an existing file may be appended to as a recording. readRecordHeader tries each
 * dialect in turn (English, Japanese in UTF-8, Japanese in CP932) against the line's time column,
 * then reads its value and judgement column pairs. inspectRecordFile reads the header from the
 * start of the file, then scans backward from the end for the last line feed. It accepts a torn
 * tail only when isRecordPrefix finds that the tail could still grow into a record of that header.
 * checkRecordTarget opens the path without following links and passes a regular file to
 * inspectRecordFile.
 */
#include "recording/record_target.h"

#include "catalog/cp932.h"
#include "recording/record_format.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tavimo::sinks {

namespace {

// A recording header is read at most this far; a longer first line is no header.
constexpr std::size_t kMaxHeader = 4096;

struct Dialect {
    shell::Language language;
    bool cp932;
};

// readRecordHeader returns the first dialect that matches the whole line, so this order decides
// which one wins when several could match.
constexpr Dialect kDialects[] = {
    {shell::Language::English, false},
    {shell::Language::Japanese, false},
    {shell::Language::Japanese, true},
};

std::string encoded(const std::string& utf8, const Dialect& d)
{
    // Only CP932 dialects convert; English and Japanese UTF-8 names are compared as they are.
    if (!d.cp932) return utf8;
    return shell::utf8ToCp932(utf8).value_or(std::string());
}

// Empty fields are kept and there is always at least one field: "a,,b" gives "a", "", "b".
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> out;
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(separator, from);
        out.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return out;
        from = at + 1;
    }
}

// The controller whose columns the two fields name in this dialect, if any.
std::optional<RecordHeader::Column> controllerPair(std::string_view value, std::string_view judgement,
                                                  const Dialect& d)
{
    // The value field must begin with "ID" and one digit 0 to 7. Both units are tried, and a pair
    // counts only when the value and judgement names both match exactly.
    if (value.size() < 3 || value.substr(0, 2) != "ID" || value[2] < '0' || value[2] > '7') return std::nullopt;
    const int id = value[2] - '0';
    for (bool volt : {false, true}) {
        const RecordColumns names = recordColumns(id, volt, d.language);
        if (value == encoded(names.value, d) && judgement == encoded(names.judgement, d))
            return RecordHeader::Column{id, volt};
    }
    return std::nullopt;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string fileError(const std::filesystem::path& path, const char* what)
{
    return path.string() + ": " + what;
}

} // namespace

std::optional<RecordHeader> readRecordHeader(std::string_view line)
{
    for (const Dialect& d : kDialects) {
        const std::string time = encoded(recordTimeColumn(d.language), d);
        if (line.substr(0, time.size()) != time) continue;
        RecordHeader h;
        h.language = d.language;
        h.cp932 = d.cp932;
        // A header with only the time column has no controllers and keeps the ',' separator.
        if (line.size() == time.size()) return h;
        const char sep = line[time.size()];
        if (sep != ',' && sep != ';' && sep != '\t') continue;
        const auto fields = split(line.substr(time.size() + 1), sep);
        // Fields must come in value and judgement pairs: four fields make two controllers, while
        // three make no header in this dialect.
        if (fields.size() % 2 != 0) continue;
        h.separator = sep;
        for (std::size_t i = 0; i < fields.size(); i += 2) {
            const auto column = controllerPair(fields[i], fields[i + 1], d);
            // An unknown pair or a repeated ID stops the loop. The count check below then fails
            // and the next dialect is tried.
            if (!column || std::any_of(h.controllers.begin(), h.controllers.end(),
                                       [&](const RecordHeader::Column& c) { return c.id == column->id; }))
                break;
            h.controllers.push_back(*column);
        }
        if (h.controllers.size() == fields.size() / 2) return h;
    }
    return std::nullopt;
}

bool parseRecordHeader(std::string_view line, char& separator, std::size_t& controllers)
{
    const auto h = readRecordHeader(line);
    if (!h) return false;
    separator = h->separator;
    controllers = h->controllers.size();
    return true;
}

// Checks each byte against the record's layout and returns true as soon as the tail runs out. For
// example, "2026-12-12T08:1" is a prefix, while "2026-1X" is not.
bool isRecordPrefix(std::string_view tail, char separator, std::size_t controllers)
{
    // The timestamp: '9' stands for a digit, '+' for a sign.
    constexpr std::string_view stamp = "9999-99-99T99:99:99.999+99:99";
    std::size_t i = 0;
    const auto done = [&] { return i == tail.size(); };
    for (char c : stamp) {
        if (done()) return true;
        const char t = tail[i++];
        if (c == '9' ? !isDigit(t) : c == '+' ? (t != '+' && t != '-') : t != c) return false;
    }
    // "": not read again since the line before (its value empty too).
    static const std::string_view words[] = {"HI", "GO", "LO", "ALARM", "-", ""};
    for (std::size_t k = 0; k < controllers; ++k) {
        if (done()) return true;
        if (tail[i++] != separator) return false;
        // Value characters are only checked against a set, not against the full format. ',' counts
        // as a decimal character only when it is not the separator.
        while (!done() && (isDigit(tail[i]) || tail[i] == '-' || tail[i] == '.' || (tail[i] == ',' && separator != ',')))
            ++i;
        if (done()) return true;
        if (tail[i++] != separator) return false;
        const std::size_t from = i;
        while (!done() && tail[i] != separator && tail[i] != '\r') ++i;
        const std::string_view word = tail.substr(from, i - from);
        const bool whole = !done();
        if (std::none_of(std::begin(words), std::end(words), [&](std::string_view w) {
                return whole ? w == word : w.substr(0, word.size()) == word;
            }))
            return false;
    }
    // After the last controller only nothing or a lone CR may follow: "...,GO\r" passes,
    // "...,GO\rX" does not.
    return tail.substr(i) == "" || tail.substr(i) == "\r";
}

RecordTarget inspectRecordFile(int fd, std::uint64_t size, const std::filesystem::path& path)
{
    RecordTarget out;
    // An empty file is appendable as it is, with the header still to be written.
    if (size == 0) {
        out.kind = RecordTarget::Kind::Empty;
        return out;
    }
    out.kind = RecordTarget::Kind::Refused;
    const std::string notRecording =
        fileError(path, "is not a recording of this program (its first line is no recording header); "
                        "it is left as it is: choose another file");
    // At most kMaxHeader + 1 bytes are read, so a first line whose line feed is not among them is
    // refused.
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(size, kMaxHeader + 1)), '\0');
    if (::pread(fd, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size())) {
        out.error = path.string() + ": cannot read: " + std::strerror(errno);
        return out;
    }
    const std::size_t lf = head.find('\n');
    char separator = ',';
    std::size_t controllers = 0;
    // The header must end in CR LF. A line feed at offset 0, or one without a CR before it,
    // refuses the file.
    if (lf == std::string::npos || lf == 0 || head[lf - 1] != '\r' ||
        !parseRecordHeader(std::string_view(head).substr(0, lf - 1), separator, controllers)) {
        out.error = notRecording;
        return out;
    }
    out.header = head.substr(0, lf + 1);
    // The torn tail: what follows the last line feed.
    std::uint64_t keep = size;
    std::string tail;
    char buf[4096];
    // Reads backward in 4 KiB chunks, stopping at the header's line feed, and prepends each chunk
    // to tail until a line feed turns up. Example: size 100, header LF at 20, last LF at 90 gives
    // keep 91 and a 9-byte tail.
    for (std::uint64_t end = size; end > lf + 1;) {
        const std::uint64_t chunk = std::min<std::uint64_t>(end - (lf + 1), sizeof buf);
        const std::uint64_t from = end - chunk;
        if (::pread(fd, buf, chunk, static_cast<off_t>(from)) != static_cast<ssize_t>(chunk)) {
            out.error = path.string() + ": cannot read: " + std::strerror(errno);
            return out;
        }
        const std::string_view part(buf, chunk);
        const std::size_t last = part.rfind('\n');
        if (last != std::string_view::npos) {
            keep = from + last + 1;
            tail = std::string(part.substr(last + 1)) + tail;
            break;
        }
        tail = std::string(part) + tail;
        keep = from;
        end = from;
        // Once the tail is longer than kMaxHeader it cannot be a record, so the scan stops there.
        if (tail.size() > kMaxHeader) break; // longer than any record: not one
    }
    // keep equals size when the file ends in a line feed, or when nothing follows the header.
    if (keep == size) {
        // Ends with whole lines.
    } else if (tail.size() > kMaxHeader || !isRecordPrefix(tail, separator, controllers)) {
        out.error = fileError(path, "ends with text that is not a record of this recording; "
                                    "it is left as it is: choose another file");
        return out;
    }
    out.kind = RecordTarget::Kind::Recording;
    out.keep = keep;
    return out;
}

RecordTarget checkRecordTarget(const std::filesystem::path& path)
{
    RecordTarget out;
    // O_NOFOLLOW makes a link fail with ELOOP. O_NONBLOCK keeps the open from waiting on a FIFO,
    // which fstat then refuses.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing file returns Absent, the default kind.
        if (errno == ENOENT) return out;
        out.kind = RecordTarget::Kind::Refused;
        out.error = errno == ELOOP ? fileError(path, "is a symbolic link; a recording is not written through one: "
                                                     "give the file itself")
                                   : path.string() + ": cannot open: " + std::strerror(errno);
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        out.kind = RecordTarget::Kind::Refused;
        out.error = fileError(path, "is not a regular file");
    } else {
        out = inspectRecordFile(fd, static_cast<std::uint64_t>(st.st_size), path);
    }
    ::close(fd);
    return out;
}

} // namespace tavimo::sinks
