// The recorder: one CSV line per tick into a file that is appended to, with
// a header naming the columns when the file is new, in UTF-8 or CP932, and
// optionally a new file per hour, per day or per size, the period's start in
// its name. It runs on the thread that reads the ticks, never on the poller.
#pragma once

#include "shell/language.h"
#include "sinks/live_tick.h"
#include "sinks/record_file.h"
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

// "hourly", "daily" or a size in megabytes (decimals allowed: "0.5");
// nothing for anything else.
std::optional<Rotation> parseRotation(std::string_view text);

struct RecorderOptions {
    std::filesystem::path path;
    RecordEncoding encoding = RecordEncoding::Utf8;
    shell::Language language = shell::Language::English;
    waveform::CsvFormat format;
    Rotation rotation;
};

// The file of the period that holds `t`: NAME-2026-12-12.csv (daily),
// NAME-2026-12-12-13.csv (hourly), NAME-2026-12-12-130455.csv (size: the
// time the file was begun); the path itself without rotation.
std::filesystem::path periodPath(const std::filesystem::path& path, const Rotation& rotation,
                                 std::chrono::system_clock::time_point t);

class Recorder {
public:
    explicit Recorder(RecorderOptions options) : options_(std::move(options)) {}

    // Writes the tick's line, opening or rotating the file first. False with
    // a message in error() when the line could not be written (it is counted
    // as lost; the next tick tries again).
    bool record(const LiveTick& tick);
    void close() { file_.close(); }

    std::uint64_t linesWritten() const { return written_; }
    std::uint64_t linesLost() const { return lost_; }
    // The file being written, empty before the first tick.
    const std::filesystem::path& currentFile() const { return file_.path(); }
    const std::string& error() const { return error_; }

private:
    bool openFor(const LiveTick& tick);
    bool rotationDue(const LiveTick& tick) const;
    std::optional<std::string> encodedHeader(const LiveTick& tick);

    RecorderOptions options_;
    RecordFile file_;
    std::filesystem::path periodFile_; // the name chosen for the current period
    std::uint64_t written_ = 0, lost_ = 0;
    std::string error_;
};

} // namespace tavimo::sinks
