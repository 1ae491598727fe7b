// How long a thread that ticks every 10 ms (the window's event loop, watch's
// tick loop) stalls while a device server misbehaves and the lost line is
// reopened every second:
//   before: each attempt runs on the ticking thread (as the window did);
//   after:  the online runtime makes the attempts on its own thread and the
//           ticking thread only reads its state.
// Device servers on loopback: "unreachable" (a listener whose backlog is
// full: the connect waits for its 3 s limit), "silent" (connects, never
// answers: the scan's timeouts), "trickle" (one byte every 90 ms, never a
// CR: an attempt that never times out). Also the time stop() takes with an
// attempt under way (what a SIGTERM waits for).
//
// Usage: bench-line-stall [seconds per run, default 8]
#include "link/commands.h"
#include "link/serial_port.h"
#include "link/transaction.h"
#include "measure/polling_worker.h"
#include "online/online_runtime.h"
#include "sim/hostile_peer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tavimo;
using Clock = std::chrono::steady_clock;

namespace {

using Peer = sim::HostileKind;

struct Result {
    double longestStallMs = 0;
    double stopMs = 0;
};

// Ticks every 10 ms for `seconds`; `step` runs on each tick. The longest
// gap between two ticks beyond their period.
double tickFor(double seconds, const std::function<void()>& step)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto last = Clock::now();
    double longest = 0;
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        step();
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count() - 10);
        last = now;
    }
    return longest;
}

Result run(Peer peer, bool onRuntime, double seconds)
{
    sim::HostilePeer server(peer);
    if (!server.ready()) {
        std::fprintf(stderr, "the %s device server could not be set up\n", sim::hostileKindName(peer));
        std::exit(1);
    }
    link::SerialPort port;
    link::Link lnk(port);
    link::CommandSet commands(lnk);
    link::ActiveControllers active;
    std::array<int, link::kMaxControllers> ids{0, -1, -1, -1, -1, -1, -1, -1};
    active.setScanned(ids, 1);
    active.setOnline(true);
    measure::SharedData shared;
    measure::PollingWorker worker(commands, active, shared, 40, 2);
    link::WorkerControlFor<measure::PollingWorker> control(worker);
    const online::LineParts parts{commands, active, control, shared};
    link::OnlineLine line;
    line.port = server.address();
    Result r;
    if (!onRuntime) {
        // A watchdog ends an attempt that would hold the thread for minutes.
        std::atomic<bool> done{false};
        std::thread watchdog([&] {
            const auto end = Clock::now() + std::chrono::duration<double>(seconds + 2);
            while (!done && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done) port.interrupt();
        });
        auto next = Clock::now();
        r.longestStallMs = tickFor(seconds, [&] {
            if (Clock::now() < next) return;
            next = Clock::now() + std::chrono::milliseconds(online::kReopenEveryMs);
            (void)online::reopenLine(parts, line);
        });
        done = true;
        watchdog.join();
    } else {
        online::OnlineRuntime runtime(parts);
        shared.line.portGone = true; // lost from the start: the runtime reopens
        runtime.start(true, line);
        r.longestStallMs = tickFor(seconds, [&] { (void)runtime.state(); });
        const auto t = Clock::now();
        runtime.stop();
        r.stopMs = std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    }
    worker.terminate();
    port.closePort();
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 8.0;
    std::printf("Longest stall of a thread ticking every 10 ms while the line is reopened every second (%.0f s)\n",
                seconds);
    std::printf("%-12s %28s %28s %18s\n", "device server", "attempts on the ticking thread", "online runtime's thread",
                "runtime stop()");
    for (Peer p : {Peer::Unreachable, Peer::Silent, Peer::Trickle}) {
        const Result before = run(p, false, seconds);
        const Result after = run(p, true, seconds);
        std::printf("%-12s %25.0f ms %25.0f ms %15.0f ms\n", sim::hostileKindName(p), before.longestStallMs, after.longestStallMs,
                    after.stopMs);
        std::fflush(stdout);
    }
    return 0;
}
