#include "window/line_keeper.h"

#include "link/line_recovery.h"
#include "link/port.h"
#include "shell/catalog.h"
#include "link/port_kind.h"
#include "shell/failure_codes.h"
#include "shell/fill_in.h"
#include "window/session.h"

#include <mutex>

namespace tavimo::window {

namespace {

void markValuesStale(measure::SharedData& shared, bool stale)
{
    shared.line.stale = stale;
    std::lock_guard lock(shared.measureLock);
    shared.snapshot.clear();
}

} // namespace

std::string portText(const std::string& port, const std::string& speed, const std::string& parity,
                     const std::string& stop, shell::Language language)
{
    const auto& catalog = shell::Catalog::instance();
    if (port.empty()) return catalog.text(shell::Msg::PortNone, language);
    if (!link::takesLineSettings(link::portKindOf(port)))
        return shell::fillIn(catalog.text(shell::Msg::PortNetwork, language), {port});
    return shell::fillIn(catalog.text(shell::Msg::PortSerial, language), {port, speed, parity, stop});
}

link::LineState LineKeeper::state() const
{
    if (lost_) return link::LineState::Lost;
    return session_.active.online() ? link::LineState::Online : link::LineState::Offline;
}

void LineKeeper::reset(Clock::time_point now)
{
    if (lost_) markValuesStale(session_.shared, false);
    lost_ = false;
    const auto& c = session_.link.counters();
    lastFailed_ = c.failed.load();
    lastOk_ = c.transactions.load() - lastFailed_;
    lastProgress_ = now;
}

LineKeeper::Change LineKeeper::tick(link::OnlineParts parts, Clock::time_point now)
{
    if (!session_.active.online()) {
        if (lost_) reset(now);
        return Change::None;
    }
    if (lost_) {
        if (now < nextAttempt_) return Change::None;
        nextAttempt_ = now + std::chrono::milliseconds(link::kReopenEveryMs);
        if (link::reopenLine(parts, session_.onlineLine()) != shell::kCodeOk) return Change::None;
        reset(now);
        session_.shared.line.portGone = false;
        session_.wakeWorker();
        return Change::Returned;
    }
    const auto& c = session_.link.counters();
    const std::uint64_t failed = c.failed.load();
    const std::uint64_t ok = c.transactions.load() - failed;
    if (ok != lastOk_ || failed == lastFailed_) {
        // An answer came, or nothing was tried: the line is not in doubt.
        lastOk_ = ok;
        lastFailed_ = failed;
        lastProgress_ = now;
    }
    const bool gone = session_.port.deviceGone() || session_.shared.line.portGone;
    if (!gone && now - lastProgress_ < kLostAfter) return Change::None;
    lost_ = true;
    link::dropLine(parts);
    markValuesStale(session_.shared, true);
    nextAttempt_ = now + std::chrono::milliseconds(link::kReopenEveryMs);
    return Change::Lost;
}

std::string LineKeeper::statusText(Clock::time_point now)
{
    const link::OnlineLine line = session_.onlineLine();
    // The status bar speaks the window's language.
    const shell::Language language = shell::Catalog::instance().language();
    return portText(line.port, line.speed, line.parity, line.stop, language) + " | " +
           link::lineStatusText(meter_.read(session_.link, state(), now), language);
}

} // namespace tavimo::window
