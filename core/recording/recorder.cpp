/*
 * Writes live ticks as lines of a CSV recording, optionally rotating files by period or by size.
 * record encodes the header for the tick. It keeps writing to the open file while its header
 * matches and no rotation is due; otherwise openFor chooses the user's own file (once, and only
 * without rotation) or a new numbered file beside it. The header is written lazily: a new or empty
 * file sets headerPending_, and writeLine writes the header before the next line. Failures are
 * stored in error_ and counted, and takeNotice reports them at most once a minute, with a
 * set-aside note first.
 */
#include "recording/recorder.h"

#include "catalog/cp932.h"
#include "recording/record_format.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace tavimo::sinks {

namespace {

// Lines that cannot be written are told at most this often.
constexpr auto kNoticeEvery = std::chrono::minutes(1);
// Names tried in one tick before giving up until the next.
constexpr int kNamesPerTick = 1000;

std::tm localTm(std::chrono::system_clock::time_point t)
{
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    ::localtime_r(&secs, &local);
    return local;
}

} // namespace

// Accepts "hourly", "daily" or a size in megabytes: "0.5" gives 524288 bytes, which must still
// reach kMinRotationBytes. !(mb > 0) also rejects NaN.
std::optional<Rotation> parseRotation(std::string_view text)
{
    if (text == "hourly") return Rotation{Rotation::Kind::Hourly, 0};
    if (text == "daily") return Rotation{Rotation::Kind::Daily, 0};
    double mb = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), mb);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !(mb > 0) || mb > 1e6)
        return std::nullopt;
    const auto bytes = static_cast<std::uint64_t>(mb * 1024 * 1024);
    if (bytes < kMinRotationBytes) return std::nullopt;
    return Rotation{Rotation::Kind::Size, bytes};
}

// The stamp is both part of the file name and the period key in rotationDue. Hourly turns 08:59:59
// and 09:00:00 into different stamps; size rotation stamps down to the second.
std::string periodStamp(const Rotation& rotation, std::chrono::system_clock::time_point t)
{
    const std::tm tm = localTm(t);
    char buf[64];
    const int y = tm.tm_year + 1900, mo = tm.tm_mon + 1;
    switch (rotation.kind) {
    case Rotation::Kind::Daily: std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, mo, tm.tm_mday); break;
    case Rotation::Kind::Hourly:
        std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d", y, mo, tm.tm_mday, tm.tm_hour);
        break;
    default:
        std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02d", y, mo, tm.tm_mday, tm.tm_hour, tm.tm_min,
                      tm.tm_sec);
        break;
    }
    return buf;
}

// Example: "log.csv", stamp "20261212" and number 3 give "log-20261212-0003.csv". Numbers above
// 9999 simply get wider.
std::filesystem::path numberedPath(const std::filesystem::path& path, const std::string& stamp, int number)
{
    char seq[16];
    std::snprintf(seq, sizeof seq, "%04d", number);
    std::filesystem::path out = path;
    out.replace_filename(path.stem().string() + "-" + stamp + "-" + seq + path.extension().string());
    return out;
}

std::optional<std::string> Recorder::encodedHeader(const LiveTick& tick) const
{
    std::string header = recordHeader(tick, options_.language, options_.format);
    if (options_.encoding == RecordEncoding::Utf8) return header;
    // Conversion can fail for a header with no CP932 form; record then loses the line.
    return shell::utf8ToCp932(header);
}

bool Recorder::rotationDue(const LiveTick& tick) const
{
    switch (options_.rotation.kind) {
    case Rotation::Kind::None: return false;
    // A file whose header is still pending is never rotated by size.
    case Rotation::Kind::Size: return !headerPending_ && file_.size() >= options_.rotation.maxBytes;
    default: return periodStamp(options_.rotation, tick.time) != stamp_;
    }
}

bool Recorder::createNumbered(const std::string& stamp, const std::string& header)
{
    // A new stamp restarts the numbering at 1 and drops any name kept for retrying.
    if (stamp != stamp_) {
        stamp_ = stamp;
        number_ = 0;
        pending_.clear();
    }
    // A name whose file could not be created is tried again: no new name while writing fails.
    if (pending_.empty()) pending_ = numberedPath(options_.path, stamp_, ++number_);
    for (int i = 0; i < kNamesPerTick; ++i) {
        if (file_.create(pending_)) {
            pending_.clear();
            fileHeader_ = header;
            headerPending_ = true;
            return true;
        }
        // Only a taken name moves on to the next number. Any other failure loses this line but
        // keeps pending_, so the next tick retries the same name.
        if (!file_.taken()) return lose(file_.error());
        pending_ = numberedPath(options_.path, stamp_, ++number_);
    }
    return lose(recordText(options_.noticeLanguage, shell::Msg::RecordNoFreeName, {options_.path.string()}));
}

