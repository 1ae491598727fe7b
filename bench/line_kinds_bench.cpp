// The line over TCP and after a reconnect.
//
// 1. MD reads per second with the simulator pacing bytes at the real rate:
//    the pty straight, and the same simulator reached over TCP on loopback
//    through a serial device server (the simulator's TCP listener).
// 2. Reconnect: the simulator is replaced on the same link path while the
//    polling worker runs; the time from the new line's appearance to the
//    first live value, as watch --reconnect and the window do it (an attempt
//    every second), and the time of the attempt itself (open, scan, first
//    MD answered by the worker).
//
// Usage: bench-line-kinds [seconds per rate run, default 3] [reconnects, default 5]
#include "link/commands.h"
#include "online/line_recovery.h"
#include "link/serial_port.h"
#include "link/transaction.h"
#include "measure/polling_worker.h"
#include "measure/shared_data.h"
#include "catalog/failure_codes.h"
#include "sim/port_link.h"
#include "sim/simulator.h"
#include "sim/tcp_bridge.h"

#include "quiet_operator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

using namespace tavimo;
using Clock = std::chrono::steady_clock;

namespace {

double readsPerSecond(int baud, bool overTcp, double seconds)
{
    sim::SimulatorOptions o;
    o.ids = {0};
    o.baud = baud;
    o.pace = true;
    sim::Simulator simulator(o);
    sim::TcpBridge bridge;
    std::string error;
    if (!simulator.start() || (overTcp && !bridge.start(simulator.portPath(), 0, error))) {
        std::fprintf(stderr, "no line: %s\n", error.c_str());
        std::exit(1);
    }
    link::SerialPort port;
    const std::string name = overTcp ? bridge.address() : simulator.portPath();
    if (!port.openPort(name, std::to_string(baud), "O", 2, false, false, "1", "8")) {
        std::fprintf(stderr, "cannot open %s: %s\n", name.c_str(), port.lastError().c_str());
        std::exit(1);
    }
    link::Link link(port);
    link.sendCommand(link::Direction::Read, "MD", 0, "0", false); // warm up
    long reads = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (Clock::now() < end)
        if (link.sendCommand(link::Direction::Read, "MD", 0, "0", false).ok()) ++reads;
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    port.closePort();
    return static_cast<double>(reads) / took;
}

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

struct ReconnectTimes {
    double toFirstValueMs = 0; // from the new line's appearance
    double attemptMs = 0;      // the successful attempt until the first value
};

// One outage: the worker polls line A, A dies, B appears on the same link
// `outageMs` later; attempts every second from the moment the loss was seen.
ReconnectTimes reconnectOnce(const std::string& linkPath, int outageMs)
{
    sim::SimulatorOptions o;
    o.ids = {0, 1};
    o.pace = true;
    o.baud = 115200;
    auto first = std::make_unique<sim::Simulator>(o);
    sim::PortLink firstLink;
    std::string error;
    if (!first->start() || !firstLink.create(first->portPath(), linkPath, error)) std::exit(1);

    link::SerialPort port;
    link::Link link(port);
    link::CommandSet commands(link);
    link::ActiveControllers active;
    measure::SharedData shared;
    measure::PollingWorker worker(commands, active, shared, 40, 2);
    link::WorkerControlFor<measure::PollingWorker> control(worker);
    bench::QuietOperator op;
    link::OnlineView view;
    link::OnlineParts parts{commands, active, control, op, view};
    link::OnlineLine line;
    line.port = linkPath;
    line.speed = "115200";
    for (int id = 0; id < 8; ++id) shared.checks.checked[static_cast<std::size_t>(id)] = true;
    shared.screenMode = static_cast<int>(measure::ScreenMode::MeasuredValues);
    if (link::goOnline(parts, line) != shell::kCodeOk) std::exit(1);

    auto answeredNow = [&] {
        std::lock_guard lock(shared.measureLock);
        return shared.snapshot.controllers[0].answered;
    };
    while (!answeredNow()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    first->stop();
    while (!shared.line.portGone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const online::LineParts lineParts{commands, active, control, shared};
    online::dropLine(lineParts);
    auto nextAttempt = Clock::now() + std::chrono::milliseconds(online::kReopenEveryMs);

    std::this_thread::sleep_for(std::chrono::milliseconds(outageMs));
    sim::Simulator second(o);
    sim::PortLink secondLink;
    if (!second.start() || !secondLink.create(second.portPath(), linkPath, error)) std::exit(1);
    const auto back = Clock::now();
    ReconnectTimes t;
    for (;;) {
        std::this_thread::sleep_until(nextAttempt);
        nextAttempt += std::chrono::milliseconds(online::kReopenEveryMs);
        const auto attempt = Clock::now();
        if (online::reopenLine(lineParts, line) != shell::kCodeOk) continue;
        worker.wake();
        while (!answeredNow()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        t.attemptMs = msSince(attempt);
        t.toFirstValueMs = msSince(back);
        break;
    }
    link::goOffline(parts);
    worker.terminate();
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    if (seconds <= 0) seconds = 3.0;
    int reconnects = argc > 2 ? std::atoi(argv[2]) : 5;
    if (reconnects <= 0) reconnects = 5;

    std::printf("MD reads per second, paced simulator (%.1f s per run)\n", seconds);
    for (int baud : {19200, 115200}) {
        const double pty = readsPerSecond(baud, false, seconds);
        const double tcp = readsPerSecond(baud, true, seconds);
        std::printf("  %6d baud: pty %8.1f MD/s, TCP loopback %8.1f MD/s (%.1f %%)\n", baud, pty, tcp,
                    100.0 * tcp / pty);
    }

    const std::string linkPath =
        (std::filesystem::temp_directory_path() / ("tavimo-bench-line-" + std::to_string(::getpid()))).string();
    std::printf("Reconnect (115200 baud, 2 controllers, attempts every %d ms)\n", online::kReopenEveryMs);
    double sumFirst = 0, sumAttempt = 0, worst = 0;
    for (int i = 0; i < reconnects; ++i) {
        // Outages of different lengths meet the attempt schedule at different phases.
        const ReconnectTimes t = reconnectOnce(linkPath, 300 + 1700 * i / reconnects);
        std::printf("  run %d: first live value %.0f ms after the line returned, the attempt took %.1f ms\n", i + 1,
                    t.toFirstValueMs, t.attemptMs);
        sumFirst += t.toFirstValueMs;
        sumAttempt += t.attemptMs;
        if (t.toFirstValueMs > worst) worst = t.toFirstValueMs;
    }
    std::printf("  mean %.0f ms (worst %.0f ms) to the first live value; mean attempt %.1f ms\n",
                sumFirst / reconnects, worst, sumAttempt / reconnects);
    return 0;
}
