// Network names on tavimo-cli's command line, by the one HOST:PORT rule:
// a malformed `--port tcp://...` or `watch --publish mqtt://...` is a usage
// error (exit 2, nothing sent) that says what is wrong; a well-formed one is
// used, an IPv6 address in brackets included.
#include "../core/files/temp_folder.h"
#include "../core/link/loopback_port.h"
#include "mqtt_broker.h"
#include "run_program.h"
#include "sim/simulator.h"

#include <gtest/gtest.h>

namespace {

using tavimo::files::testing::TempFolder;
using tavimo::testkit::runProgram;

// Each case runs the program and expects exit 2, the given text in stderr and nothing on stdout,
// so no output or request was produced.
TEST(CliAddress, MalformedNetworkNamesAreUsageErrorsThatSayWhy)
{
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--port", "tcp://::1:4001", "scan"},
         "tcp://::1:4001: \"::1:4001\" is ambiguous: write an IPv6 address in brackets, as in [::1]:4001"},
        {{"--port", "tcp://fe80::1", "scan"},
         "\"fe80::1\" is ambiguous: write an IPv6 address in brackets, as in [::1]:4001"},
        {{"--port", "tcp://plc", "scan"}, "tcp://plc: no port: expected HOST:PORT"},
        {{"--port", "tcp://plc:0", "scan"}, "tcp://plc:0: the port must be a number from 1 to 65535, not \"0\""},
        {{"--port", "tcp://[::1]4001", "scan"}, "expected :PORT after the ], not \"4001\""},
        {{"--demo", "watch", "--publish", "mqtt://127.0.0.1:/p"}, "no port after the colon (a number from 1 to 65535)"},
        {{"--demo", "watch", "--publish", "mqtt://::1:1883/p"}, "\"::1:1883\" is ambiguous"},
        {{"--demo", "watch", "--publish", "mqtt://127.0.0.1/$SYS/x"}, "topics starting with $ belong to the broker"},
        {{"--demo", "watch", "--publish", "mqtt://127.0.0.1/line\xff"}, "the topic prefix is not UTF-8 text"},
        {{"--demo", "watch", "--publish", "mqtt://127.0.0.1"}, "no topic prefix after the host"},
        {{"--demo", "watch", "--stats", "--stats-last", "0"}, "--stats-last: Value 0 not in range 1 to 10000000"},
        {{"--demo", "watch", "--stats", "--stats-last", "10000001"}, "--stats-last: Value 10000001 not in range 1 to 10000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args.back());
        const auto r = runProgram(TAVIMO_CLI, c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(CliAddress, AnIpv6AddressInBracketsIsUsed)
{
    // A refused connection names the address it tried, with its brackets.
    const int closed = tavimo::testkit::closedLoopbackPort();
    const auto r = runProgram(TAVIMO_CLI, {"--port", "tcp://[::1]:" + std::to_string(closed), "scan"});
    // Exit 1 rather than 2: the bracketed address passed the usage checks and only the connection
    // failed.
    EXPECT_EQ(r.status, 1) << r.err;
    // The error quotes the address with its brackets, followed by a closing parenthesis.
    EXPECT_NE(r.err.find("[::1]:" + std::to_string(closed) + ")"), std::string::npos) << r.err;

    // A broker on [::1] receives what watch publishes.
    TempFolder folder;
    tavimo::testkit::MqttBroker broker(folder.path(), tavimo::testkit::freeLoopbackPort(), true);
    ASSERT_TRUE(broker.start());
    // A simulator with controller 0 gives watch something to read and publish.
    tavimo::sim::Simulator sim{tavimo::sim::SimulatorOptions{{0}}};
    ASSERT_TRUE(sim.start());
    ::setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
    // A bracketed IPv6 host with the broker's port and "/plant" as the topic prefix.
    const std::string url = "mqtt://[::1]:" + std::to_string(broker.port()) + "/plant";
    // XDG_CONFIG_HOME, set above, points at the temporary folder, so the program's configuration
    // lives in it.
    const auto w = runProgram(TAVIMO_CLI, {"--port", sim.portPath(), "watch", "--count", "3", "--publish", url});
    EXPECT_EQ(w.status, 0) << w.err;
    EXPECT_NE(w.err.find("MQTT: connected to [::1]:" + std::to_string(broker.port())), std::string::npos) << w.err;
    // The leading space keeps counts such as "10 messages published" from matching, so only a
    // count of exactly zero fails.
    EXPECT_EQ(w.err.find(" 0 messages published"), std::string::npos) << w.err;
}

} // namespace
