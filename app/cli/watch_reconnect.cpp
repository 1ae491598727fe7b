/*
 * Speaks for watch about the line on stderr. The constructor reads the counter meter once while
 * the line is Online and tells the session whether to reconnect. tell runs once per display tick:
 * it prints any due status, announces a loss or a return, and decides whether watch goes on.
 * finish prints a last reading tagged Offline.
 */
#include "cli/watch_reconnect.h"

#include "cli/cli_context.h"
#include "cli/online_session.h"

#include <iostream>

namespace tavimo::cli {

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kStatusEvery = std::chrono::seconds(10);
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
    // The meter is read once here, before any tick, so every later read in printStatus has an
    // earlier reading and time before it.
    meter_.read(ctx_.link(), link::LineState::Online, now);
    session_.watchLine(options_.reconnect);
}

std::string WatchLine::why() const { return session_.runtime().lostReason(); }

void WatchLine::sayLost() const
{
    std::cerr << "tavimo-cli: line lost: " << why();
    if (options_.reconnect) std::cerr << "; reopening " << ctx_.portName() << " every second";
    std::cerr << "\n" << std::flush;
}

bool WatchLine::tell(const live::LineChange& change, bool lostNow)
{
    const auto now = Clock::now();
    if (options_.status && now >= nextStatus_)
        printStatus(now, lost_ ? link::LineState::Lost : link::LineState::Online);
    // Without --reconnect the loss is not announced here. tell returns false, and the caller
    // prints why() instead.
    if (change.lost && options_.reconnect) sayLost();
    if (change.returned)
        std::cerr << "tavimo-cli: line back on " << ctx_.portName() << ": " << session_.active().activeCount()
                  << " controller(s)\n"
                  << std::flush;
    lost_ = lostNow;
    // For example, a lost line without --reconnect gives false and ends watch. With --reconnect it
    // gives true, and the following lines are marked lost.
    return !lostNow || options_.reconnect;
}

void WatchLine::finish()
{
    if (options_.status) printStatus(Clock::now(), link::LineState::Offline);
}

void WatchLine::printStatus(Clock::time_point now, link::LineState state)
{
    // The next status is due 10 s from now rather than from the old due time, so a late tick never
    // brings two status lines close together.
    nextStatus_ = now + kStatusEvery;
    std::cerr << "tavimo-cli: line " << ctx_.portName() << ": "
              << link::lineStatusText(meter_.read(ctx_.link(), state, now)) << "\n"
              << std::flush;
}

} // namespace tavimo::cli
