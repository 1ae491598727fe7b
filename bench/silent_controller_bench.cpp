// What one controller that stops answering costs the others, as the outputs
// see it: the live pump ticks every 200 ms on the demo line (four
// controllers paced at 19200 baud, the commands' 2 s timeout) into an output
// that keeps every tick. Per phase (all four answering, ID 2 silent to every
// command, ID 2 silent to ZS only), for IDs 0, 1 and 3: fresh readings per
// second, the longest time between two fresh readings (between the ticks
// that brought them and between the times they were read; a gap that spans
// the phase's start or end counts) and the ticks in which one of them was
// neither fresh nor held; for ID 2 the time from its falling silent to the
// first tick that shows it silent, and its ticks in any other state after
// that (its retries that answer). Between the last two phases ID 2 answers
// again.
//
// Usage: bench-silent-controller [seconds per phase, default 10]
#include "link/active_list.h"
#include "link/commands.h"
#include "link/line_settings.h"
#include "link/serial_port.h"
#include "link/transaction.h"
#include "link/worker_control.h"
#include "live/live_pump.h"
#include "measure/polling_worker.h"
#include "online/online_runtime.h"
#include "sim/demo_options.h"
#include "sim/simulator.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tavimo;
using Clock = std::chrono::steady_clock;
using sinks::ReadingState;

