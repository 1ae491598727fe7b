// watch on a line at its real rate (the paced simulator at 19200 baud): a
// line holds only readings taken since the line before, the first line has
// every controller's value with its own unit, and one silent controller
// leaves the others going and comes back when it answers again.
#include "../core/files/temp_folder.h"
#include "run_program.h"
#include "sim/demo_options.h"
#include "sim/hostile_peer.h"
#include "sim/simulator.h"
#include "sim/tcp_bridge.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>
#include <functional>
#include <sstream>
#include <thread>

namespace {

using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::sim::ControllerState;
using tavimo::sim::Simulator;
using tavimo::testkit::outputLines;
using tavimo::testkit::runProgram;
using tavimo::testkit::StartedProgram;
using namespace std::chrono_literals;

std::vector<std::string> fields(const std::string& line, char sep = ',')
{
    std::vector<std::string> out;
    std::string f;
    std::istringstream in(line);
    while (std::getline(in, f, sep)) out.push_back(f);
    if (!line.empty() && line.back() == sep) out.push_back("");
    return out;
}

bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit = 30s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

// Four controllers on a line paced at the rate the program sets (19200).
tavimo::sim::SimulatorOptions pacedLine()
{
    auto o = tavimo::sim::demoLineOptions();
    o.requestLogCapacity = 65536;
    return o;
}

// A signal that rises steadily for the whole test, by hundreds of units of
// 0.0001 between two readings: two readings never give the same value, so an
// equal value on two lines can only be one reading shown twice.
void rampEveryController(Simulator& sim)
{
    for (int id : sim.options().ids)
        sim.withController(id, [](ControllerState& c) {
            c.signal.frozen.reset();
            c.signal.amplitude = 50;
            c.signal.periodSeconds = 2000;
            c.signal.phase = 0;
        });
}

TEST(CliFreshReadings, NoRecordedReadingRepeatsAndTheFirstLineHasEveryControllerInItsUnit)
{
    Simulator sim(pacedLine());
    ASSERT_TRUE(sim.start());
    rampEveryController(sim);
    sim.withController(0, [](ControllerState& c) { c.displayUnit = 1; });
    TempFolder folder;
    const auto file = folder / "line.csv";
    const auto r = runProgram(TAVIMO_CLI, {"--port", sim.portPath(), "watch", "--count", "40", "--out", file.string()});
    ASSERT_EQ(r.status, 0) << r.err;

    auto rows = outputLines(readAll(file));
    for (auto& row : rows)
        if (!row.empty() && row.back() == '\r') row.pop_back();
    ASSERT_EQ(rows.size(), 41u);
    // The units are the controllers' own (the header's words follow the language).
    const auto header = fields(rows[0]);
    ASSERT_EQ(header.size(), 9u) << rows[0];
    for (std::size_t c = 1; c < 9; c += 2) {
        const std::string unit = c == 1 ? "[V]" : "[mm]";
        EXPECT_EQ(header[c].substr(header[c].size() - unit.size()), unit) << rows[0];
    }
    const auto first = fields(rows[1]);
    ASSERT_EQ(first.size(), 9u) << rows[1];
    for (std::size_t c = 1; c < 9; c += 2) EXPECT_FALSE(first[c].empty()) << rows[1];

    int repeats = 0, values = 0;
    for (std::size_t i = 2; i < rows.size(); ++i) {
        const auto now = fields(rows[i]), before = fields(rows[i - 1]);
        ASSERT_EQ(now.size(), 9u) << rows[i];
        for (std::size_t c = 1; c < 9; c += 2) {
            if (now[c].empty()) {
                // Every controller answers: one without a value was only
                // not read again since the line before (not "-": no answer).
                EXPECT_EQ(now[c + 1], "") << rows[i];
                continue;
            }
            ++values;
            repeats += now[c] == before[c];
        }
    }
    EXPECT_EQ(repeats, 0) << readAll(file);
    // Most lines still carry a new reading of every controller.
    EXPECT_GT(values, 39 * 4 / 2) << readAll(file);
    // Never more readings shown than the controllers were asked for.
    std::size_t md = 0;
    for (const auto& f : sim.requestFrames()) md += f.find("RMD") != std::string::npos;
    EXPECT_LE(static_cast<std::size_t>(values + 4), md);
}

TEST(CliSilentController, TheOthersGoOnAndItComesBackWhenItAnswersAgain)
{
    Simulator sim(pacedLine());
    ASSERT_TRUE(sim.start());
    rampEveryController(sim);
    TempFolder folder;
    StartedProgram watch(TAVIMO_CLI, {"--port", sim.portPath(), "watch"}, (folder / "out").string(),
                         (folder / "err").string());
    auto lines = [&] { return outputLines(readAll(folder / "out")); };
    ASSERT_TRUE(waitFor([&] { return lines().size() >= 6; })) << readAll(folder / "err");

    tavimo::sim::Fault silent;
    silent.kind = tavimo::sim::FaultKind::Silence;
    silent.id = 2;
    sim.addFault(silent);
    // Its first failure costs two attempts of the configured 2 s; from then
    // on it is only tried now and then, and every line says it did not
    // answer: count from the first line that says so.
    const std::size_t silentFrom = lines().size();
    std::size_t from = 0;
    ASSERT_TRUE(waitFor([&] {
        const auto l = lines();
        for (std::size_t i = silentFrom; i < l.size(); ++i) {
            const auto f = fields(l[i]);
            if (f.size() == 9 && f[5].empty() && f[6] == "-") return from = i, true;
        }
        return false;
    })) << readAll(folder / "out") << readAll(folder / "err");
    ASSERT_TRUE(waitFor([&] { return lines().size() >= from + 30; })) << readAll(folder / "err");
    sim.clearFaults();
    const std::size_t to = lines().size();
    auto back = [&] {
        const auto l = lines();
        for (std::size_t i = to; i < l.size(); ++i) {
            const auto f = fields(l[i]);
            if (f.size() == 9 && !f[5].empty()) return true;
        }
        return false;
    };
    ASSERT_TRUE(waitFor(back)) << readAll(folder / "out") << readAll(folder / "err");
    watch.signal(SIGINT);
    EXPECT_EQ(watch.wait(30), 0) << readAll(folder / "err");
    EXPECT_EQ(readAll(folder / "err").find("lost"), std::string::npos) << readAll(folder / "err");

    const auto l = lines();
    std::array<int, 4> withValue{};
    for (std::size_t i = from; i < to; ++i) {
        const auto f = fields(l[i]);
        ASSERT_EQ(f.size(), 9u) << l[i];
        EXPECT_EQ(f[5] + "," + f[6], ",-") << l[i];
        for (int id : {0, 1, 3}) withValue[static_cast<std::size_t>(id)] += !f[static_cast<std::size_t>(1 + 2 * id)].empty();
    }
    const int n = static_cast<int>(to - from);
    // The others go on being read (about every line on an idle machine; a
    // loaded one stretches the cycle).
    for (int id : {0, 1, 3})
        EXPECT_GE(withValue[static_cast<std::size_t>(id)] * 4, n) << "ID" << id << "\n" << readAll(folder / "out");
}

} // namespace

