// watch: online with the polling worker running, one CSV line per display
// tick of 200 ms: the time, then value and judgement of each connected
// controller, read from the worker's shared buffers as the screens read them.
// A line holds only readings taken since the line before: a controller with
// none (it did not answer, or the worker has not read it again yet) shows an
// empty value and "-". The first line comes once the worker has read every
// connected controller (after going online and after a returned line). When
// the line is lost (core/online's rule), watch says so and ends with a
// failure status; with --reconnect it marks the lines lost and the online
// runtime reopens the port meanwhile (watch_reconnect).
#include "cli/cli_context.h"
#include "cli/command_records.h"
#include "cli/online_session.h"
#include "cli/stop_signals.h"
#include "cli/subcommands.h"
#include "cli/terminal_operator.h"
#include "cli/watch_output.h"
#include "cli/watch_reconnect.h"
#include "cli/watch_sinks.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tavimo::cli {

namespace {

constexpr auto kTick = std::chrono::milliseconds(200); // the measured-value screen's timer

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
    WatchSinks liveSinks;
    if (!liveSinks.prepare(a.sinks)) return kExitFailed;
    TerminalOperator op;
    OnlineSession session(ctx, op);
    if (!session.goOnline()) return kExitFailed;
    liveSinks.online(session);
    liveSinks.lineCounters(ctx.link().counters());
    const bool wave = a.screen == "wave";
    auto& shared = session.shared();
    const auto& active = session.active();
    {
        std::lock_guard lock(shared.measureLock);
        shared.snapshot.clear(); // as the measured-value screen does when it opens
    }
    sinks::FreshTicks fresh;
    fresh.restart(shared);
    if (wave) setCollect(shared, true);
    shared.screenMode = static_cast<int>(wave ? measure::ScreenMode::Waveform : measure::ScreenMode::MeasuredValues);
    session.wakeWorker();

    // The columns stay those of the first scan, also after a reconnect.
    std::vector<int> ids;
    for (int i = 0; i < active.activeCount(); ++i) ids.push_back(active.activeId(i));
    const WatchOutput output(ctx.output(), a.line.reconnect);
    sinks::LiveTick tick;
    tick.ids = ids;
    output.header(tick);

    GracefulStop stopScope;
    WatchLine keeper(ctx, session, a.line);
    const auto start = std::chrono::steady_clock::now();
    auto next = start + kTick;
    long long lines = 0;
    bool dead = false;
    bool wasLost = false;
    while (!stopRequested() && (a.count == 0 || lines < a.count) && !op.terminated()) {
        std::this_thread::sleep_until(next);
        // Ticks keep their cadence; one that came late is not made up for
        // with a burst of lines of the same time.
        next = std::max(next + kTick, std::chrono::steady_clock::now() + kTick / 2);
        const WatchLine::Tick state = keeper.tick();
        if (state == WatchLine::Tick::Ended) {
            std::cerr << "tavimo-cli: " << keeper.why() << "; watch ends\n";
            dead = true;
            break;
        }
        const bool lost = state == WatchLine::Tick::Lost;
        if (state == WatchLine::Tick::Returned) {
            fresh.restart(shared);
            // Lost and back between two ticks: the sinks are told both.
            if (!wasLost) liveSinks.status(sinks::LineStatus::Lost);
            liveSinks.status(sinks::LineStatus::Back);
        } else if (lost && !wasLost) {
            liveSinks.status(sinks::LineStatus::Lost);
        }
        wasLost = lost;
        if (lost) {
            tick.readings.fill(sinks::LiveReading{});
            tick.time = std::chrono::system_clock::now();
        } else if (!(wave ? sinks::readWaveformTick(shared, active, tick) : fresh.read(shared, active, tick))) {
            continue;
        }
        tick.ids = ids;
        tick.number = static_cast<std::uint64_t>(lines) + 1;
        for (int id : ids)
            if (!active.isActive(id)) {
                auto& r = tick.readings[static_cast<std::size_t>(id)];
                r.answered = r.pending = false;
            }
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        output.line(tick, t, lost ? WatchLine::kLostWord : WatchLine::kLiveWord);
        liveSinks.tick(tick);
        ++lines;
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