namespace {

constexpr std::array<int, 3> kAnswering{0, 1, 3};
constexpr int kSilentId = 2;

struct Arrived {
    Clock::time_point at;
    sinks::LiveTick tick;
};

// An output that keeps every tick with the time it arrived.
struct Capture : sinks::LiveSink {
    std::vector<Arrived> ticks;
    const char* name() const override { return "capture"; }
    void tick(const sinks::LiveTick& t) override { ticks.push_back({Clock::now(), t}); }
    void status(sinks::LineStatus) override {}
    sinks::SinkSummary finish() override { return {}; }
};

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Steps the pump on its cadence until `end`, or until `until` holds for the
// newest tick.
template <class Until> bool run(live::LivePump& pump, Clock::time_point end, Until until)
{
    auto next = Clock::now();
    while (Clock::now() < end) {
        next += live::kTickPeriod;
        std::this_thread::sleep_until(next);
        if (pump.step().ticked && until(pump.last())) return true;
    }
    return false;
}

struct Figures {
    double freshPerSecond = 0; // each of IDs 0, 1 and 3, on average
    double longestGapMs = 0;     // between the ticks that brought them
    double longestReadGapMs = 0; // between the times they were read
    std::size_t notLive = 0;   // ticks in which one of them was neither fresh nor held
    double silentAfterMs = -1; // ID 2: from the fault to the first tick showing it silent; -1: never
    std::size_t notSilentAfter = 0; // ID 2: ticks in another state after that
    std::size_t ticks = 0;
};

// A moment on both clocks: the ticks' arrival and the readings' own times.
struct Moment {
    Clock::time_point steady = Clock::now();
    std::int64_t unixMs = measure::unixMs();
};

// The figures of the ticks that arrived from `from` (the phase's start, when
// ID 2 falls silent) to `to`. A gap that began before the phase counts from
// the last fresh reading before it.
Figures figuresOf(const std::vector<Arrived>& ticks, std::size_t first, Moment from, Moment to)
{
    Figures f;
    std::array<Clock::time_point, 8> lastFresh{};
    std::array<std::int64_t, 8> lastRead{};
    for (int id : kAnswering) {
        const auto i = static_cast<std::size_t>(id);
        lastFresh[i] = from.steady;
        lastRead[i] = from.unixMs;
        for (std::size_t k = first; k-- > 0;)
            if (const sinks::LiveReading& r = ticks[k].tick.at(id); r.fresh()) {
                lastFresh[i] = ticks[k].at;
                lastRead[i] = r.readUnixMs;
                break;
            }
    }
    std::size_t fresh = 0;
    for (std::size_t i = first; i < ticks.size(); ++i) {
        const Arrived& a = ticks[i];
        ++f.ticks;
        for (int id : kAnswering) {
            const sinks::LiveReading& r = a.tick.at(id);
            if (!r.hasValue()) ++f.notLive;
            if (!r.fresh()) continue;
            ++fresh;
            const auto i = static_cast<std::size_t>(id);
            f.longestGapMs = std::max(f.longestGapMs, msBetween(lastFresh[i], a.at));
            lastFresh[i] = a.at;
            f.longestReadGapMs = std::max(f.longestReadGapMs, static_cast<double>(r.readUnixMs - lastRead[i]));
            lastRead[i] = r.readUnixMs;
        }
        const ReadingState s = a.tick.at(kSilentId).state;
        if (f.silentAfterMs < 0 && s == ReadingState::Silent) f.silentAfterMs = msBetween(from.steady, a.at);
        else if (f.silentAfterMs >= 0 && s != ReadingState::Silent) ++f.notSilentAfter;
    }
    for (int id : kAnswering) {
        const auto i = static_cast<std::size_t>(id);
        f.longestGapMs = std::max(f.longestGapMs, msBetween(lastFresh[i], to.steady));
        f.longestReadGapMs = std::max(f.longestReadGapMs, static_cast<double>(to.unixMs - lastRead[i]));
    }
    const double seconds = std::chrono::duration<double>(to.steady - from.steady).count();
    f.freshPerSecond = static_cast<double>(fresh) / seconds / kAnswering.size();
    return f;
}

void report(const char* phase, const Figures& f, bool silentPhase)
{
    std::printf("%-24s %3zu ticks  %5.2f fresh/s each  longest gap %4.0f ms (read times %4.0f ms)  not fresh or held %zu",
                phase, f.ticks, f.freshPerSecond, f.longestGapMs, f.longestReadGapMs, f.notLive);
    if (silentPhase) {
        if (f.silentAfterMs < 0) std::printf("  ID 2 never shown silent");
        else std::printf("  ID 2 silent after %.0f ms (then %zu ticks not silent)", f.silentAfterMs, f.notSilentAfter);
    }
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    if (!(seconds >= 1 && seconds <= 600)) {
        std::fprintf(stderr, "usage: bench-silent-controller [seconds per phase, 1 to 600]\n");
        return 2;
    }
    const auto phase = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));

    sim::Simulator sim(sim::demoLineOptions());
    if (!sim.start()) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    link::SerialPort port;
    if (!port.openPort(sim.portPath(), "19200", "O", link::kDefaultTimeoutIndex, false, false, "1", "8")) {
        std::fprintf(stderr, "%s\n", port.lastError().c_str());
        sim.stop();
        return 1;
    }
    int status = 0;
    {
        link::Link line(port);
        link::CommandSet commands(line);
        link::ActiveControllers active;
        active.setScanned({0, 1, 2, 3, -1, -1, -1, -1}, 4);
        active.setOnline(true);
        measure::SharedData shared;
        measure::PollingWorker worker(commands, active, shared, 40, 3);
        link::WorkerControlFor<measure::PollingWorker> control(worker);
        online::OnlineRuntime runtime(online::LineParts{commands, active, control, shared});
        link::OnlineLine where;
        where.port = sim.portPath();
        where.timeoutIndex = link::kDefaultTimeoutIndex;
        runtime.start(false, where);
        live::LivePump pump(shared, active, runtime);
        Capture* capture = pump.outputs().add(std::make_unique<Capture>());
        pump.begin();
        shared.screenMode = static_cast<int>(measure::ScreenMode::MeasuredValues);

        auto measurePhase = [&](const char* name, bool silentPhase) {
            const std::size_t first = capture->ticks.size();
            const Moment from;
            run(pump, from.steady + phase, [](const sinks::LiveTick&) { return false; });
            report(name, figuresOf(capture->ticks, first, from, Moment{}), silentPhase);
        };

        // Settle: a tick in which all four are fresh or held, within 10 s.
        auto allLive = [](const sinks::LiveTick& t) {
            return std::all_of(t.ids.begin(), t.ids.end(), [&](int id) { return t.at(id).hasValue(); });
        };
        if (!worker.resumeWorker() || !run(pump, Clock::now() + std::chrono::seconds(10), allLive)) {
            std::fprintf(stderr, "the four controllers were not all live within 10 s\n");
            status = 1;
        } else {
            measurePhase("all four answer", false);
            sim::Fault silent;
            silent.kind = sim::FaultKind::Silence;
            silent.id = kSilentId;
            sim.addFault(silent);
            measurePhase("ID 2 silent", true);
            sim.clearFaults();
            // ID 2 answers again (its next retry, within 3 s) before the
            // last phase starts.
            const auto back = Clock::now();
            if (!run(pump, back + std::chrono::seconds(10),
                     [](const sinks::LiveTick& t) { return t.at(kSilentId).fresh(); })) {
                std::fprintf(stderr, "ID 2 did not come back within 10 s\n");
                status = 1;
            } else {
                std::printf("%-24s ID 2 fresh again after %.0f ms\n", "ID 2 answers again", msBetween(back, Clock::now()));
                silent.command = "ZS";
                sim.addFault(silent);
                measurePhase("ID 2 silent to ZS only", true);
            }
        }
        runtime.stop();
        worker.terminate();
    }
    port.closePort();
    sim.stop();
    return status;
}
