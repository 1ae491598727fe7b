// watch: online with the polling worker running, one CSV line per display
// tick of 200 ms: the time, then value and judgement of each connected
// controller, read from the worker's shared buffers as the screens read them.
// A controller that did not answer shows an empty value and "-"; when no
// controller has answered for 3 s, or the port reports the device gone,
// watch says so and ends with a failure status; with --reconnect it marks
// the lines lost and reopens the port instead (watch_reconnect).
#include "cli/cli_context.h"
#include "cli/online_session.h"
#include "cli/stop_signals.h"
#include "cli/subcommands.h"
#include "cli/terminal_operator.h"
#include "cli/watch_reconnect.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tavimo::cli {

namespace {

constexpr auto kTick = std::chrono::milliseconds(200); // the measured-value screen's timer
constexpr long long kDeadLineMs = 3000;

struct WatchArgs {
    long long count = 0; // 0: until interrupted
    std::string screen = "measure";
    WatchLineOptions line;
};

std::string fixed(double value, int decimals)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

const char* judgement(bool hi, bool go, bool lo, bool alarm)
{
    if (alarm) return "ALARM";
    if (hi) return "HI";
    if (lo) return "LO";
    if (go) return "GO";
    return "-";
}

struct Reading {
    bool answered = false;
    double value = 0;
    bool hi = false, go = false, lo = false, alarm = false;
};

using Readings = std::array<Reading, link::kMaxControllers>;

// The measured-value screen's tick: the snapshot under its lock; a tick
// without the lock shows nothing.
bool readMeasured(measure::SharedData& shared, Readings& out)
{
    std::unique_lock lock(shared.measureLock, std::defer_lock);
    if (!lock.try_lock_for(measure::kDataLockWait)) return false;
    for (std::size_t id = 0; id < out.size(); ++id) {
        const auto& m = shared.snapshot.controllers[id];
        out[id] = {m.answered, m.value, m.hi, m.go, m.lo, m.alarm};
    }
    return true;
}

// The waveform screen's tick: the newest record of the live block, which is
// then consumed so that the worker can go on filling it.
bool readWaveform(measure::SharedData& shared, Readings& out)
{
    std::unique_lock lock(shared.waveLock, std::defer_lock);
    if (!lock.try_lock_for(measure::kDataLockWait)) return false;
    if (shared.liveCount <= 0 || shared.liveCount > measure::kWaveRecordsPerBlock) return false;
    const auto& rec = shared.liveBlock.records[static_cast<std::size_t>(shared.liveCount - 1)];
    for (std::size_t id = 0; id < out.size(); ++id) {
        const auto& s = rec.slot[id];
        out[id] = {shared.newestAnswered[id], s.value, s.hi != 0, s.go != 0, s.lo != 0, s.alarm != 0};
    }
    shared.liveCount = 0;
    return true;
}

// Why the line counts as dead, or nothing. `sinceMs`: when watching began.
std::optional<std::string> deadLine(const measure::LineHealth& line, long long sinceMs, const std::string& portError)
{
    if (line.portGone)
        return "the port reported an error: " + (portError.empty() ? std::string("the device is gone") : portError);
    const long long last = std::max(line.lastAnswerMs.load(), sinceMs);
    if (measure::steadyMs() - last >= kDeadLineMs) return "no controller has answered for 3 s";
    return std::nullopt;
}

void setCollect(measure::SharedData& shared, bool on)
{
    std::lock_guard lock(shared.waveLock);
    shared.collect = on;
    shared.liveCount = 0;
}

int runWatch(CliContext& ctx, const WatchArgs& a)
{
    useCliLanguage();
    TerminalOperator op;
    OnlineSession session(ctx, op);
    if (!session.goOnline()) return kExitFailed;
    const bool wave = a.screen == "wave";
    auto& shared = session.shared();
    const auto& active = session.active();
    {
        std::lock_guard lock(shared.measureLock);
        shared.snapshot.clear(); // as the measured-value screen does when it opens
    }
    if (wave) setCollect(shared, true);
    shared.screenMode = static_cast<int>(wave ? measure::ScreenMode::Waveform : measure::ScreenMode::MeasuredValues);
    session.wakeWorker();

    // The columns stay those of the first scan, also after a reconnect.
    std::vector<int> ids;
    for (int i = 0; i < active.activeCount(); ++i) ids.push_back(active.activeId(i));
    std::cout << "time_s";
    for (int id : ids) std::cout << ",ID" << id << "_value,ID" << id << "_judgement";
    if (a.line.reconnect) std::cout << ",status";
    std::cout << "\n" << std::flush;

    GracefulStop stopScope;
    WatchLine keeper(ctx, session, a.line);
    long long since = measure::steadyMs();
    const auto start = std::chrono::steady_clock::now();
    auto next = start + kTick;
    long long lines = 0;
    bool dead = false;
    while (!stopRequested() && (a.count == 0 || lines < a.count) && !op.terminated()) {
        std::this_thread::sleep_until(next);
        next += kTick;
        const auto why = deadLine(shared.line, since, ctx.port().lastError());
        if (why && !keeper.reconnecting()) {
            std::cerr << "tavimo-cli: " << *why << "; watch ends\n";
            dead = true;
            break;
        }
        const WatchLine::Tick state = keeper.tick(why);
        if (state == WatchLine::Tick::Returned) {
            // The reopening took its time: ticks go on from now, not in a burst.
            since = measure::steadyMs();
            next = std::chrono::steady_clock::now() + kTick;
        }
        const bool lost = state == WatchLine::Tick::Lost;
        Readings r;
        if (!lost && !(wave ? readWaveform(shared, r) : readMeasured(shared, r))) continue;
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cout << fixed(t, 1);
        for (int id : ids) {
            const Reading& x = r[static_cast<std::size_t>(id)];
            if (x.answered && active.isActive(id))
                std::cout << "," << fixed(x.value, 4) << "," << judgement(x.hi, x.go, x.lo, x.alarm);
            else
                std::cout << ",,-";
        }
        if (keeper.reconnecting()) std::cout << "," << (lost ? WatchLine::kLostWord : WatchLine::kLiveWord);
        std::cout << "\n" << std::flush;
        ++lines;
    }
    shared.screenMode = 0;
    if (wave) setCollect(shared, false);
    const bool offline = session.goOffline() == 0;
    keeper.finish();
    return offline && !op.terminated() && !dead ? kExitOk : kExitFailed;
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
    watch->callback([&ctx, w] { ctx.action = [&ctx, w] { return runWatch(ctx, *w); }; });
}

} // namespace tavimo::cli
