/*
 * Reads one recording, spread over one or more files, back into rows. next() opens the files in
 * order and requires each to start with a recording header, with every later file repeating the
 * first file's header line exactly. Lines are then read through a buffer that is filled one block
 * at a time. Lines that are too long, torn at the end of a file or not in the record format are
 * skipped and counted, and blank lines are passed over. The first open or read error is kept in
 * error_ and ends reading for good.
 */
#include "recording/record_reader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavimo::sinks {

namespace {

constexpr std::size_t kBlock = 1 << 20;

// The digits of text[from, from + count) as a number; false for anything else.
bool digits(std::string_view text, std::size_t from, std::size_t count, int& out)
{
    out = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

constexpr int kFirstYear = 1970, kLastYear = 2199;

int daysInMonth(int y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
long long daysFromCivil(int y, int m, int d)
{
    // Counting years from March puts the leap day last. For 1970-01-01, y becomes 1969, era 4, yoe
    // 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<long long>(era) * 146097 + doe - 719468;
}

// The recorder's number form (recordValue): an optional "-", the integer
// digits without a leading zero (at most kMaxIntDigits), the decimal
// character and exactly four decimals. Nothing else is a recorded value.
constexpr std::size_t kMaxIntDigits = 9;

bool parseValue(std::string_view field, char separator, double& out)
{
    std::size_t i = field.empty() || field[0] != '-' ? 0 : 1;
    const std::size_t intFrom = i;
    while (i < field.size() && field[i] >= '0' && field[i] <= '9') ++i;
    const std::size_t intDigits = i - intFrom;
    if (intDigits == 0 || intDigits > kMaxIntDigits || (intDigits > 1 && field[intFrom] == '0')) return false;
    // '.' is always accepted as the decimal character, and ',' only when it is not the separator.
    // With ';' as the separator, -12,3456 is copied with its comma turned into a point and read as
    // -12.3456; the longest accepted field has 15 characters, which fits in buf.
    if (i >= field.size() || !(field[i] == '.' || (field[i] == ',' && separator != ','))) return false;
    const std::size_t point = i++;
    if (field.size() - i != 4) return false;
    for (; i < field.size(); ++i)
        if (field[i] < '0' || field[i] > '9') return false;
    char buf[24];
    field.copy(buf, field.size());
    buf[point] = '.';
    const auto [end, ec] = std::from_chars(buf, buf + field.size(), out);
    return ec == std::errc() && end == buf + field.size();
}

enum class Word { Fresh, Gap, Pending, Bad };

Word judgementWord(std::string_view w, bool hasValue)
{
    // The judgement and the presence of a value decide the cell. Empty with no value means
    // pending. ALARM is a gap, with or without a value. '-' is fresh with a value and a gap
    // without one. GO, HI and LO need a value. Anything else, such as GO without a value or an
    // empty judgement beside a value, means the line is not a record.
    if (w.empty() && !hasValue) return Word::Pending;
    if (w == "ALARM") return Word::Gap;
    if (w == "-") return hasValue ? Word::Fresh : Word::Gap;
    if (hasValue && (w == "GO" || w == "HI" || w == "LO")) return Word::Fresh;
    return Word::Bad;
}

std::string threeDigits(long long n)
{
    std::string s = std::to_string(n);
    return std::string(3 - std::min<std::size_t>(3, s.size()), '0') + s;
}

} // namespace

std::optional<std::chrono::system_clock::time_point> parseRecordTime(std::string_view t)
{
    // 2026-12-12T08:15:30.125+09:00
    if (t.size() != 29 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
        t[19] != '.' || (t[23] != '+' && t[23] != '-') || t[26] != ':')
        return std::nullopt;
    int y, mo, d, h, mi, s, ms, oh, om;
    if (!digits(t, 0, 4, y) || !digits(t, 5, 2, mo) || !digits(t, 8, 2, d) || !digits(t, 11, 2, h) ||
        !digits(t, 14, 2, mi) || !digits(t, 17, 2, s) || !digits(t, 20, 3, ms) || !digits(t, 24, 2, oh) ||
        !digits(t, 27, 2, om))
        return std::nullopt;
    // What a clock writes: a real date of these years, no leap second, an
    // offset of at most 14 hours.
    if (y < kFirstYear || y > kLastYear || mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 ||
        mi > 59 || s > 59 || oh * 60 + om > 14 * 60 || om > 59)
        return std::nullopt;
    // The offset is subtracted to reach UTC, so 2026-12-12T08:15:30.125+09:00 becomes 23:15:30.125
    // UTC on the day before.
    const long long offset = (oh * 60LL + om) * 60 * (t[23] == '-' ? -1 : 1);
    const long long secs = daysFromCivil(y, mo, d) * 86400 + h * 3600LL + mi * 60LL + s - offset;
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(secs * 1000 + ms));
}

bool parseRecordLine(std::string_view line, const RecordHeader& header, RecordRow& row)
{
    const char sep = header.separator;
    // With no separator, the whole line is taken as the time, and the first field() call then
    // fails whenever the header has controllers.
    std::size_t at = line.find(sep);
    const auto time = parseRecordTime(line.substr(0, at));
    if (!time) return false;
    row.time = *time;
    row.cells.resize(header.controllers.size());
    // The next field after the separator at `at`, moving `at` past it.
    auto field = [&](std::string_view& out) {
        if (at == std::string_view::npos) return false;
        const std::size_t from = at + 1;
        at = line.find(sep, from);
        out = line.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
        return true;
    };
    for (RecordCell& cell : row.cells) {
        std::string_view value, judgement;
        if (!field(value) || !field(judgement)) return false;
        const Word w = judgementWord(judgement, !value.empty());
        if (w == Word::Bad) return false;
        cell.fresh = w == Word::Fresh;
        cell.pending = w == Word::Pending;
        cell.value = 0;
        // cell.value was set to 0 above, so a cell with an empty value never keeps a number from
        // an earlier row.
        if (!value.empty() && !parseValue(value, sep, cell.value)) return false;
    }
    // Nothing may follow the last judgement: a header with two controllers allows exactly four
    // separators after the time.
    return at == std::string_view::npos;
}

RecordReader::RecordReader(std::vector<std::filesystem::path> files) : files_(std::move(files)) {}

RecordReader::~RecordReader()
{
    closeFile();
}

void RecordReader::closeFile()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool RecordReader::fail(const std::string& message)
{
    closeFile();
    error_ = message;
    return false;
}

void RecordReader::skip(const char* why)
{
    ++skipped_;
    note(why);
}

void RecordReader::note(const std::string& what)
{
    // Notes stop at kMaxNotes, while skipped_ keeps counting every skipped line.
    if (notes_.size() < kMaxNotes) notes_.push_back(path_.string() + ": line " + std::to_string(lineNumber_) + ": " + what);
}

bool RecordReader::openNext()
{
    closeFile();
    // Each file restarts its line numbers and its buffer, but last_ is kept, so time going back
    // across a file boundary is noted too.
    path_ = files_[nextFile_++];
    lineNumber_ = 0;
    begin_ = end_ = 0;
    eof_ = false;
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return fail(path_.string() + ": cannot open: " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return fail(path_.string() + ": is not a regular file");
    std::string_view line;
    bool ended = false;
    const Read first = readLine(line, ended);
    // A failed read sets error_ while readLine returns End, so error_ is checked before the
    // result.
    if (!error_.empty()) return false;
    if (first == Read::End) return fail(path_.string() + ": is empty: no recording");
    const auto header = first == Read::Line ? readRecordHeader(line) : std::nullopt;
    if (!header || !ended)
        return fail(path_.string() + ": is not a recording of this program (its first line is no recording header)");
    if (!header_) {
        header_ = header;
        // The line is copied because its view points into buffer_, which the next fill() shifts.
        firstLine_ = std::string(line);
    } else if (line != firstLine_) {
        return fail(path_.string() + ": its columns differ from those of " + files_.front().string() +
                    ": give the files of one recording");
    }
    return true;
}

bool RecordReader::fill()
{
    // Bytes already consumed are erased so that unread data starts at 0, and room is made for a
    // whole block after it. Each call reads once, and a read of 0 bytes marks the end of the file.
    if (begin_ > 0) {
        buffer_.erase(0, begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (buffer_.size() < end_ + kBlock) buffer_.resize(end_ + kBlock);
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.data() + end_, kBlock);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(path_.string() + ": cannot read: " + std::strerror(errno));
        if (n == 0) eof_ = true;
        end_ += static_cast<std::size_t>(n);
        return true;
    }
}

RecordReader::Read RecordReader::readLine(std::string_view& line, bool& ended)
{
    bool overlong = false;
    for (;;) {
        const std::string_view unread(buffer_.data() + begin_, end_ - begin_);
        const std::size_t lf = unread.find('\n');
        if (lf != std::string_view::npos) {
            ++lineNumber_;
            begin_ += lf + 1;
            // The line is consumed either way, so reading goes on after an overlong line. The test
            // lf > kMaxLine catches a long line that was found whole in the buffer.
            if (overlong || lf > kMaxLine) return Read::Overlong;
            line = unread.substr(0, lf);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ended = true;
            return Read::Line;
        }
        if (eof_) {
            if (unread.empty() && !overlong) return Read::End;
            ++lineNumber_;
            begin_ = end_;
            if (overlong) return Read::Overlong;
            // A last line with no newline is returned with ended false. next() reports it as torn
            // unless it parses as a record.
            line = unread;
            ended = false;
            return Read::Line;
        }
        if (unread.size() > kMaxLine) {
            // No record is this long: drop what is read of it and find its end.
            overlong = true;
            begin_ = end_;
        }
        // On a read error, fill() has already set error_ and closed the file. End is returned
        // here, and the caller sees error_.
        if (!fill()) return Read::End;
    }
}

RecordReader::Step RecordReader::next(RecordRow& row)
{
    if (!error_.empty()) return Step::Failed;
    for (;;) {
        if (fd_ < 0) {
            if (nextFile_ >= files_.size()) return Step::End;
            if (!openNext()) return Step::Failed;
        }
        std::string_view line;
        bool ended = false;
        const Read read = readLine(line, ended);
        if (!error_.empty()) return Step::Failed;
        if (read == Read::End) {
            closeFile();
            continue;
        }
        if (read == Read::Overlong) {
            skip("longer than any record; skipped");
            continue;
        }
        if (line.empty() && ended) continue; // a blank line holds nothing
        if (parseRecordLine(line, *header_, row)) {
            ++rows_;
            // A row that is earlier than the one before is still returned, but it is counted and
            // noted; 1500 ms back is written as 1.500 s.
            if (last_ && row.time < *last_) {
                ++backwards_;
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*last_ - row.time).count();
                note("the time goes back " + std::to_string(ms / 1000) + "." + threeDigits(ms % 1000) +
                     " s from the record before (the clock was set back?); used");
            }
            last_ = row.time;
            return Step::Row;
        }
        skip(ended ? "not a record of this recording; skipped" : "the last line is torn (cut off); skipped");
    }
}

} // namespace tavimo::sinks
