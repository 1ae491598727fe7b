// tavimo-cli on any line: over TCP to a serial device server on loopback
// and through ser2net as an RFC 2217 server that takes the program's line
// settings (scan, get, set, receive, watch; refused and dropped
// connections), watch
// --reconnect through a stable link while the simulator is replaced, and
// watch --status's counters against what the simulator received.
#include "../core/files/temp_folder.h"
#include "../core/link/loopback_port.h"
#include "run_program.h"
#include "ser2net_server.h"
#include "sim/port_link.h"
#include "sim/simulator.h"
#include "sim/tcp_bridge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::sim::ControllerState;
using tavimo::sim::Simulator;
using tavimo::sim::SimulatorOptions;
using tavimo::testkit::BackgroundProgram;
using tavimo::testkit::outputLines;
using tavimo::testkit::runProgram;
using tavimo::testkit::Ser2netServer;
using tavimo::testkit::StartedProgram;
using namespace std::chrono_literals;

std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out;
    std::string f;
    std::istringstream in(line);
    while (std::getline(in, f, ',')) out.push_back(f);
    if (!line.empty() && line.back() == ',') out.push_back("");
    return out;
}

std::string fixed4(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// A controller that measures a fixed distance, so that every MD answer is
// known in advance.
void freeze(Simulator& sim, int id, double mm)
{
    sim.withController(id, [mm](ControllerState& c) { c.signal.frozen = mm; });
}

std::string measured(Simulator& sim, int id)
{
    std::string v;
    sim.withController(id, [&](ControllerState& c) { v = fixed4(c.measuredValue(tavimo::sim::Clock::now())); });
    return v;
}

int holdMode(Simulator& sim, int id)
{
    int v = -1;
    sim.withController(id, [&](ControllerState& c) { v = c.memory().holdMode; });
    return v;
}

// Waits until `done` holds, up to 20 s.
bool waitFor(const std::function<bool()>& done)
{
    return tavimo::testkit::waitUntil(done, 20);
}

using PortArgs = std::function<std::vector<std::string>(std::vector<std::string>)>;

// scan, get, set, receive and watch on the line that `withPort` names see
// what the simulator's controllers 0 and 1 hold.
void seeWhatTheControllersHold(Simulator& sim, const TempFolder& folder, const PortArgs& withPort)
{
    auto r = runProgram(TAVIMO_CLI, withPort({"scan"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto found = outputLines(r.out);
    ASSERT_EQ(found.size(), 2u) << r.out;
    EXPECT_EQ(found[0].substr(0, 2), "0 ");
    EXPECT_EQ(found[1].substr(0, 2), "1 ");

    sim.withController(1, [](ControllerState& c) { c.memory().holdMode = 4; });
    r = runProgram(TAVIMO_CLI, withPort({"get", "HM", "--id", "1"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "4\n");

    r = runProgram(TAVIMO_CLI, withPort({"set", "HM", "2", "--id", "0"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(holdMode(sim, 0), 2);

    sim.withController(0, [](ControllerState& c) { c.offDelay = 3; });
    const std::string file = (folder / "LINE.TSD").string();
    r = runProgram(TAVIMO_CLI, withPort({"receive", "--out", file}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ID0 received\nID1 received\n");
    EXPECT_NE(readAll(file).find("OFF_DELAY=3\r\n"), std::string::npos);

    freeze(sim, 0, 0.1234);
    freeze(sim, 1, 0.5678);
    r = runProgram(TAVIMO_CLI, withPort({"watch", "--count", "5"}));
    EXPECT_EQ(r.status, 0) << r.err;
    const auto l = outputLines(r.out);
    ASSERT_EQ(l.size(), 6u) << r.out;
    const std::string expected = measured(sim, 0) + "," + measured(sim, 1);
    int live = 0;
    for (std::size_t i = 1; i < l.size(); ++i) {
        const auto f = fields(l[i]);
        ASSERT_EQ(f.size(), 5u) << l[i];
        if (f[1].empty() && f[3].empty()) continue; // a tick before the first cycle ended
        EXPECT_EQ(f[1] + "," + f[3], expected) << l[i];
        ++live;
    }
    EXPECT_GE(live, 3) << r.out;
}

class CliOverTcp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        sim_ = std::make_unique<Simulator>(SimulatorOptions{{0, 1}});
        ASSERT_TRUE(sim_->start());
        std::string error;
        ASSERT_TRUE(bridge_.start(sim_->portPath(), 0, error)) << error;
    }

    std::vector<std::string> withPort(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--port", bridge_.address(), "--timeout-index", "0"});
        return args;
    }

    TempFolder folder_;
    std::unique_ptr<Simulator> sim_;
    tavimo::sim::TcpBridge bridge_;
};

TEST_F(CliOverTcp, ScanGetSetReceiveAndWatchSeeWhatTheControllersHold)
{
    seeWhatTheControllersHold(*sim_, folder_, [this](std::vector<std::string> a) { return withPort(std::move(a)); });
}

// ser2net in front of the simulator's pty as an RFC 2217 server; the
// program asks for 115200 baud and two stop bits.
class CliOverRfc2217 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Ser2netServer::program().empty()) GTEST_SKIP() << "ser2net is not installed (Debian package ser2net)";
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        sim_ = std::make_unique<Simulator>(SimulatorOptions{{0, 1}});
        ASSERT_TRUE(sim_->start());
        std::string why;
        ASSERT_TRUE(server_.start(sim_->portPath(), folder_.path(), why)) << why;
    }
    void TearDown() override { EXPECT_TRUE(server_.stop()) << "ser2net did not end"; }

    std::vector<std::string> withPort(std::vector<std::string> args) const
    {
        args.insert(args.begin(),
                    {"--port", server_.address(), "--speed", "115200", "--stop", "2", "--timeout-index", "0"});
        return args;
    }

    TempFolder folder_;
    std::unique_ptr<Simulator> sim_;
    Ser2netServer server_;
};

TEST_F(CliOverRfc2217, TheLineTakesTheProgramsSettingsAndScanGetSetReceiveAndWatchWork)
{
    // While the program holds the line, ser2net has set the pty as asked (a
    // pty keeps no parity bit: parity is not looked at).
    StartedProgram watch(TAVIMO_CLI, withPort({"watch"}), (folder_ / "out").string(), (folder_ / "err").string());
    ASSERT_TRUE(waitFor([&] { return outputLines(readAll(folder_ / "out")).size() >= 3; })) << readAll(folder_ / "err");
    const auto stty = runProgram("/bin/stty", {"-a", "-F", sim_->portPath()});
    EXPECT_NE(stty.out.find("speed 115200 baud"), std::string::npos) << stty.out;
    EXPECT_NE(stty.out.find(" cstopb "), std::string::npos) << stty.out;
    watch.signal(SIGINT);
    EXPECT_EQ(watch.wait(20), 0) << readAll(folder_ / "err");

    seeWhatTheControllersHold(*sim_, folder_, [this](std::vector<std::string> a) { return withPort(std::move(a)); });
}

TEST(CliNetworkPort, RefusedOrUnknownSaysSoAndExitsOne)
{
    const std::string port = std::to_string(tavimo::testkit::closedLoopbackPort());
    struct Case {
        std::string name;
        std::vector<std::string> command;
        std::string err;
    } cases[] = {
        {"tcp://127.0.0.1:" + port, {"get", "HM", "--id", "0"},
         "A communication port did not open out.\nCannot chage to On-line.\n(tcp://127.0.0.1:" + port +
             ": connection refused by 127.0.0.1:" + port + ")\n"},
        {"tcp://host.invalid:4001", {"scan"},
         "A communication port did not open out.\nCannot chage to On-line.\n(tcp://host.invalid:4001: unknown host "
         "\"host.invalid\")\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--port", c.name};
        args.insert(args.end(), c.command.begin(), c.command.end());
        const auto r = runProgram(TAVIMO_CLI, args);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    // watch goes online through the shared sequence: the same reason follows its message.
    const auto r = runProgram(TAVIMO_CLI, {"--port", "tcp://127.0.0.1:" + port, "watch", "--count", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("(tcp://127.0.0.1:" + port + ": connection refused by 127.0.0.1:" + port + ")"),
              std::string::npos)
        << r.err;
}

TEST_F(CliOverTcp, AConnectionDroppedWhileWatchingEndsWatchWithTheReason)
{
    TempFolder out;
    StartedProgram watch(TAVIMO_CLI, withPort({"watch"}), (out / "out").string(), (out / "err").string());
    ASSERT_TRUE(waitFor([&] { return outputLines(readAll(out / "out")).size() >= 3; }));
    bridge_.dropClient();
    EXPECT_EQ(watch.wait(20), 1);
    // The server's close reaches the program as an end of stream, or as a
    // reset when the request it had not read was still waiting there.
    const std::string err = readAll(out / "err");
    EXPECT_TRUE(err == "tavimo-cli: the port reported an error: the connection was closed by the other end; watch ends\n" ||
                err == "tavimo-cli: the port reported an error: the connection was dropped; watch ends\n")
        << err;
}

TEST(CliReconnect, WatchMarksTheOutageAndResumesWithTheNewLinesValues)
{
    TempFolder folder;
    const std::string link = (folder / "line").string();
    std::string error;
    auto first = std::make_unique<Simulator>(SimulatorOptions{{0, 1}});
    ASSERT_TRUE(first->start());
    tavimo::sim::PortLink firstLink;
    ASSERT_TRUE(firstLink.create(first->portPath(), link, error)) << error;

    StartedProgram watch(TAVIMO_CLI, {"--port", link, "--timeout-index", "0", "watch", "--reconnect"},
                         (folder / "out").string(), (folder / "err").string());
    auto out = [&] { return outputLines(readAll(folder / "out")); };
    auto count = [&](const std::string& status) {
        int n = 0;
        for (const auto& l : out()) n += fields(l).back() == status;
        return n;
    };
    ASSERT_TRUE(waitFor([&] { return count("ok") >= 3; })) << readAll(folder / "err");

    // The simulator ends and its link goes with it (a link left dangling
    // could meet a pty that another program opened meanwhile).
    first->stop();
    first.reset();
    firstLink.remove();
    ASSERT_TRUE(waitFor([&] { return count("lost") >= 8; })) << readAll(folder / "err");

    Simulator second(SimulatorOptions{{0, 1}});
    ASSERT_TRUE(second.start());
    freeze(second, 0, 0.2468);
    freeze(second, 1, 0.1357);
    tavimo::sim::PortLink secondLink;
    ASSERT_TRUE(secondLink.create(second.portPath(), link, error)) << error;
    const std::string expected = measured(second, 0) + "," + measured(second, 1);
    auto resumed = [&] {
        int n = 0;
        for (const auto& l : out()) {
            const auto f = fields(l);
            n += f.size() == 6 && f[5] == "ok" && f[1] + "," + f[3] == expected;
        }
        return n;
    };
    ASSERT_TRUE(waitFor([&] { return resumed() >= 3; })) << readAll(folder / "out") << readAll(folder / "err");
    watch.signal(SIGINT);
    EXPECT_EQ(watch.wait(20), 0);

    const auto l = out();
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[0], "time_s,ID0_value,ID0_judgement,ID1_value,ID1_judgement,status");
    // Before, during and after the outage, in that order; never an old value
    // on a line marked lost.
    int phase = 0; // 0 first line live, 1 lost, 2 new line live
    for (std::size_t i = 1; i < l.size(); ++i) {
        const auto f = fields(l[i]);
        ASSERT_EQ(f.size(), 6u) << l[i];
        if (f[5] == "lost") {
            EXPECT_LE(phase, 1) << l[i];
            phase = 1;
            EXPECT_EQ(l[i].substr(l[i].find(',')), ",,-,,-,lost");
        } else {
            EXPECT_EQ(f[5], "ok") << l[i];
            if (phase == 1) phase = 2;
            if (phase == 2 && !f[1].empty()) {
                EXPECT_EQ(f[1] + "," + f[3], expected) << l[i];
            }
        }
    }
    EXPECT_EQ(phase, 2);
    const std::string err = readAll(folder / "err");
    EXPECT_NE(err.find("tavimo-cli: line lost: the port reported an error: the device is gone; reopening " + link +
                       " every second"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("tavimo-cli: line back on " + link + ": 2 controller(s)"), std::string::npos) << err;
}

TEST(CliStatus, TheCountersAreWhatTheControllersReceived)
{
    Simulator sim(SimulatorOptions{{0, 1}});
    ASSERT_TRUE(sim.start());
    tavimo::sim::Fault alarm;
    alarm.kind = tavimo::sim::FaultKind::Alarm;
    alarm.id = 0;
    alarm.command = "MD";
    alarm.count = 1;
    sim.addFault(alarm);
    const auto r = runProgram(TAVIMO_CLI, {"--port", sim.portPath(), "watch", "--status", "--count", "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Requests after the scan (which ends with ID 7's): one per transaction,
    // and the repeated MD after the alarm clearing.
    const auto frames = sim.requestFrames();
    std::size_t scanEnd = 0;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].size() > 7 && frames[i][7] == '7') scanEnd = i + 1;
    ASSERT_GT(scanEnd, 0u);
    const std::size_t afterScan = frames.size() - scanEnd;
    const std::string want = "tavimo-cli: line " + sim.portPath() + ": offline, ";
    const auto at = r.err.rfind(want);
    ASSERT_NE(at, std::string::npos) << r.err;
    const std::string rest = r.err.substr(at + want.size());
    const std::string tail = " transactions/s (" + std::to_string(afterScan - 1) +
                             " in all), 0 failed, 1 alarm clearing, last link error: none\n";
    ASSERT_GE(rest.size(), tail.size()) << r.err;
    EXPECT_EQ(rest.substr(rest.size() - tail.size()), tail) << r.err;
}

TEST(SimulatorProgram, ServesTheLineOnTcpAndThroughALinkThatGoesWithIt)
{
    TempFolder folder;
    const std::string link = (folder / "line").string();
    BackgroundProgram sim(TAVIMO_SIM, {"--ids", "0,3", "--tcp", "0", "--link", link}, 2);
    const std::string pty = sim.lines()[0];
    ASSERT_EQ(sim.lines()[1].rfind("tcp://127.0.0.1:", 0), 0u) << sim.lines()[1];
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), pty);
    auto r = runProgram(TAVIMO_CLI, {"--port", sim.lines()[1], "--timeout-index", "0", "scan"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto ids = outputLines(r.out);
    ASSERT_EQ(ids.size(), 2u) << r.out;
    EXPECT_EQ(ids[1].substr(0, 2), "3 ");
    // With no network client the pty is free for the program directly.
    r = runProgram(TAVIMO_CLI, {"--port", link, "--timeout-index", "0", "scan"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(outputLines(r.out).size(), 2u);
    EXPECT_EQ(sim.stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

} // namespace
