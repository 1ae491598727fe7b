// A recording read back, row by row: the CSV files `watch --out` and the
// window's recorder write (header with units, local ISO 8601 time, UTF-8 or
// CP932, any separator and decimal character of the CSV settings). The
// encoding, separator and decimal character are taken from the file itself.
// Several files given in order (a rotated recording) are one stream; their
// headers must be the same.
//
// The files are only read, in blocks: memory does not grow with their size.
// A file that cannot be opened or whose first line is no recording header
// ends the reading (Failed, with a message naming the file), as does a first
// line longer than any header. A line that is no record of its recording
// (garbled, hand-edited, a value or time the recorder never writes, or the
// torn last line a power cut leaves) is skipped and counted, with a note
// naming the file and line for the first few; a record whose time goes back
// is used, counted and noted.
#pragma once

#include "recording/record_target.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo::sinks {

// One controller's cell of a row: a fresh value, a gap (no answer, or an
// alarm judgement), or pending (not read again since the row before: empty
// value and judgement), which is neither.
struct RecordCell {
    bool fresh = false;
    bool pending = false;
    double value = 0;
};

struct RecordRow {
    std::chrono::system_clock::time_point time;
    std::vector<RecordCell> cells; // per controller, in the header's order
};

// The time of a recording line, "2026-12-12T08:15:30.125+09:00" (a real
// date of the years 1970 to 2199, no leap second, an offset of at most 14
// hours: what a clock writes); nothing for anything else.
std::optional<std::chrono::system_clock::time_point> parseRecordTime(std::string_view text);

// The cells of a data line (without its line end) of a recording with this
// header; false when the line is no record of it. A value is in the
// recorder's form only ("-0.1234": at most 9 integer digits without a
// leading zero, exactly four decimals); its decimal character is "." or,
// when the separator is not ",", also ",".
bool parseRecordLine(std::string_view line, const RecordHeader& header, RecordRow& row);

class RecordReader {
public:
    // Notes kept for skipped lines; the rest are only counted.
    static constexpr std::size_t kMaxNotes = 10;
    // A longer line is no record.
    static constexpr std::size_t kMaxLine = 4096;

    explicit RecordReader(std::vector<std::filesystem::path> files);
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    enum class Step { Row, End, Failed };
    // The next row of the stream. Failed with a message in error().
    Step next(RecordRow& row);

    // The first file's header, once next() has been called (not after a
    // failure in the first file).
    const std::optional<RecordHeader>& header() const { return header_; }
    const std::string& error() const { return error_; }
    std::uint64_t rows() const { return rows_; }
    std::uint64_t skippedLines() const { return skipped_; }
    // Records whose time is before the one of the record before (used).
    std::uint64_t timeBackwards() const { return backwards_; }
    // "FILE: line N: why" for the first kMaxNotes lines skipped or whose
    // time goes back.
    const std::vector<std::string>& notes() const { return notes_; }

private:
    bool openNext();
    // The next line of the open file (without its line end), one longer
    // than kMaxLine (read to its end and dropped), or the file's end.
    enum class Read { Line, Overlong, End };
    Read readLine(std::string_view& line, bool& ended);
    bool fill();
    bool fail(const std::string& message);
    void skip(const char* why);
    void note(const std::string& what);
    void closeFile();

    std::vector<std::filesystem::path> files_;
    std::size_t nextFile_ = 0;
    int fd_ = -1;
    std::filesystem::path path_;
    std::uint64_t lineNumber_ = 0;
    std::string buffer_;
    std::size_t begin_ = 0, end_ = 0; // unread bytes of buffer_
    bool eof_ = false;
    std::string firstLine_; // the first file's header line, as bytes
    std::optional<RecordHeader> header_;
    std::string error_;
    std::uint64_t rows_ = 0, skipped_ = 0, backwards_ = 0;
    std::optional<std::chrono::system_clock::time_point> last_; // of the record before
    std::vector<std::string> notes_;
};

} // namespace tavimo::sinks
