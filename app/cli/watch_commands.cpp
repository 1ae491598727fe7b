// watch: online with the polling worker running, one CSV line per display
// tick of 200 ms made by the live pump (core/live), as the window's: the
// time, then value and judgement of each connected controller. A line holds
// only readings taken since the line before: a controller that answered its
// last poll but was not read again since shows two empty cells, one with no
// answer an empty value and "-". The first line comes once the worker has
// read every connected controller (after going online and after a returned
// line). When the line is lost (core/online's rule), watch says so and ends
// with a failure status; with --reconnect it marks the lines lost and the
// online runtime reopens the port meanwhile (watch_reconnect).
#include "cli/cli_context.h"
#include "cli/command_records.h"
#include "cli/online_session.h"
#include "cli/stop_signals.h"
#include "cli/subcommands.h"
#include "cli/terminal_operator.h"
#include "cli/watch_output.h"
#include "cli/watch_reconnect.h"
#include "cli/watch_sinks.h"

#include "live/live_pump.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tavimo::cli {

namespace {

constexpr auto kTick = live::kTickPeriod;

struct WatchArgs {
    long long count = 0; // 0: until interrupted
    std::string screen = "measure";
    WatchLineOptions line;
    SinkArgs sinks;
};

void setCollect(measure::SharedData& shared, bool on)
{
    std::lock_guard lock(shared.waveLock);
    shared.collect = on;
    shared.liveCount = 0;
}

int runWatch(CliContext& ctx, const WatchArgs& a)
{
    useCliLanguage();
    if (const auto why = spcUsageError(a.sinks.spc)) {
        std::cerr << "tavimo-cli: " << *why << "\n";
        return kExitUsage;
    }
    std::optional<report::SavedLimits> saved;
    if (!a.sinks.spc.limits.empty()) {
        std::string error;
        saved = readSpcLimits(a.sinks.spc, error);
        if (!saved) {
            std::cerr << "tavimo-cli: watch: --limits: " << error << "\n";
            return kExitUsage;
        }
    }
    TerminalOperator op;
    OnlineSession session(ctx, op);
    const bool wave = a.screen == "wave";
    live::PumpOptions options;
    options.waveform = wave;
    options.ticksWhileLost = a.line.reconnect;
    live::LivePump pump(session.shared(), session.active(), session.runtime(), options);
    WatchSinks liveSinks;
    if (!liveSinks.prepare(a.sinks, pump.outputs(), ctx.link().counters(), saved ? &*saved : nullptr))
        return kExitFailed;
    if (!session.goOnline()) return kExitFailed;
    liveSinks.online(session);
    auto& shared = session.shared();
    {
        std::lock_guard lock(shared.measureLock);
        shared.snapshot.clear(); // as the measured-value screen does when it opens
    }
    WatchLine keeper(ctx, session, a.line);
    // The columns stay those of the first scan, also after a reconnect.
    pump.begin();
    if (wave) setCollect(shared, true);
    shared.screenMode = static_cast<int>(wave ? measure::ScreenMode::Waveform : measure::ScreenMode::MeasuredValues);
    session.wakeWorker();

    const WatchOutput output(ctx.output(), a.line.reconnect);
    output.header(pump.last());

    GracefulStop stopScope;
    const auto start = std::chrono::steady_clock::now();
    auto next = start + kTick;
    bool dead = false;
    while (!stopRequested() && (a.count == 0 || static_cast<long long>(pump.ticks()) < a.count) && !op.terminated()) {
        std::this_thread::sleep_until(next);
        // Ticks keep their cadence; one that came late is not made up for
        // with a burst of lines of the same time.
        next = std::max(next + kTick, std::chrono::steady_clock::now() + kTick / 2);
        const live::LivePump::Step step = pump.step();
        if (!keeper.tell(step.line, pump.lost())) {
            std::cerr << "tavimo-cli: " << keeper.why() << "; watch ends\n";
            dead = true;
            break;
        }
        liveSinks.tell(pump.takeNotices());
        if (!step.ticked) continue;
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        output.line(pump.last(), t, pump.lost() ? WatchLine::kLostWord : WatchLine::kLiveWord);
        liveSinks.ticked(pump.last());
    }
    shared.screenMode = 0;
    if (wave) setCollect(shared, false);
    const bool whole = liveSinks.finish(ctx.output(), std::cerr);
    const bool offline = session.goOffline() == 0;
    keeper.finish();
    return offline && !op.terminated() && !dead && whole ? kExitOk : kExitFailed;
}

} // namespace

void addWatchCommands(CLI::App& app, CliContext& ctx)
{
    auto w = std::make_shared<WatchArgs>();
    auto* watch = app.add_subcommand("watch", "Go online and print value and judgement per controller every 200 ms");
    watch->add_option("--count", w->count, "Lines to print (default: until Ctrl-C)")->check(CLI::NonNegativeNumber);
    watch->add_option("--screen", w->screen, "What the worker polls: measure (values) or wave (waveform samples)")
        ->check(CLI::IsMember({"measure", "wave"}));
    addWatchLineOptions(*watch, w->line);
    addSinkOptions(*watch, w->sinks);
    addJsonFlag(*watch, ctx);
    watch->callback([&ctx, w] { ctx.action = [&ctx, w] { return runWatch(ctx, *w); }; });
}

} // namespace tavimo::cli
