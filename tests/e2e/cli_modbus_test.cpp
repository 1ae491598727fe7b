// tavimo-cli watch --modbus on loopback, read by a real Modbus client
// (pymodbus) while the simulator runs on a real pty: each register block
// read equals the --json line of the tick it names (value as float32,
// judgement, unit, time), writes, functions not served and addresses outside
// the map get their exceptions, the device identification names the program
// and its version, 8 clients are served at once and a 9th takes the place of
// the one idle longest, clients that are stuck do not stop the ticks, and
// one sending a frame byte by byte does not hold up the end.
#include "../core/files/temp_folder.h"
#include "json_lines.h"
#include "known_values.h"
#include "mqtt_broker.h"
#include "run_program.h"
#include "sim/simulator.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;
using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::testkit::runProgram;
using tavimo::testkit::StartedProgram;

constexpr const char* kPython = "/usr/bin/python3";

// Unix milliseconds of a --json time ("2026-12-13T22:00:00.123+09:00").
std::uint64_t unixMs(const std::string& iso)
{
    std::tm t{};
    int ms = 0, oh = 0, om = 0;
    char sign = '+';
    EXPECT_EQ(std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%d.%d%c%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
                          &t.tm_min, &t.tm_sec, &ms, &sign, &oh, &om),
              10)
        << iso;
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    const long offset = (sign == '-' ? -1 : 1) * (oh * 3600L + om * 60L);
    return static_cast<std::uint64_t>(::timegm(&t) - offset) * 1000 + static_cast<std::uint64_t>(ms);
}

std::uint64_t words(const json& r, int at, int count)
{
    std::uint64_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 16 | r.at(at + i).get<std::uint64_t>();
    return v;
}

int judgementCode(const std::string& j)
{
    const std::map<std::string, int> codes{{"-", 0}, {"LO", 1}, {"GO", 2}, {"HI", 3}, {"ALARM", 4}};
    return codes.at(j);
}

class CliModbus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        ASSERT_TRUE(sim_.start());
        tavimo::testkit::holdKnownValues(sim_);
        // ID0 moves (so that each tick has its own value), ID3 shows volts.
        sim_.withController(0, [](tavimo::sim::ControllerState& c) {
            c.signal.frozen.reset();
            c.signal.center = 0.35;
            c.signal.amplitude = 0.2;
            c.signal.periodSeconds = 3;
        });
        sim_.withController(3, [](tavimo::sim::ControllerState& c) { c.displayUnit = 1; });
    }

    // watch --json --modbus in the background, once its server listens and
    // its first tick is out.
    std::unique_ptr<StartedProgram> watch()
    {
        auto cli = std::make_unique<StartedProgram>(
            TAVIMO_CLI,
            std::vector<std::string>{"--port", sim_.portPath(), "watch", "--json", "--modbus",
                                     "127.0.0.1:" + std::to_string(port_)},
            path("out.txt"), path("err.txt"));
        const std::string said = "tavimo-cli: Modbus server on 127.0.0.1:" + std::to_string(port_) + "\n";
        EXPECT_TRUE(tavimo::testkit::waitUntil([&] {
            return readAll(path("err.txt")).find(said) != std::string::npos && !readAll(path("out.txt")).empty();
        }, 60)) << readAll(path("err.txt"));
        return cli;
    }

    // The client's output lines, each one JSON object.
    std::vector<json> client(const std::vector<std::string>& args) const
    {
        std::vector<std::string> a{TAVIMO_MODBUS_CLIENT};
        a.insert(a.end(), args.begin(), args.end());
        const auto r = runProgram(kPython, a);
        EXPECT_EQ(r.status, 0) << r.err;
        return tavimo::testkit::jsonLines(r.out);
    }

    // Ends watch with Ctrl-C: its --json lines by tick number, checked to be
    // every tick from 1 without a gap.
    std::map<std::uint64_t, json> stop(StartedProgram& cli) const
    {
        cli.signal(SIGINT);
        EXPECT_EQ(cli.wait(60), 0) << readAll(path("err.txt"));
        std::map<std::uint64_t, json> ticks;
        for (const json& line : tavimo::testkit::jsonLines(readAll(path("out.txt"))))
            ticks[line.at("tick").get<std::uint64_t>()] = line;
        EXPECT_FALSE(ticks.empty());
        if (!ticks.empty()) {
            EXPECT_EQ(ticks.rbegin()->first, ticks.size());
        }
        return ticks;
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    TempFolder folder_;
    tavimo::sim::Simulator sim_{tavimo::sim::SimulatorOptions{{0, 3}}};
    int port_ = tavimo::testkit::freeLoopbackPort();
};

