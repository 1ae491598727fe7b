// The same reading through every output of watch on a paced line of four
// controllers at 19200 baud, where a polling cycle is longer than a tick:
// every --json reading has a state and an age, an answering controller is
// never silent, the recording holds exactly the fresh readings of the
// --json lines (a held one is two empty cells, never "-"), and a PLC
// polling the Modbus registers every 100 ms never reads NaN or "silent" for
// an answering controller.
#include "../core/files/temp_folder.h"
#include "json_lines.h"
#include "mqtt_broker.h"
#include "run_program.h"
#include "sim/simulator.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <csignal>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::testkit::runProgram;
using tavimo::testkit::StartedProgram;

std::vector<std::string> cells(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream s(line);
    std::string cell;
    while (std::getline(s, cell, ',')) out.push_back(cell);
    if (!line.empty() && line.back() == ',') out.emplace_back();
    return out;
}

TEST(CliLiveStates, EveryOutputTellsTheSameTruthOnASlowLine)
{
    TempFolder folder;
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    tavimo::sim::SimulatorOptions o;
    o.ids = {0, 1, 2, 3};
    o.pace = true;
    tavimo::sim::Simulator sim(o);
    ASSERT_TRUE(sim.start());
    const int port = tavimo::testkit::freeLoopbackPort();
    const std::string out = (folder / "out.txt").string(), err = (folder / "err.txt").string();
    const std::string rec = (folder / "rec.csv").string();
    StartedProgram cli(TAVIMO_CLI,
                       {"--port", sim.portPath(), "watch", "--json", "--out", rec, "--modbus",
                        "127.0.0.1:" + std::to_string(port)},
                       out, err);
    ASSERT_TRUE(tavimo::testkit::waitUntil([&] { return !readAll(out).empty(); }, 60)) << readAll(err);
    const auto plc = runProgram("/usr/bin/python3", {TAVIMO_MODBUS_CLIENT, "plc", std::to_string(port), "50"});
    ASSERT_EQ(plc.status, 0) << plc.err;
    cli.signal(SIGINT);
    ASSERT_EQ(cli.wait(60), 0) << readAll(err);

    // The PLC: every answering controller has its newest value, fresh or held.
    const auto rounds = tavimo::testkit::jsonLines(plc.out);
    ASSERT_EQ(rounds.size(), 50u);
    for (const json& round : rounds)
        for (int id = 0; id < 4; ++id) {
            const json& r = round.at("registers");
            const int b = 16 * id;
            const auto state = r.at(b + 3).get<int>();
            EXPECT_TRUE(state == 1 || state == 2) << "ID" << id << " state " << state;
            const auto bits = static_cast<std::uint32_t>(r.at(b).get<std::uint32_t>() << 16 | r.at(b + 1).get<std::uint32_t>());
            EXPECT_FALSE(std::isnan(std::bit_cast<float>(bits))) << "ID" << id;
            EXPECT_LT(r.at(b + 11).get<int>(), 2000) << "ID" << id; // its age in ms
        }

    // The stream and the recording: tick by tick the same fresh readings.
    const auto lines = tavimo::testkit::jsonLines(readAll(out));
    std::vector<std::string> recorded;
    {
        std::istringstream s(readAll(rec));
        std::string line;
        while (std::getline(s, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            recorded.push_back(line);
        }
    }
    ASSERT_GT(lines.size(), 25u);
    ASSERT_EQ(recorded.size(), lines.size() + 1) << "a header, then one line per tick";
    std::map<std::string, int> states;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const auto row = cells(recorded[i + 1]);
        ASSERT_EQ(row.size(), 9u) << recorded[i + 1];
        const json& controllers = lines[i].at("controllers");
        ASSERT_EQ(controllers.size(), 4u);
        for (std::size_t k = 0; k < 4; ++k) {
            const json& c = controllers[k];
            const std::string state = c.at("state");
            ++states[state];
            ASSERT_TRUE(state == "fresh" || state == "held") << c;
            EXPECT_TRUE(c.at("age_ms").is_number_integer()) << c;
            if (state == "fresh") {
                char text[32];
                std::snprintf(text, sizeof text, "%.4f", c.at("value").get<double>());
                EXPECT_EQ(row[1 + 2 * k], text) << recorded[i + 1];
                EXPECT_EQ(row[2 + 2 * k], c.at("judgement").get<std::string>()) << recorded[i + 1];
            } else {
                EXPECT_TRUE(c.at("value").is_null()) << c;
                EXPECT_EQ(row[1 + 2 * k], "") << recorded[i + 1];
                EXPECT_EQ(row[2 + 2 * k], "") << recorded[i + 1];
            }
        }
    }
    EXPECT_GT(states["fresh"], 0);
    EXPECT_GT(states["held"], 0) << "the cycle was never longer than a tick: the line was not paced";
}

} // namespace