namespace {

TEST(CliDemo, TheRecordingBeginsWithTheFirstPollNotWithEmptyLines)
{
    TempFolder folder;
    const auto file = folder / "demo.csv";
    const auto r = runProgram(TAVIMO_CLI, {"--demo", "watch", "--count", "3", "--out", file.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = outputLines(readAll(file));
    ASSERT_EQ(rows.size(), 4u) << readAll(file);
    const auto first = fields(rows[1]);
    ASSERT_GE(first.size(), 3u) << rows[1];
    for (std::size_t c = 1; c + 1 < first.size(); c += 2) EXPECT_FALSE(first[c].empty()) << rows[1];
}

} // namespace

namespace {

TEST(CliReconnectStops, SigtermEndsWatchWhileATricklingServerHoldsTheReopening)
{
    Simulator sim(tavimo::sim::SimulatorOptions{{0, 1}});
    ASSERT_TRUE(sim.start());
    auto bridge = std::make_unique<tavimo::sim::TcpBridge>();
    std::string error;
    ASSERT_TRUE(bridge->start(sim.portPath(), 0, error)) << error;
    const int port = bridge->port();
    TempFolder folder;
    StartedProgram watch(TAVIMO_CLI, {"--port", bridge->address(), "watch", "--reconnect"}, (folder / "out").string(),
                         (folder / "err").string());
    ASSERT_TRUE(waitFor([&] { return outputLines(readAll(folder / "out")).size() >= 4; })) << readAll(folder / "err");
    bridge.reset();
    tavimo::sim::HostilePeer trickler(tavimo::sim::HostileKind::Trickle, port);
    ASSERT_TRUE(trickler.ready());
    ASSERT_TRUE(waitFor([&] { return readAll(folder / "err").find("line lost") != std::string::npos; }));
    // Attempts are under way now, held by the never-ending answers; the
    // outage lines keep coming meanwhile.
    const std::size_t before = outputLines(readAll(folder / "out")).size();
    ASSERT_TRUE(waitFor([&] { return outputLines(readAll(folder / "out")).size() >= before + 10; }));
    watch.signal(SIGTERM);
    // Ended by itself (the old reopening held it for tens of seconds).
    EXPECT_NE(watch.wait(15), -2) << readAll(folder / "err");
}

} // namespace
