/*
 * Writes ticks as CSV lines through a RecordFile and picks the file from the rotation. record asks
 * rotationDue whether a new file is needed. For size rotation that means the open file has reached
 * the limit; otherwise it means the tick's period name differs from periodFile_. When one is due,
 * record calls openFor, which picks the name, opens it and writes the encoded header into an empty
 * file. Any failure stores its message in error_ and counts the tick as lost. A file closed after
 * a failure makes the next tick try to open again.
 */
#include "sinks/recorder.h"

#include "shell/cp932.h"
#include "sinks/record_format.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace tavimo::sinks {

namespace {

// The period stamp is in local time; localtime_r fills the caller's struct instead of a shared
// static one.
std::tm localTm(std::chrono::system_clock::time_point t)
{
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    ::localtime_r(&secs, &local);
    return local;
}

// Puts the suffix between stem and extension and keeps the directory: data.csv with "-1" gives
// data-1.csv.
std::filesystem::path withSuffix(const std::filesystem::path& path, const std::string& suffix)
{
    std::filesystem::path out = path;
    out.replace_filename(path.stem().string() + suffix + path.extension().string());
    return out;
}

} // namespace

std::optional<Rotation> parseRotation(std::string_view text)
{
    if (text == "hourly") return Rotation{Rotation::Kind::Hourly, 0};
    if (text == "daily") return Rotation{Rotation::Kind::Daily, 0};
    // The text is in megabytes, so "0.5" becomes 0.5 * 1024 * 1024 = 524288 bytes. !(mb > 0) also
    // refuses a parsed NaN, and trailing text such as "5MB" fails the end check.
    double mb = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), mb);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !(mb > 0) || mb > 1e6)
        return std::nullopt;
    const auto bytes = static_cast<std::uint64_t>(mb * 1024 * 1024);
    // A positive size too small to make one byte, such as 1e-9, truncates to 0 and is refused.
    if (bytes == 0) return std::nullopt;
    return Rotation{Rotation::Kind::Size, bytes};
}

std::filesystem::path periodPath(const std::filesystem::path& path, const Rotation& rotation,
                                 std::chrono::system_clock::time_point t)
{
    if (rotation.kind == Rotation::Kind::None) return path;
    const std::tm tm = localTm(t);
    char buf[96];
    switch (rotation.kind) {
    case Rotation::Kind::Daily:
        std::snprintf(buf, sizeof buf, "-%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
        break;
    case Rotation::Kind::Hourly:
        std::snprintf(buf, sizeof buf, "-%04d-%02d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_hour);
        break;
    // Size rotation stamps the file with the second it was begun, so several files begun in one
    // hour still get distinct names.
    default:
        std::snprintf(buf, sizeof buf, "-%04d-%02d-%02d-%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_hour, tm.tm_min, tm.tm_sec);
        break;
    }
    return withSuffix(path, buf);
}

std::optional<std::string> Recorder::encodedHeader(const LiveTick& tick)
{
    std::string header = recordHeader(tick, options_.language, options_.format);
    if (options_.encoding == RecordEncoding::Utf8) return header;
    return shell::utf8ToCp932(header);
}

bool Recorder::rotationDue(const LiveTick& tick) const
{
    if (!file_.isOpen()) return true;
    if (options_.rotation.kind == Rotation::Kind::Size) return file_.size() >= options_.rotation.maxBytes;
    // Hourly and daily rotation are due when the tick's period name differs from the one chosen at
    // opening, so no period bounds need computing.
    return periodPath(options_.path, options_.rotation, tick.time) != periodFile_;
}

bool Recorder::openFor(const LiveTick& tick)
{
    std::filesystem::path name = periodPath(options_.path, options_.rotation, tick.time);
    // Successors count from the unsuffixed name (first), so the second one is NAME-...-2.csv, not
    // NAME-...-1-2.csv. An error from exists or file_size ends the search at the current name.
    if (options_.rotation.kind == Rotation::Kind::Size) {
        // A file of that second that is already full gets a successor: NAME-...-1.csv.
        const std::filesystem::path first = name;
        std::error_code ec;
        for (int n = 1; std::filesystem::exists(name, ec) &&
                        std::filesystem::file_size(name, ec) >= options_.rotation.maxBytes;
             ++n)
            name = withSuffix(first, "-" + std::to_string(n));
    }
    if (!file_.open(name)) {
        error_ = file_.error();
        return false;
    }
    // periodFile_ keeps the period's own name, not a numbered successor, because rotationDue
    // compares it with periodPath.
    periodFile_ = periodPath(options_.path, options_.rotation, tick.time);
    // A file that already has content is appended to without a second header.
    if (file_.size() > 0) return true;
    const auto header = encodedHeader(tick);
    // Closing on a header failure makes rotationDue true again, so the next tick retries the open
    // and the header rather than writing data lines into a headerless file.
    if (!header) {
        error_ = "the header cannot be written in CP932";
        file_.close();
        return false;
    }
    if (!file_.append(*header)) {
        error_ = file_.error();
        file_.close(); // no data line without its header
        return false;
    }
    return true;
}

bool Recorder::record(const LiveTick& tick)
{
    // The rotation check runs before every line, so a failed open is retried on the next tick;
    // either failure counts the tick in lost_, never in written_.
    if (rotationDue(tick) && !openFor(tick)) {
        ++lost_;
        return false;
    }
    if (!file_.append(recordLine(tick, options_.format))) {
        error_ = file_.error();
        ++lost_;
        return false;
    }
    ++written_;
    return true;
}

} // namespace tavimo::sinks
