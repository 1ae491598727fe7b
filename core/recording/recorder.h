// The recorder: one CSV line per tick, in UTF-8 or CP932, into the file the
// user named or into files it names itself: one per hour, per day or per
// size (rotation), and one for a new set of columns. It runs on the thread
// that reads the ticks, never on the poller.
//
// The user's file is appended to only when it is empty or a recording with
// the same columns (controllers, units, language, separator); a recording
// with other columns is left as it is and the lines go to a new file beside
// it; anything else is refused and left as it is. A name the recorder makes
// is NAME-STAMP-NNNN.EXT: the period's start (daily 20261212, hourly
// 20261212T13, otherwise the second the file was begun, 20261212T130455)
// and a number from 0001, so that the names sort as text in the order the
// files were begun. Such a file is always created new; a name already taken
// (by a file or a symbolic link) takes the next number.
//
// A line that cannot be written is lost and counted, and the next tick tries
// the same file again (no new name while writing fails). The user is told at
// once and then at most once a minute while it lasts (takeNotice), the same
// way in every front end.
#pragma once

#include "catalog/language.h"
#include "tick/live_sink.h"
#include "tick/live_tick.h"
#include "recording/record_file.h"
#include "waveform/csv_text.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavimo::sinks {

enum class RecordEncoding { Utf8, Cp932 };

struct Rotation {
    enum class Kind { None, Hourly, Daily, Size } kind = Kind::None;
    std::uint64_t maxBytes = 0; // Size: a new file once this is reached
};

// The smallest size rotation: 0.1 MB.
inline constexpr std::uint64_t kMinRotationBytes = 1024 * 1024 / 10;

// "hourly", "daily" or a size in megabytes from 0.1 on (decimals allowed:
// "0.5"); nothing for anything else.
std::optional<Rotation> parseRotation(std::string_view text);

struct RecorderOptions {
    std::filesystem::path path;
    RecordEncoding encoding = RecordEncoding::Utf8;
    shell::Language language = shell::Language::English;
    waveform::CsvFormat format;
    Rotation rotation;
    // The language of error() and the notices (the window's; the
    // command-line tool keeps English).
    shell::Language noticeLanguage = shell::Language::English;
};

// The start of the period that holds `t` as it goes into a name: 20261212
// (daily), 20261212T13 (hourly), 20261212T130455 (otherwise).
std::string periodStamp(const Rotation& rotation, std::chrono::system_clock::time_point t);

// NAME-STAMP-NNNN.EXT for `path` NAME.EXT.
std::filesystem::path numberedPath(const std::filesystem::path& path, const std::string& stamp, int number);

class Recorder : public LiveSink {
public:
    explicit Recorder(RecorderOptions options) : options_(std::move(options))
    {
        file_.setLanguage(options_.noticeLanguage);
    }

    const char* name() const override { return "recording"; }
    void tick(const LiveTick& tick) override { record(tick); }
    // Writes the tick's line, opening or rotating the file first. False with
    // a message in error() when the line could not be written (it is counted
    // as lost; the next tick tries again).
    bool record(const LiveTick& tick);
    void close() { file_.close(); }
    // Closes the file: "N lines recorded (last file F), M lines lost".
    SinkSummary finish() override;

    // What to tell the user now, or nothing: a new file begun for other
    // columns; lines that cannot be written, at once and then at most once
    // a minute while it lasts (`now` on the steady clock).
    std::optional<std::string> takeNotice(std::chrono::steady_clock::time_point now) override;

    std::uint64_t linesWritten() const { return written_; }
    std::uint64_t linesLost() const { return lost_; }
    // The file being written, empty before the first tick.
    const std::filesystem::path& currentFile() const { return file_.path(); }
    const std::string& error() const { return error_; }

private:
    bool openFor(const LiveTick& tick, const std::string& header);
    bool openUserFile(const std::string& header);
    bool createNumbered(const std::string& stamp, const std::string& header);
    bool rotationDue(const LiveTick& tick) const;
    bool writeLine(const LiveTick& tick);
    std::optional<std::string> encodedHeader(const LiveTick& tick) const;
    bool lose(const std::string& why);

    RecorderOptions options_;
    RecordFile file_;
    std::string fileHeader_;        // the header of the open file
    bool headerPending_ = false;    // the open file is new: its header is still to be written
    bool userFileDone_ = false;     // the user's own file was opened (or set aside)
    std::string stamp_;             // the stamp of the newest name made
    int number_ = 0;                // its number
    std::filesystem::path pending_; // a name made whose file could not be created yet
    std::string setAside_;          // why the lines went to a new file, to be told
    std::uint64_t written_ = 0, lost_ = 0;
    std::string error_;
    bool failing_ = false, reported_ = false;
    std::chrono::steady_clock::time_point lastReport_{};
};

} // namespace tavimo::sinks
