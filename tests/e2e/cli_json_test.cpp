// tavimo-cli --json: every line of every command's output parses as a JSON
// object whose values are what the simulated controllers hold.
#include "../core/files/temp_folder.h"
#include "json_lines.h"
#include "run_program.h"
#include "sim/simulator.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using tavimo::files::testing::TempFolder;
using tavimo::testkit::jsonLines;
using tavimo::testkit::runProgram;

// Controller 2 gets its own head, code, version, signal, limits and calculation partner.
// Controller 5 gets only a signal and limits, so scan shows the simulator's defaults for it.
class CliJson : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        ASSERT_TRUE(sim_.start());
        sim_.withController(2, [](tavimo::sim::ControllerState& c) {
            // changeHead(3) is reported by scan as head type "HT-04".
            c.changeHead(3);
            c.controllerCode = 107;
            c.version = "2.37";
            // A frozen signal makes every watch reading equal, so the statistics are exact.
            c.signal.frozen = 0.3456;
            c.memory().upperLimit = 0.5;
            c.memory().lowerLimit = 0.2;
            c.memory().hysteresis = 0.0042;
            // calcMode 1 with partner 5 is reported by calc get as "A+B" with partner 5.
            c.calcMode = 1;
            c.calcPartner = 5;
        });
        sim_.withController(5, [](tavimo::sim::ControllerState& c) {
            c.signal.frozen = 0.1234;
            c.memory().upperLimit = 0.9;
            c.memory().lowerLimit = 0.6;
        });
    }

    // Unlike the other fixture's cli, this one does not check that the output is ASCII.
    std::vector<json> cli(std::vector<std::string> args, int status = 0)
    {
        args.insert(args.begin(), {"--port", sim_.portPath()});
        const auto r = runProgram(TAVIMO_CLI, args);
        EXPECT_EQ(r.status, status) << r.err;
        return jsonLines(r.out);
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    TempFolder folder_;
    tavimo::sim::Simulator sim_{tavimo::sim::SimulatorOptions{{2, 5}}};
};

TEST_F(CliJson, ScanGetAndCalculation)
{
    EXPECT_EQ(cli({"scan", "--json"}),
              (std::vector<json>{{{"id", 2}, {"head_type", "HT-04"}, {"controller_code", 107}, {"version", "2.37"}},
                                 {{"id", 5}, {"head_type", "HT-01"}, {"controller_code", 100}, {"version", "2.01"}}}));
    EXPECT_EQ(cli({"get", "WT", "--id", "2", "--json"}),
              (std::vector<json>{{{"command", "WT"}, {"id", 2}, {"values", {0.5, 0.2, 0.0042}}}}));
    // --repeat 2 gives one JSON line per read.
    EXPECT_EQ(cli({"get", "MD", "--id", "5", "--json", "--repeat", "2"}).size(), 2u);
    // GD with selector 1 answers a string value.
    EXPECT_EQ(cli({"get", "GD", "--id", "2", "--selector", "1", "--json"}).at(0).at("values").at(0).is_string(), true);
    EXPECT_EQ(cli({"calc", "get", "--json"}),
              (std::vector<json>{{{"id", 2}, {"mode", "A+B"}, {"partner", 5}}, {{"id", 5}, {"mode", "NONE"}, {"partner", 0}}}));
}

TEST_F(CliJson, ReceiveAndSendSayWhatBecameOfEachController)
{
    // Controller 2 has another head than the initial settings: skipped.
    EXPECT_EQ(cli({"receive", "--out", path("all.TSD"), "--json"}, 1),
              (std::vector<json>{{{"id", 2}, {"outcome", "skipped"}}, {{"id", 5}, {"outcome", "received"}}}));
    const std::string file = path("s.TSD");
    // Limited to controller 5, receive has nothing to skip and exits with 0.
    EXPECT_EQ(cli({"receive", "--out", file, "--json", "--ids", "5"}),
              (std::vector<json>{{{"id", 5}, {"outcome", "received"}}}));
    // Sending the file just received back to the same controller reports "sent".
    EXPECT_EQ(cli({"send", file, "--json", "--ids", "5"}), (std::vector<json>{{{"id", 5}, {"outcome", "sent"}}}));
}

