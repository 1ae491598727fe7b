/*
 * Link::exchange() takes the port lock with a bounded wait, purges, writes one request and
 * collects one answer through readAnswer(). sendCommand() builds the request and runs up to
 * kAttempts exchanges. It checks each answer in order: length, check code, alarm mark, echoed
 * command, echoed ID, then the caller's check. An alarm answer is cleared by a nested CA command.
 * Each finished transaction stores its status in a thread_local for lastStatus() and updates
 * counters_. When a trace is set, it receives every step and is flushed after each exchange and
 * each rejection.
 */
#include "link/transaction.h"

#include <chrono>
#include <thread>

namespace tavimo::link {

using Clock = std::chrono::steady_clock;

namespace {
// thread_local, so each thread sees only the status of its own commands; it reads Ok before any
// command has run.
thread_local LinkStatus lastCommandStatus = LinkStatus::Ok;
}

LinkStatus Link::lastStatus()
{
    return lastCommandStatus;
}

void Link::resetLastStatus()
{
    lastCommandStatus = LinkStatus::NotSent;
}

Link::Link(SerialPort& port, LinkReporter* reporter) : port_(port), reporter_(reporter) {}

ExchangeResult Link::exchangeFrame(std::string_view request)
{
    return exchange(request, 1);
}

ExchangeResult Link::exchange(std::string_view request, int attempt)
{
    ExchangeResult r;
    FrameTrace* const trace = trace_.load(std::memory_order_relaxed);
    std::unique_lock lock(portLock_, std::defer_lock);
    // A busy port gives LockTimeout after at most kPortLockWaitMs instead of blocking;
    // sendCommand() then pauses, and the attempt is used up.
    if (!lock.try_lock_for(std::chrono::milliseconds(kPortLockWaitMs))) {
        r.status = LinkStatus::LockTimeout;
        if (trace) {
            trace->ended(r.status, attempt, 0);
            trace->flush();
        }
        return r;
    }
    std::string raw;
    try {
        if (!port_.isOpen()) {
            r.status = LinkStatus::PortClosed;
        } else {
            // Purging first drops stale bytes, such as those left after an earlier answer's CR, so
            // they are not read as this answer.
            port_.purgePort();
            if (trace) trace->purged(attempt);
            if (trace) trace->sent(request, attempt);
            int w = port_.writePort(request.data(), static_cast<int>(request.size()));
            if (w == kPortError) r.status = LinkStatus::WriteError;
            else if (w == kPortTimeout) r.status = LinkStatus::WriteIncomplete;
            else r.status = readAnswer(r.answer, trace ? &raw : nullptr);
            if (trace && !raw.empty()) trace->received(raw, attempt);
            // A failed read may leave a partial answer in the driver, so it is purged again before
            // the next exchange.
            if (r.status == LinkStatus::ReadError) {
                port_.purgePort();
                if (trace) trace->purged(attempt);
            }
        }
    } catch (...) {
        // Any exception from the port or the trace becomes OtherFailure; unique_lock still
        // releases the port lock.
        r.status = LinkStatus::OtherFailure;
    }
    // Keeps the rule that answer is non-empty only when status is Ok.
    if (r.status != LinkStatus::Ok) r.answer.clear();
    if (trace) {
        trace->ended(r.status, attempt, port_.timeoutMs());
        trace->flush();
    }
    return r;
}

// Hunts for "%", collects up to CR; a "%" restarts the answer. Each byte must
// come within the read timeout; the whole answer within a bound that leaves
// room for the longest answer at the line's speed.
LinkStatus Link::readAnswer(std::string& answer, std::string* raw)
{
    const int perByteMs = port_.timeoutMs();
    const LineSettings line = port_.lineSettings();
    // Worked example: 4096 bytes at 10 bits per character and 9600 baud gives 4096*10*1000/9600 =
    // 4266 ms, and the deadline adds the per-byte timeout to that. A baud of 0 or less falls back
    // to 9600.
    const long long capMs =
        static_cast<long long>(kMaxAnswerBytes) * bitsPerCharacter(line) * 1000 / (line.baud > 0 ? line.baud : 9600);
    const auto deadline = Clock::now() + std::chrono::milliseconds(perByteMs + capMs);

    bool collecting = false;
    std::size_t received = 0;
    char buf[512];
    answer.clear();
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return LinkStatus::NoAnswer;
        // Each read waits at most the per-byte timeout, and never past the overall deadline.
        int wait = static_cast<int>(std::min<long long>(left, perByteMs));
        int n = port_.readAvailable(buf, sizeof buf, wait);
        if (n < 0) return LinkStatus::ReadError;
        // Nothing arrived within the wait: the gap between bytes counts as a missing answer.
        if (n == 0) return LinkStatus::NoAnswer;
        if (raw) raw->append(buf, static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            char c = buf[i];
            // Every byte counts toward the cap, including noise before a "%".
            if (++received > kMaxAnswerBytes) return LinkStatus::NoAnswer;
            if (c == kStart) {
                answer.assign(1, c);
                collecting = true;
            } else if (collecting) {
                answer += c;
                // Bytes after the CR are stale; the next exchange purges them.
                if (c == kCR) return LinkStatus::Ok;
            }
        }
    }
}