// One controller's 16 registers against its reading in the --json line of
// the tick they name.
void expectReading(const json& r, const std::map<std::uint64_t, json>& ticks, int id)
{
    ASSERT_EQ(r.size(), 16u);
    const std::uint64_t number = words(r, 4, 2);
    ASSERT_TRUE(ticks.count(number)) << "tick " << number;
    const json& line = ticks.at(number);
    EXPECT_EQ(words(r, 6, 4), unixMs(line.at("time"))) << line.dump();
    json reading;
    for (const json& c : line.at("controllers"))
        if (c.at("id") == id) reading = c;
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(words(r, 0, 2)));
    const std::map<std::string, int> stateCodes{{"off", 0}, {"fresh", 1}, {"held", 2}, {"silent", 3}, {"lost", 4}};
    const std::string state = reading.is_null() ? "off" : reading.at("state").get<std::string>();
    EXPECT_EQ(r.at(3), stateCodes.at(state)) << line.dump();
    if (state == "fresh") {
        EXPECT_EQ(value, static_cast<float>(reading.at("value").get<double>())) << line.dump();
        EXPECT_EQ(r.at(2), judgementCode(reading.at("judgement"))) << line.dump();
    } else if (state == "held") {
        EXPECT_FALSE(std::isnan(value)) << line.dump(); // the newest reading stands
    } else {
        EXPECT_TRUE(std::isnan(value));
        EXPECT_EQ(r.at(2), 0);
    }
    EXPECT_EQ(r.at(10), !reading.is_null() && reading.at("unit") == "V" ? 1 : 0) << line.dump();
    // The reading's age, as the --json line gives it (65535 when it has
    // none yet; 0 for a controller not on the list).
    if (reading.is_null()) EXPECT_EQ(r.at(11), 0);
    else if (!reading.at("age_ms").is_number()) EXPECT_EQ(r.at(11), 65535);
    else EXPECT_EQ(r.at(11), std::min<int>(reading.at("age_ms").get<int>(), 65535)) << line.dump();
    for (int i = 12; i < 16; ++i) EXPECT_EQ(r.at(i), 0);
}

TEST_F(CliModbus, RegistersEqualTheJsonLineOfTheSameTick)
{
    auto cli = watch();
    const auto rounds = client({"read", std::to_string(port_), "20"});
    const auto ticks = stop(*cli);
    ASSERT_EQ(rounds.size(), 20u);
    std::set<float> values; // ID0 moves: the reads span several ticks
    for (const json& round : rounds) {
        SCOPED_TRACE(round.dump());
        expectReading(round.at("id0"), ticks, 0);
        expectReading(round.at("id3"), ticks, 3);
        expectReading(round.at("id1"), ticks, 1); // not connected
        const json& line = round.at("line");
        EXPECT_EQ(line.at(0), 1); // online
        EXPECT_TRUE(ticks.count(words(line, 1, 2)));
        values.insert(std::bit_cast<float>(static_cast<std::uint32_t>(words(round.at("id0"), 0, 2))));
    }
    EXPECT_GT(values.size(), 1u);
    // The known values themselves, once: GO in millimetres, HI in volts.
    const json& first = rounds.front();
    EXPECT_EQ(first.at("id0").at(10), 0);
    EXPECT_EQ(first.at("id3").at(2), 3);
    EXPECT_EQ(first.at("id3").at(10), 1);
    EXPECT_NE(readAll(path("err.txt")).find("Modbus: 80 requests answered, 1 client served"), std::string::npos)
        << readAll(path("err.txt"));
}

TEST_F(CliModbus, WritesAndAddressesOutsideTheMapGetTheirExceptions)
{
    auto cli = watch();
    EXPECT_EQ(client({"errors", std::to_string(port_)}),
              (std::vector<json>{
                  {{"06", 1}, {"16", 1}, {"200", 2}, {"120+16", 2}, {"07", 1}, {"08", 1}, {"after", 2}}}));
    stop(*cli);
}