TEST_F(CliJson, WatchLinesAndStatistics)
{
    const auto out = cli({"watch", "--count", "10", "--json", "--stats"});
    // Ten tick lines come before the two statistics objects, one for each of controllers 2 and 5.
    ASSERT_EQ(out.size(), 12u); // ten ticks, then one statistics object per controller
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const json& t = out[i];
        EXPECT_TRUE(t.at("time").is_string());
        EXPECT_TRUE(t.at("elapsed_s").is_number());
        EXPECT_EQ(t.at("tick"), i + 1); // every line one tick, counted from 1
        // A copy, so erasing age_ms below does not change out.
        json controllers = t.at("controllers");
        for (json& c : controllers) {
            // How old the reading was at the tick: a fresh one, read within it.
            ASSERT_TRUE(c.at("age_ms").is_number_integer()) << c;
            EXPECT_GE(c.at("age_ms").get<int>(), 0);
            EXPECT_LT(c.at("age_ms").get<int>(), 2000);
            // age_ms varies from run to run, so it is removed and the remaining fields are
            // compared exactly.
            c.erase("age_ms");
        }
        // 0.3456 lies between 0.2 and 0.5 and is judged GO; 0.1234 is below 0.6 and is judged LO.
        EXPECT_EQ(controllers,
                  (json{{{"id", 2}, {"state", "fresh"}, {"value", 0.3456}, {"unit", "mm"}, {"judgement", "GO"}},
                        {{"id", 5}, {"state", "fresh"}, {"value", 0.1234}, {"unit", "mm"}, {"judgement", "LO"}}}));
    }
    const json& s2 = out[10];
    EXPECT_EQ(s2.at("id"), 2);
    EXPECT_EQ(s2.at("count"), 10);
    EXPECT_DOUBLE_EQ(s2.at("mean").get<double>(), 0.3456);
    EXPECT_DOUBLE_EQ(s2.at("min").get<double>(), 0.3456);
    EXPECT_DOUBLE_EQ(s2.at("max").get<double>(), 0.3456);
    // Compared near 0 rather than equal, so a rounding residue from the computation still passes.
    EXPECT_NEAR(s2.at("stddev").get<double>(), 0, 1e-12);
    EXPECT_EQ(s2.at("upper_limit"), 0.5);
    EXPECT_EQ(s2.at("lower_limit"), 0.2);
    EXPECT_TRUE(s2.at("cp").is_null()); // no spread: no capability
    // All ten readings were GO.
    EXPECT_EQ(s2.at("go"), 10);
    EXPECT_EQ(s2.at("hi"), 0);
    const json& s5 = out[11];
    EXPECT_EQ(s5.at("id"), 5);
    EXPECT_EQ(s5.at("lo"), 10);
    EXPECT_EQ(s5.at("upper_limit"), 0.9);
}

// A slow drift: consecutive readings differ little (within sigma), the whole
// run spreads wide (overall sigma), so Cp and Pp part.
TEST_F(CliJson, WatchStatisticsTellWithinFromOverallCapability)
{
    sim_.withController(5, [](tavimo::sim::ControllerState& c) {
        // Clearing the frozen value lets the sine drive the readings.
        c.signal.frozen.reset();
        c.signal.center = 0.75;
        c.signal.amplitude = 0.1;
        c.signal.periodSeconds = 600;
        c.signal.phase = 0; // the steepest part of the sine
    });
    const auto out = cli({"watch", "--count", "30", "--json", "--stats"});
    ASSERT_FALSE(out.empty());
    // The last statistics object is controller 5's, since statistics follow ID order.
    const json& s5 = out.back();
    EXPECT_EQ(s5.at("id"), 5);
    for (const char* key : {"cp", "cpk", "pp", "ppk", "sigma_within", "sigma_overall", "gaps"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(s5.contains(key));
        EXPECT_TRUE(s5.at(key).is_number());
    }
    // The overall sigma is the plain standard deviation of the run.
    EXPECT_EQ(s5.at("sigma_overall"), s5.at("stddev"));
    // Cp / Pp = sigma_overall / sigma_within, and the drift makes it large.
    const double cp = s5.at("cp").get<double>(), pp = s5.at("pp").get<double>();
    // Cp and Pp share the limits, so their ratio is sigma_overall over sigma_within. The tolerance
    // is relative, 1e-9 of that ratio.
    EXPECT_NEAR(cp / pp, s5.at("sigma_overall").get<double>() / s5.at("sigma_within").get<double>(), 1e-9 * cp / pp);
    // Cp above twice Pp means the overall spread is more than twice the spread between consecutive
    // readings.
    EXPECT_GT(cp, 2 * pp);
}

TEST_F(CliJson, BufferRunSummary)
{
    // A line of one controller with an external trigger, as buffering needs.
    tavimo::sim::Simulator line(tavimo::sim::SimulatorOptions{{1}});
    ASSERT_TRUE(line.start());
    line.withController(1, [](tavimo::sim::ControllerState& c) { c.memory().triggerMode = 2; });
    const std::string csv = path("b.CSV");
    const auto r = runProgram(TAVIMO_CLI, {"--port", line.portPath(), "buffer", "run", "--id", "1", "--points", "500",
                                           "--rate", "10", "--trigger-point", "1", "--out", csv, "--language", "en",
                                           "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The summary repeats the points, rate and output file given on the command line.
    EXPECT_EQ(jsonLines(r.out),
              (std::vector<json>{{{"points", 500}, {"rate", 10}, {"interval_ms", 0.25}, {"file", csv}}}));
}

} // namespace
