/*
 * Runs one watch thread per start that wakes every kCheckEvery, judges a live line with
 * LostLineRule and, when reconnecting, drops it and retries reopenLine on a fixed cadence. mutex_
 * guards reason_, busy_, userHolds_ and reconnect_, and changed_ links three parties: stop() wakes
 * the thread, the thread signals the end of each drop or reopen, and claim() waits on that. Drops
 * and reopens run with mutex_ released, so claim, release and lostReason never block for a whole
 * attempt.
 */
#include "online/online_runtime.h"

#include "catalog/failure_codes.h"

#include <algorithm>
#include <chrono>

namespace tavimo::online {

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kCheckEvery = std::chrono::milliseconds(100);
} // namespace

OnlineRuntime::OnlineRuntime(LineParts parts) : parts_(parts) {}

OnlineRuntime::~OnlineRuntime() { stop(); }

void OnlineRuntime::start(bool reconnect, link::OnlineLine line)
{
    // Joins any earlier thread first, so at most one run() uses parts_ and the members set below.
    stop();
    {
        std::lock_guard lock(mutex_);
        reconnect_ = reconnect;
        line_ = std::move(line);
        userHolds_ = false;
        busy_ = false;
    }
    // Going online scanned afresh: no controller is silent yet.
    for (auto& retry : parts_.shared.line.silentRetryMs) retry = 0;
    stop_ = false;
    state_ = State::Live;
    thread_ = std::thread([this] { run(); });
}

void OnlineRuntime::startLost(link::OnlineLine line, std::string why)
{
    stop();
    {
        std::lock_guard lock(mutex_);
        reconnect_ = true;
        line_ = std::move(line);
        userHolds_ = false;
        busy_ = false;
        reason_ = std::move(why);
    }
    // The worker polls nothing until the line is there.
    parts_.commands.link().setLineAway(true);
    for (auto& retry : parts_.shared.line.silentRetryMs) retry = 0;
    stop_ = false;
    state_ = State::Lost;
    thread_ = std::thread([this] { run(); });
}

void OnlineRuntime::stop()
{
    bool cut = false;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        // Read under the lock, so the port is interrupted only when the thread is inside a drop or
        // reopen.
        cut = busy_;
    }
    link::SerialPort& port = parts_.commands.link().port();
    // An attempt that a silent or trickling peer holds (a name lookup, a
    // connect, a scan) ends at its next wait.
    if (cut) port.interrupt();
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    // Cleared only after the join, so the port stays interrupted until the cut attempt has
    // returned.
    if (cut) port.clearInterrupt();
    state_ = State::Offline;
}

std::string OnlineRuntime::lostReason() const
{
    std::lock_guard lock(mutex_);
    return reason_;
}

bool OnlineRuntime::claim()
{
    std::unique_lock lock(mutex_);
    userHolds_ = true;
    // userHolds_ is set even when this returns false, so the thread starts no reopen until
    // release().
    if (state_ == State::Lost) return false;
    // The state is checked again after the wait, since it may change while waiting.
    changed_.wait(lock, [this] { return !busy_ || stopping(); });
    return state_ != State::Lost;
}

void OnlineRuntime::release()
{
    {
        std::lock_guard lock(mutex_);
        userHolds_ = false;
    }
    changed_.notify_all();
}

void OnlineRuntime::run()
{
    LostLineRule rule;
    rule.reset(parts_.commands.link().counters());
    auto nextAttempt = Clock::now(); // a line lost from the start is tried at once
    std::unique_lock lock(mutex_);
    while (!stopping()) {
        // Wakes every kCheckEvery, or at once on stop; the lock is released while waiting so claim
        // and release can run.
        changed_.wait_for(lock, kCheckEvery, [this] { return stopping(); });
        // While the user holds the line it is neither judged nor dropped nor reopened.
        if (stopping() || userHolds_) continue;
        if (state_ == State::Live) {
            lock.unlock();
            const auto why = rule.check(parts_.commands.link().counters(),
                                        parts_.commands.link().port().deviceGone() || parts_.shared.line.portGone,
                                        parts_.commands.link().port().lastError(), Clock::now());
            lock.lock();
            // A claim made during the check wins: the line stays live and is judged again next
            // round.
            if (!why || userHolds_ || stopping()) continue;
            reason_ = *why;
            state_ = State::Lost;
            // Without reconnect the line is only reported lost; the loop then idles, as the Lost
            // branch needs reconnect_.
            if (!reconnect_) continue;
            busy_ = true;
            lock.unlock();
            dropLine(parts_);
            lock.lock();
            busy_ = false;
            changed_.notify_all();
            // The first reopen comes a full kReopenEveryMs after the drop.
            nextAttempt = Clock::now() + std::chrono::milliseconds(kReopenEveryMs);
        } else if (state_ == State::Lost && reconnect_ && Clock::now() >= nextAttempt) {
            busy_ = true;
            lock.unlock();
            // A stop that arrived while unlocked skips the attempt, which then counts as failed.
            const bool back = !stopping() && reopenLine(parts_, line_) == shell::kCodeOk;
            lock.lock();
            busy_ = false;
            changed_.notify_all();
            // Attempts keep their cadence from their start, however long one took.
            nextAttempt = std::max(Clock::now(), nextAttempt + std::chrono::milliseconds(kReopenEveryMs));
            if (!back) continue;
            // The counters as they stand after the scan count as seen, so the doubt starts afresh
            // on the live line.
            rule.reset(parts_.commands.link().counters());
            state_ = State::Live;
            ++returns_;
        }
    }
}

} // namespace tavimo::online
