// A trace of the line for field support: every frame written and read, the
// purges, timeouts and failures, one line each:
//   MICROSECONDS EVENT ATTEMPT [BYTES or reason]
// with the time since the trace started (monotonic), the event (purge,
// send, recv, timeout, fail, busy, reject), the attempt of the command (1 or
// 2) and the line's bytes with every control and non-ASCII byte as \xHH.
// Written from whichever thread talks on the line (the polling worker
// included) through a small buffer; the file is bounded (see TraceFile). A
// file that cannot be written is reported once and the trace stops; the
// line goes on.
#pragma once

#include "link/link_status.h"
#include "link/trace_file.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tavimo::link {

inline constexpr std::uint64_t kTraceLimitBytes = 10ull * 1024 * 1024;

class FrameTrace {
public:
    // Called once, from the thread that met it, when the trace stops on a
    // file that cannot be written.
    using FailureReport = std::function<void(const std::string& why)>;

    // The trace in `path`; nothing, with the reason, when the file cannot be
    // created.
    static std::unique_ptr<FrameTrace> start(const std::string& path, std::string& error,
                                             FailureReport report = {}, std::uint64_t limitBytes = kTraceLimitBytes);
    ~FrameTrace(); // writes what the buffer holds

    void purged(int attempt);
    void sent(std::string_view bytes, int attempt);
    void received(std::string_view bytes, int attempt);
    // An exchange that ended without an answer: a timeout (with the per-byte
    // wait), a port failure, or the port lock held by the other thread.
    void ended(LinkStatus status, int attempt, int waitMs);
    // An answer the transaction did not take, and why.
    void rejected(std::string_view why, int attempt);
    // Writes what the buffer holds (at the end of each exchange).
    void flush();

    bool writing() const { return on_.load(std::memory_order_relaxed); }

private:
    FrameTrace(std::unique_ptr<TraceFile> file, FailureReport report);
    void add(std::string_view event, int attempt, std::string_view text);
    void write(); // the mutex held

    std::mutex mutex_;
    std::unique_ptr<TraceFile> file_;
    FailureReport report_;
    std::chrono::steady_clock::time_point started_;
    std::string buffer_;
    std::atomic<bool> on_{true};
};

} // namespace tavimo::link