bool Recorder::openUserFile(const std::string& header)
{
    const auto& path = options_.path;
    if (file_.create(path)) {
        userFileDone_ = true;
        fileHeader_ = header;
        headerPending_ = true;
        return true;
    }
    if (!file_.taken()) return lose(file_.error());
    RecordTarget target;
    if (!file_.openExisting(path, target)) return lose(file_.error());
    userFileDone_ = true;
    fileHeader_ = header;
    // An empty existing file still needs its header. A file whose header bytes match is appended
    // to without one.
    headerPending_ = target.kind == RecordTarget::Kind::Empty;
    if (headerPending_ || target.header == header) return true;
    // A recording of other columns: it stays as it is, the lines go beside it.
    file_.close();
    setAside_ = recordText(options_.noticeLanguage, shell::Msg::RecordOtherColumns, {path.string()});
    return false;
}

bool Recorder::openFor(const LiveTick& tick, const std::string& header)
{
    // The user's file first; when it holds other columns, a new file beside it.
    const bool user = options_.rotation.kind == Rotation::Kind::None && !userFileDone_;
    if (user && openUserFile(header)) return true;
    // When openUserFile failed without setting userFileDone_, this tick fails and the next retries
    // the user's file. When it set userFileDone_ (other columns), control falls through to a
    // numbered file.
    if (user && !userFileDone_) return false; // refused or failing: tried again next tick
    // The open file's columns no longer match the tick, so a note is kept for the user before the
    // file is closed.
    const bool columns = file_.isOpen() && header != fileHeader_;
    if (columns) setAside_ = recordText(options_.noticeLanguage, shell::Msg::RecordColumnsChanged, {file_.path().string()});
    file_.close();
    if (!createNumbered(periodStamp(options_.rotation, tick.time), header)) return false;
    // The note gains the new file's path only once that file exists.
    if (!setAside_.empty()) setAside_ = recordText(options_.noticeLanguage, shell::Msg::RecordGoesOnIn, {setAside_, file_.path().string()});
    return true;
}

bool Recorder::lose(const std::string& why)
{
    // Always returns false, so callers can return lose(...) directly.
    error_ = why;
    return false;
}

bool Recorder::writeLine(const LiveTick& tick)
{
    if (headerPending_) {
        if (!file_.append(fileHeader_)) return lose(file_.error());
        // Cleared only after the header is appended, so a failed header write is retried together
        // with the next line.
        headerPending_ = false;
    }
    if (!file_.append(recordLine(tick, options_.format))) return lose(file_.error());
    return true;
}

bool Recorder::record(const LiveTick& tick)
{
    const auto header = encodedHeader(tick);
    bool ok = false;
    if (!header) lose(recordText(options_.noticeLanguage, shell::Msg::RecordHeaderNotCp932, {}));
    else if ((file_.isOpen() && !rotationDue(tick) && *header == fileHeader_) || openFor(tick, *header))
        ok = writeLine(tick);
    // failing_ drives the repeated notice in takeNotice.
    failing_ = !ok;
    if (ok) ++written_;
    else ++lost_;
    return ok;
}

SinkSummary Recorder::finish()
{
    close();
    SinkSummary s;
    s.text = std::to_string(written_) + " lines recorded";
    if (!currentFile().empty()) s.text += " (last file " + currentFile().string() + ")";
    if (lost_ > 0) s.text += ", " + std::to_string(lost_) + " lines lost";
    s.lostData = lost_ > 0;
    return s;
}

std::optional<std::string> Recorder::takeNotice(std::chrono::steady_clock::time_point now)
{
    // The set-aside note is given only once a file is open, so its message can name where the
    // lines went.
    if (!setAside_.empty() && file_.isOpen()) {
        std::string told = std::move(setAside_);
        setAside_.clear();
        return told;
    }
    // The first failure is reported at once; later ones only after kNoticeEvery has passed since
    // the last report, and only while record keeps failing.
    if (!failing_ || (reported_ && now - lastReport_ < kNoticeEvery)) return std::nullopt;
    reported_ = true;
    lastReport_ = now;
    return recordText(options_.noticeLanguage, lost_ == 1 ? shell::Msg::RecordLostOneSoFar : shell::Msg::RecordLostSoFar,
                {error_, std::to_string(lost_)});
}

} // namespace tavimo::sinks
