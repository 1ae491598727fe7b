// tavimo-cli through a real RFC 2217 serial device server: ser2net in front
// of the simulator's pty, on a free loopback port. The line settings given
// to the program reach the pty (stty shows them), and scan, get, receive and
// watch see what the controllers hold. Skipped where ser2net is not
// installed.
#include "../core/files/temp_folder.h"
#include "../core/link/loopback_port.h"
#include "run_program.h"
#include "sim/simulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::sim::ControllerState;
using tavimo::sim::Simulator;
using tavimo::sim::SimulatorOptions;
using tavimo::testkit::outputLines;
using tavimo::testkit::runProgram;
using tavimo::testkit::StartedProgram;
using namespace std::chrono_literals;

// ser2net's path, or empty when it is not installed.
std::string findSer2net()
{
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/usr/local/sbin";
    std::istringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/ser2net";
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Whether something listens on 127.0.0.1:port (read from /proc, so that no
// connection is made to ser2net before the program's).
bool listening(int port)
{
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    std::ifstream in("/proc/net/tcp");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state;
        fields >> slot >> address >> remote >> state;
        if (address == local && state == "0A") return true;
    }
    return false;
}

// Waits until `done` holds, up to 30 s.
bool waitUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 1500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

class CliOverRfc2217 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ser2net_ = findSer2net();
        if (ser2net_.empty()) GTEST_SKIP() << "ser2net is not installed (Debian package ser2net)";
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        sim_ = std::make_unique<Simulator>(SimulatorOptions{{0, 1}});
        ASSERT_TRUE(sim_->start());
        port_ = tavimo::testkit::closedLoopbackPort();
        const auto config = folder_ / "ser2net.yaml";
        std::ofstream(config) << "connection: &sim\n"
                                 "    accepter: telnet(rfc2217),tcp,127.0.0.1,"
                              << port_
                              << "\n"
                                 "    enable: on\n"
                                 "    connector: serialdev,"
                              << sim_->portPath() << ",19200n81,local\n";
        // In the foreground, without UUCP lock files, its pid file in the test's folder.
        server_ = std::make_unique<StartedProgram>(
            ser2net_,
            std::vector<std::string>{"-n", "-u", "-c", config.string(), "-P", (folder_ / "ser2net.pid").string()},
            (folder_ / "ser2net.out").string(), (folder_ / "ser2net.err").string());
        ASSERT_TRUE(waitUntil([&] { return listening(port_); })) << readAll(folder_ / "ser2net.err");
    }

    void TearDown() override
    {
        if (server_) {
            server_->signal(SIGTERM);
            EXPECT_NE(server_->wait(20), -2) << "ser2net did not end";
        }
        if (sim_) sim_->stop();
    }

    std::vector<std::string> withPort(std::vector<std::string> args) const
    {
        args.insert(args.begin(),
                    {"--port", "rfc2217://127.0.0.1:" + std::to_string(port_), "--speed", "115200", "--stop", "2"});
        return args;
    }

    std::string measured(int id)
    {
        char text[32] = {};
        sim_->withController(id, [&](ControllerState& c) {
            std::snprintf(text, sizeof text, "%.4f", c.measuredValue(tavimo::sim::Clock::now()));
        });
        return text;
    }

    TempFolder folder_;
    std::string ser2net_;
    std::unique_ptr<Simulator> sim_;
    int port_ = 0;
    std::unique_ptr<StartedProgram> server_;
};

TEST_F(CliOverRfc2217, TheLineSettingsReachThePtyAndScanGetReceiveAndWatchSeeTheControllers)
{
    auto r = runProgram(TAVIMO_CLI, withPort({"--timeout-index", "0", "scan"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto found = outputLines(r.out);
    ASSERT_EQ(found.size(), 2u) << r.out;
    EXPECT_EQ(found[0].substr(0, 2), "0 ");
    EXPECT_EQ(found[1].substr(0, 2), "1 ");

    sim_->withController(1, [](ControllerState& c) { c.memory().holdMode = 4; });
    r = runProgram(TAVIMO_CLI, withPort({"get", "HM", "--id", "1"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "4\n");

    sim_->withController(0, [](ControllerState& c) { c.offDelay = 3; });
    const std::string file = (folder_ / "LINE.TSD").string();
    r = runProgram(TAVIMO_CLI, withPort({"receive", "--out", file}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ID0 received\nID1 received\n");
    EXPECT_NE(readAll(file).find("OFF_DELAY=3\r\n"), std::string::npos);

    sim_->withController(0, [](ControllerState& c) { c.signal.frozen = 0.1234; });
    sim_->withController(1, [](ControllerState& c) { c.signal.frozen = 0.5678; });
    const std::string expected = measured(0) + "," + measured(1);
    const auto out = folder_ / "watch.out";
    StartedProgram watch(TAVIMO_CLI, withPort({"watch"}), out.string(), (folder_ / "watch.err").string());
    ASSERT_TRUE(waitUntil([&] { return outputLines(readAll(out)).size() >= 6; })) << readAll(folder_ / "watch.err");
    // While the program holds the line, ser2net has set the pty as asked (a
    // pty keeps no parity bit, so parity is not looked at).
    const auto stty = runProgram("/bin/stty", {"-a", "-F", sim_->portPath()});
    EXPECT_NE(stty.out.find("speed 115200 baud"), std::string::npos) << stty.out;
    EXPECT_NE(stty.out.find(" cstopb "), std::string::npos) << stty.out;
    watch.signal(SIGINT);
    EXPECT_EQ(watch.wait(20), 0) << readAll(folder_ / "watch.err"); // Ctrl-C ends watch normally

    const auto lines = outputLines(readAll(out));
    int live = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> f;
        std::string field;
        std::istringstream in(lines[i]);
        while (std::getline(in, field, ',')) f.push_back(field);
        ASSERT_EQ(f.size(), 5u) << lines[i];
        if (f[1].empty() && f[3].empty()) continue; // a tick before the first cycle ended
        EXPECT_EQ(f[1] + "," + f[3], expected) << lines[i];
        ++live;
    }
    EXPECT_GE(live, 3) << readAll(out);
}

} // namespace
