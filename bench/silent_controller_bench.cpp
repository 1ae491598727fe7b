// What one controller that stops answering costs the others, on the demo
// line (four controllers paced at 19200 baud, the commands' 2 s timeout):
// fresh readings per second of the three that answer, and the longest time
// one of them went without a fresh reading, first with all four answering,
// then with ID 2 silent to every command, then silent to ZS only.
//
// Usage: bench-silent-controller [seconds per phase, default 10]
#include "link/active_list.h"
#include "link/commands.h"
#include "link/line_settings.h"
#include "link/serial_port.h"
#include "link/transaction.h"
#include "measure/polling_worker.h"
#include "sim/demo_options.h"
#include "sim/simulator.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace tavimo;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
    double readingsPerSecond = 0; // each of IDs 0, 1 and 3, on average
    double longestGapMs = 0;
};

Figures watch(measure::SharedData& shared, double seconds)
{
    const std::array<int, 3> ids{0, 1, 3};
    std::array<std::uint64_t, 8> first{}, last{};
    std::array<Clock::time_point, 8> since{};
    const auto begin = Clock::now();
    {
        std::lock_guard lk(shared.measureLock);
        for (int id : ids) first[id] = last[id] = shared.snapshot.controllers[id].reading;
    }
    since.fill(begin);
    double longest = 0;
    for (auto now = begin; std::chrono::duration<double>(now - begin).count() < seconds; now = Clock::now()) {
        {
            std::lock_guard lk(shared.measureLock);
            for (int id : ids) {
                const auto n = shared.snapshot.controllers[id].reading;
                if (n != last[id]) {
                    last[id] = n;
                    since[id] = now;
                }
                longest = std::max(longest, std::chrono::duration<double, std::milli>(now - since[id]).count());
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Figures f;
    for (int id : ids) f.readingsPerSecond += static_cast<double>(last[id] - first[id]) / seconds / ids.size();
    f.longestGapMs = longest;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    sim::Simulator sim(sim::demoLineOptions());
    if (!sim.start()) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    link::SerialPort port;
    if (!port.openPort(sim.portPath(), "19200", "O", link::kDefaultTimeoutIndex, false, false, "1", "8")) {
        std::fprintf(stderr, "%s\n", port.lastError().c_str());
        return 1;
    }
    link::Link line(port);
    link::CommandSet commands(line);
    link::ActiveControllers active;
    active.setScanned({0, 1, 2, 3, -1, -1, -1, -1}, 4);
    active.setOnline(true);
    measure::SharedData shared;
    shared.screenMode = static_cast<int>(measure::ScreenMode::MeasuredValues);
    measure::TSdrvThread worker(commands, active, shared, 40, 3);
    worker.resumeWorker();
    std::this_thread::sleep_for(std::chrono::seconds(1));

    auto report = [](const char* phase, const Figures& f) {
        std::printf("%-28s %6.2f fresh readings/s per answering controller, longest gap %6.0f ms\n", phase,
                    f.readingsPerSecond, f.longestGapMs);
    };
    report("all four answer", watch(shared, seconds));
    sim::Fault silent;
    silent.kind = sim::FaultKind::Silence;
    silent.id = 2;
    sim.addFault(silent);
    report("ID 2 silent", watch(shared, seconds));
    sim.clearFaults();
    silent.command = "ZS";
    sim.addFault(silent);
    report("ID 2 silent to ZS only", watch(shared, seconds));
    worker.terminate();
    port.closePort();
    sim.stop();
    return 0;
}