TEST_F(CliModbus, TheDeviceIdentificationNamesTheProgramAndItsVersion)
{
    auto cli = watch();
    const std::string version = TAVIMO_VERSION_TEXT;
    EXPECT_EQ(client({"identity", std::to_string(port_)}),
              (std::vector<json>{{{"conformity", 0x81},
                                  {"basic", {{"0", "Tavimo"}, {"1", "Tavimo"}, {"2", version}}},
                                  {"object2", {{"2", version}}},
                                  {"object9", 2}}}));
    stop(*cli);
}

TEST_F(CliModbus, EightClientsAreServedAtOnceAndANinthTakesThePlaceOfTheOneIdleLongest)
{
    auto cli = watch();
    EXPECT_EQ(client({"clients", std::to_string(port_)}),
              (std::vector<json>{{{"first", std::vector<bool>(8, true)},
                                  {"ninth", true},
                                  {"first_closed", true},
                                  {"again", std::vector<bool>(7, true)}}}));
    stop(*cli);
    EXPECT_NE(readAll(path("err.txt")).find("1 client closed to make room (more than 8 at once)"), std::string::npos)
        << readAll(path("err.txt"));
}

TEST_F(CliModbus, SigtermWhileAClientSendsAFrameByteByByteEndsWatchWithItsSummaries)
{
    auto cli = watch();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // A write of 123 registers (259 bytes), one byte every 100 ms: whole
    // after 26 s, were it not dropped.
    std::vector<std::uint8_t> frame{0, 1, 0, 0, 0, 253, 1, 16, 0, 0, 0, 123, 246};
    frame.resize(259, 0x55);
    std::atomic<int> sent{0};
    std::atomic<bool> done{false};
    std::thread trickler([&] {
        for (std::size_t i = 0; i < frame.size() && !done; ++i) {
            if (::send(fd, &frame[i], 1, MSG_NOSIGNAL) != 1) return;
            ++sent;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    EXPECT_TRUE(tavimo::testkit::waitUntil([&] { return sent >= 2; }, 60));
    cli->signal(SIGTERM);
    const int status = cli->wait(60);
    done = true;
    trickler.join();
    ::close(fd);
    const std::string err = readAll(path("err.txt"));
    EXPECT_EQ(status, 0) << err;
    EXPECT_NE(err.find("Modbus: 0 requests answered, 1 client served"), std::string::npos) << err;
    EXPECT_EQ(err.find("ended by signal"), std::string::npos) << err;
}

TEST_F(CliModbus, StuckClientsDoNotStopTheTicks)
{
    auto cli = watch();
    // A silent client and one that asks without reading stay connected
    // while another sees the tick number grow by 10.
    const auto out = client({"stuck", std::to_string(port_)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_GE(out[0].at("to").get<int>(), out[0].at("from").get<int>() + 10) << out[0].dump();
    const auto ticks = stop(*cli);
    EXPECT_GE(ticks.size(), out[0].at("to").get<std::size_t>());
}

TEST_F(CliModbus, ABadAddressIsAUsageErrorAndAPortInUseAFailure)
{
    const int busy = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    ASSERT_EQ(::bind(busy, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(busy, 1), 0);
    ASSERT_EQ(::getsockname(busy, reinterpret_cast<sockaddr*>(&a), &size), 0);
    const int port = ntohs(a.sin_port);
    struct Case {
        std::string address;
        int status;
        std::string said;
    };
    const std::vector<Case> table{
        {"plant.example:1502", 2, "must be an IPv4 address"},
        {"70000", 2, "the port must be from 0 to 65535"},
        {"127.0.0.1:" + std::to_string(port), 1,
         "tavimo-cli: --modbus: port " + std::to_string(port) + " of 127.0.0.1 is already in use\n"},
    };
    for (const Case& k : table) {
        SCOPED_TRACE(k.address);
        const auto r = runProgram(TAVIMO_CLI, {"--port", sim_.portPath(), "watch", "--modbus", k.address});
        EXPECT_EQ(r.status, k.status);
        EXPECT_NE(r.err.find(k.said), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    ::close(busy);
}

} // namespace
