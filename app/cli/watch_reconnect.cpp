#include "cli/watch_reconnect.h"

#include "cli/cli_context.h"
#include "cli/online_session.h"

#include "link/line_recovery.h"
#include "measure/shared_data.h"
#include "shell/failure_codes.h"

#include <iostream>
#include <mutex>

namespace tavimo::cli {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStatusEvery = std::chrono::seconds(10);

// No value of before the outage may be shown as live.
void clearValues(measure::SharedData& shared)
{
    std::lock_guard lock(shared.measureLock);
    shared.snapshot.clear();
}

} // namespace

void addWatchLineOptions(CLI::App& watch, WatchLineOptions& options)
{
    watch.add_flag("--reconnect", options.reconnect,
                   "When the line is lost, print lines marked lost and reopen the port every second");
    watch.add_flag("--status", options.status,
                   "Every 10 s print the line's counters on stderr (transactions/s, failed, alarm clearings)");
}

WatchLine::WatchLine(CliContext& ctx, OnlineSession& session, WatchLineOptions options)
    : ctx_(ctx), session_(session), options_(options)
{
    const auto now = Clock::now();
    nextStatus_ = now + kStatusEvery;
    meter_.read(ctx_.link(), link::LineState::Online, now);
}

WatchLine::Tick WatchLine::tick(const std::optional<std::string>& dead)
{
    const auto now = Clock::now();
    if (options_.status && now >= nextStatus_)
        printStatus(now, lost_ ? link::LineState::Lost : link::LineState::Online);
    if (!options_.reconnect) return Tick::Live;
    if (!lost_) {
        if (!dead) return Tick::Live;
        lose(*dead);
        return Tick::Lost;
    }
    if (now < nextReopen_) return Tick::Lost;
    nextReopen_ = now + std::chrono::milliseconds(link::kReopenEveryMs);
    return tryReopen() ? Tick::Returned : Tick::Lost;
}

void WatchLine::lose(const std::string& why)
{
    lost_ = true;
    std::cerr << "tavimo-cli: line lost: " << why << "; reopening " << ctx_.portName() << " every second\n"
              << std::flush;
    session_.dropLine();
    clearValues(session_.shared());
    nextReopen_ = Clock::now() + std::chrono::milliseconds(link::kReopenEveryMs);
}

bool WatchLine::tryReopen()
{
    if (session_.reopenLine() != shell::kCodeOk) return false;
    auto& shared = session_.shared();
    clearValues(shared);
    shared.line.portGone = false;
    shared.line.lastAnswerMs = measure::steadyMs();
    session_.wakeWorker();
    lost_ = false;
    std::cerr << "tavimo-cli: line back on " << ctx_.portName() << ": " << session_.active().activeCount()
              << " controller(s)\n"
              << std::flush;
    return true;
}

void WatchLine::finish()
{
    if (options_.status) printStatus(Clock::now(), link::LineState::Offline);
}

void WatchLine::printStatus(Clock::time_point now, link::LineState state)
{
    nextStatus_ = now + kStatusEvery;
    std::cerr << "tavimo-cli: line " << ctx_.portName() << ": "
              << link::lineStatusText(meter_.read(ctx_.link(), state, now)) << "\n"
              << std::flush;
}

} // namespace tavimo::cli