void Link::reject(std::string_view why, int attempt)
{
    if (FrameTrace* const trace = trace_.load(std::memory_order_relaxed)) {
        trace->rejected(why, attempt);
        trace->flush();
    }
}

bool Link::answerWellFormed(std::string_view answer, int mode) const
{
    // Header, the check code the mode carries, and the CR.
    return answer.size() >= kAnswerHeaderLength + checkCodeLength(mode) + 1;
}

CommandResult Link::sendCommand(Direction dir, std::string_view mnemonic, int id, std::string_view data,
                                bool reportErrors, const AnswerCheck& check)
{
    CommandResult result;
    // Only callers that report errors are stopped by terminating_; other callers still reach the
    // port.
    if (reportErrors && terminating_) {
        result.status = LinkStatus::OtherFailure;
        lastCommandStatus = result.status;
        return result;
    }
    // A lost line fails as NoAnswer without touching the closed port.
    if (lineAway_) {
        result.status = LinkStatus::NoAnswer;
        lastCommandStatus = result.status;
        return result;
    }
    const int mode = checkCodeMode_.load();
    const std::string field = commandField(dir, mnemonic);
    const std::string request = buildRequest(mode, dir, mnemonic, id, data);
    // One character per ID, for example id 3 gives '3'; it is compared with the echo at a[7].
    const char idDigit = static_cast<char>('0' + id);

    // The check code plus the CR, which is removed from the end of the answer data.
    const std::size_t trailer = checkCodeLength(mode) + 1;
    LinkStatus status = LinkStatus::NoValidAnswer;
    std::string answerData;
    bool done = false;
    for (int attempt = 0; attempt < kAttempts && !done; ++attempt) {
        ExchangeResult ex = exchange(request, attempt + 1);
        // A fatal status ends the transaction at once, without a second attempt.
        if (isFatal(ex.status)) {
            status = ex.status;
            // A wait broken off on purpose (the program is ending) is no
            // fault of the port: nothing to report.
            if (reportErrors && !port_.interrupted()) {
                terminating_ = true;
                if (reporter_) {
                    reporter_->showLinkMessage(LinkMessage::ProgramError);
                    reporter_->requestTermination();
                }
            }
            done = true;
            break;
        }
        // The pause lets the lock holder finish; the attempt still counts.
        if (ex.status == LinkStatus::LockTimeout) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kLockBusyPauseMs));
            continue;
        }
        if (ex.status != LinkStatus::Ok) continue;
        const std::string& a = ex.answer;
        if (!answerWellFormed(a, mode)) {
            reject("answer too short", attempt + 1);
            continue;
        }
        if (!checkCodeMatches(mode, a)) {
            reject("check code does not match", attempt + 1);
            continue;
        }
        // An alarm answer triggers a CA write with data "0" to the same ID, and the command is
        // then retried. A failing CA is not itself cleared, so clearing never recurses.
        if (a[3] != kNormalMark) {
            reject("error answer (alarm)", attempt + 1);
            if (mnemonic == "CA") continue;
            ++counters_.alarmClearings;
            // The nested call counts as its own transaction in counters_, and it overwrites
            // lastCommandStatus until this call sets it below.
            CommandResult cleared = sendCommand(Direction::Write, "CA", id, "0", reportErrors);
            if (cleared.ok()) continue;
            status = isFatal(cleared.status) ? cleared.status : LinkStatus::AlarmNotCleared;
            done = true;
            break;
        }
        if (std::string_view(a).substr(4, 3) != field) {
            reject("echo of another command", attempt + 1);
            continue;
        }
        if (a[7] != idDigit) {
            reject("echo of another controller ID", attempt + 1);
            continue;
        }
        // What lies between the header and the trailer. answerWellFormed() has already ensured the
        // length is not negative.
        std::string d = a.substr(kAnswerHeaderLength, a.size() - kAnswerHeaderLength - trailer);
        if (check && !check(d)) {
            reject("answer data not valid for the command", attempt + 1);
            continue;
        }
        status = LinkStatus::Ok;
        answerData = std::move(d);
        done = true;
    }
    // Reported once, after the loop, and only when the link is not already ending the program.
    if (status == LinkStatus::AlarmNotCleared && reportErrors && !terminating_ && reporter_)
        reporter_->showLinkMessage(LinkMessage::AlarmNotCleared);
    result.status = status;
    lastCommandStatus = status;
    ++counters_.transactions;
    if (status != LinkStatus::Ok) {
        ++counters_.failed;
        counters_.lastFailure = static_cast<int>(status);
    } else {
        ++counters_.succeeded;
    }
    if (status == LinkStatus::Ok) result.data = std::move(answerData);
    return result;
}

} // namespace tavimo::link
