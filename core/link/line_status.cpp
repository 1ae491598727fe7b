#include "link/line_status.h"

#include "link/transaction.h"
#include "text/decimal_text.h"

#include <cstdio>

namespace tavimo::link {

const char* lineStateWord(LineState state)
{
    switch (state) {
    case LineState::Online: return "online";
    case LineState::Lost: return "lost";
    case LineState::Offline: break;
    }
    return "offline";
}

std::string statusWords(LinkStatus s)
{
    switch (s) {
    // Only a failure is ever described: a transaction that ended well under a
    // failed command means its answer was not a value.
    case LinkStatus::Ok: return "the answer could not be read as a value";
    case LinkStatus::NotSent: return "value out of range: nothing was sent";
    case LinkStatus::WriteIncomplete: return "the request could not be written in time";
    case LinkStatus::NoAnswer:
    case LinkStatus::NoValidAnswer: return "no valid answer from the controller";
    case LinkStatus::WriteError: return "port error while writing";
    case LinkStatus::ReadError: return "port error while reading";
    case LinkStatus::LockTimeout: return "the line is busy";
    case LinkStatus::OtherFailure: return "the command failed";
    case LinkStatus::AlarmNotCleared: return "alarm: the controller's alarm could not be cleared";
    case LinkStatus::PortClosed: return "the port is not open";
    }
    return "the command failed";
}

LineStatusReport LineStatusMeter::read(Link& link, LineState state, std::chrono::steady_clock::time_point now)
{
    const LinkCounters& c = link.counters();
    LineStatusReport r;
    r.state = state;
    r.transactions = c.transactions.load();
    r.failed = c.failed.load();
    r.alarmClearings = c.alarmClearings.load();
    if (started_ && now > lastTime_ && r.transactions >= lastCount_) {
        const double seconds = std::chrono::duration<double>(now - lastTime_).count();
        r.transactionsPerSecond = static_cast<double>(r.transactions - lastCount_) / seconds;
    }
    started_ = true;
    lastCount_ = r.transactions;
    lastTime_ = now;
    // The port's own words are the most precise; else the newest failure.
    r.lastError = link.port().lastError();
    if (r.lastError.empty() && c.lastFailure.load() != 0)
        r.lastError = statusWords(static_cast<LinkStatus>(c.lastFailure.load()));
    return r;
}

std::string lineStatusText(const LineStatusReport& r)
{
    const std::string rate = text::fixedText(r.transactionsPerSecond, 1);
    auto plural = [](std::uint64_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    return std::string(lineStateWord(r.state)) + ", " + rate + " transactions/s (" + std::to_string(r.transactions) +
           " in all), " +
           plural(r.failed, "failed", "failed") + ", " +
           plural(r.alarmClearings, "alarm clearing", "alarm clearings") +
           ", last link error: " + (r.lastError.empty() ? "none" : r.lastError);
}

} // namespace tavimo::link
