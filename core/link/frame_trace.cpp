/*
 * Collects trace lines in a string buffer under a mutex. The buffer goes to the TraceFile when it
 * reaches kBufferBytes, on flush, and on destruction. start builds the file with a header holding
 * the UTC start time and the column legend, and returns nothing when the file does not open. The
 * first failed append switches the trace off, closes the file and calls the report, after which
 * add and flush return early.
 */
#include "link/frame_trace.h"

#include "text/byte_escape.h"

#include <ctime>

namespace tavimo::link {

namespace {

// Lines wait in the buffer at most until the exchange ends, or until it
// holds this much.
constexpr std::size_t kBufferBytes = 4096;

std::string header()
{
    // If gmtime_r fails, the header is still written, with an empty time.
    char when[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    if (::gmtime_r(&now, &utc)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return std::string(kTraceMark) + ", started " + when +
           "\n# microseconds event attempt bytes (printable ASCII as it is, every other byte as \\xHH)\n";
}

} // namespace

std::unique_ptr<FrameTrace> FrameTrace::start(const std::string& path, std::string& error, FailureReport report,
                                              std::uint64_t limitBytes)
{
    auto file = std::make_unique<TraceFile>(path, limitBytes, header());
    if (!file->open(error)) return nullptr;
    return std::unique_ptr<FrameTrace>(new FrameTrace(std::move(file), std::move(report)));
}

FrameTrace::FrameTrace(std::unique_ptr<TraceFile> file, FailureReport report)
    : file_(std::move(file)), report_(std::move(report)), started_(std::chrono::steady_clock::now())
{
    buffer_.reserve(kBufferBytes);
}

FrameTrace::~FrameTrace() { flush(); }

// A purge line carries no text, as in "1520 purge 1".
void FrameTrace::purged(int attempt) { add("purge", attempt, {}); }

void FrameTrace::sent(std::string_view bytes, int attempt) { add("send", attempt, text::printableText(bytes)); }

void FrameTrace::received(std::string_view bytes, int attempt) { add("recv", attempt, text::printableText(bytes)); }

void FrameTrace::ended(LinkStatus status, int attempt, int waitMs)
{
    switch (status) {
    // Success adds nothing; the recv line already shows the answer.
    case LinkStatus::Ok: return;
    // For example, "timeout 2 no complete answer, 50 ms per byte".
    case LinkStatus::NoAnswer: add("timeout", attempt, "no complete answer, " + std::to_string(waitMs) + " ms per byte"); return;
    case LinkStatus::LockTimeout: add("busy", attempt, "the line was in use by the other thread"); return;
    case LinkStatus::WriteIncomplete: add("fail", attempt, "the request was not written in time"); return;
    case LinkStatus::WriteError: add("fail", attempt, "the port failed while writing"); return;
    case LinkStatus::ReadError: add("fail", attempt, "the port failed while reading"); return;
    case LinkStatus::PortClosed: add("fail", attempt, "the port is not open"); return;
    default: add("fail", attempt, "status " + std::to_string(static_cast<int>(status))); return;
    }
}

void FrameTrace::rejected(std::string_view why, int attempt) { add("reject", attempt, why); }

void FrameTrace::add(std::string_view event, int attempt, std::string_view text)
{
    // Checked before taking the lock, so a stopped trace costs no locking.
    if (!writing()) return;
    std::lock_guard lock(mutex_);
    // Taken under the lock, so that the times of the file only increase.
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started_).count();
    buffer_ += std::to_string(us);
    buffer_ += ' ';
    buffer_ += event;
    buffer_ += ' ';
    buffer_ += std::to_string(attempt);
    if (!text.empty()) {
        buffer_ += ' ';
        buffer_ += text;
    }
    buffer_ += '\n';
    // Checked after appending, so the buffer can pass kBufferBytes by up to one line.
    if (buffer_.size() >= kBufferBytes) write();
}

void FrameTrace::flush()
{
    if (!writing()) return;
    std::lock_guard lock(mutex_);
    write();
}

void FrameTrace::write()
{
    // on_ is checked again under the lock, because writing() was read without it.
    if (buffer_.empty() || !on_) return;
    std::string why;
    const bool ok = file_->append(buffer_, why);
    // The buffer is cleared even when the append failed, so those lines are dropped.
    buffer_.clear();
    if (ok) return;
    // Because on_ is now false, later calls never reach this point, so the report runs once.
    on_ = false;
    file_->close();
    if (report_) report_("the frame trace stopped: " + why);
}

} // namespace tavimo::link
