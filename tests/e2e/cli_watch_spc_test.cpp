// tavimo-cli watch --stats with the process-control options: each option
// out of place or out of range is a usage error before anything is opened,
// and without --subgroup the statistics table is what it always was; limits
// saved by spc judge the live values from the first one.
#include "../core/files/temp_folder.h"
#include "json_lines.h"
#include "known_values.h"
#include "run_program.h"
#include "sim/simulator.h"

#include <gtest/gtest.h>

namespace {

using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::files::testing::writeAll;
using tavimo::testkit::jsonLines;
using tavimo::testkit::outputLines;
using tavimo::testkit::runProgram;

// Each test gets a fresh temporary folder as XDG_CONFIG_HOME and a started simulator whose options
// list 0 and 3, the two IDs that holdKnownValues sets to known values.
class CliWatchSpc : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        // An ASSERT in SetUp ends the test here, so no case runs against a simulator that did not
        // start.
        ASSERT_TRUE(sim_.start());
        tavimo::testkit::holdKnownValues(sim_);
    }

    TempFolder folder_;
    tavimo::sim::Simulator sim_{tavimo::sim::SimulatorOptions{{0, 3}}};
};

TEST_F(CliWatchSpc, OptionsOutOfPlaceOrRangeAreUsageErrors)
{
    // `args` are appended after "watch --count 3"; `says` is only a fragment that stderr must
    // contain, so the wording around it may change.
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--subgroup", "5"}, "--subgroup requires --stats"},
        {{"--stats", "--subgroup", "0"}, "--subgroup"},
        {{"--stats", "--subgroup", "26"}, "--subgroup"},
        {{"--stats", "--rules", "we"}, "--rules requires --subgroup"},
        {{"--stats", "--subgroup", "5", "--rules", "all"}, "--rules"},
        {{"--stats", "--subgroup", "5", "--baseline", "1"}, "--baseline"},
        {{"--stats", "--baseline", "30"}, "--baseline requires --subgroup"},
        {{"--stats", "--subgroup", "5", "--usl", "0.5", "--target", "0.3"}, "--target requires --lsl"},
        {{"--stats", "--limits", "l.json"}, "--limits requires --subgroup"},
        {{"--stats", "--subgroup", "1", "--limits", (folder_ / "none.json").string()}, "none.json: cannot be read"},
        {{"--stats", "--subgroup", "1", "--limits", "l.json", "--baseline", "5"}, "--baseline excludes --limits"},
        {{"--lsl", "0.1", "--usl", "0.5"}, "requires --stats"},
        {{"--stats", "--subgroup", "5", "--target", "0.3"}, "--target requires --lsl"},
        {{"--stats", "--subgroup", "5", "--lsl", "0.5", "--usl", "0.2"}, "--lsl must be below --usl, not 0.5 and 0.2"},
        {{"--stats", "--subgroup", "5", "--lsl", "0.5", "--usl", "0.5"}, "--lsl must be below --usl, not 0.5 and 0.5"},
    };
    // Cases that name "l.json", a file never written, still get the option error they expect
    // rather than a read error, so the option rules are checked before the limits file is opened.
    for (const auto& c : cases) {
        // The port and count are always valid, so each case's own options are the only reason for
        // a refusal.
        std::vector<std::string> args{"--port", sim_.portPath(), "watch", "--count", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.says);
        const auto r = runProgram(TAVIMO_CLI, args);
        // Status 2 marks a usage error, and stdout must stay empty: not even the header line is
        // printed.
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Nothing went online: the controllers were never asked anything.
    EXPECT_EQ(sim_.requestCount(), 0u);
}

TEST_F(CliWatchSpc, WithoutSubgroupsTheStatisticsTableIsAsBefore)
{
    // Without --subgroup no chart is drawn; ten ticks give ten values per controller.
    const auto r = runProgram(TAVIMO_CLI, {"--port", sim_.portPath(), "watch", "--count", "10", "--stats"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = outputLines(r.out);
    ASSERT_EQ(lines.size(), 14u) << r.out; // the header, ten ticks, the table
    const std::string table = lines[11] + "\n" + lines[12] + "\n" + lines[13] + "\n";
    // The simulator holds each value constant, so the mean equals min and max and both deviations
    // are 0. The HI/GO/LO counts follow the limits 0.2 .. 0.5: 0.3456 gives ten GO, and 0.6543
    // gives ten HI.
    EXPECT_EQ(table,
              "ID   unit    count       mean     stddev   s within        min        max      Cp     Cpk      Pp     Ppk"
              "      HI      GO      LO\n"
              "0    mm         10   0.345600   0.000000   0.000000     0.3456     0.3456       -       -       -       -"
              "       0      10       0\n"
              "3    mm         10   0.654300   0.000000   0.000000     0.6543     0.6543       -       -       -       -"
              "      10       0       0\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(CliWatchSpc, SavedLimitsJudgeTheLiveValuesFromTheFirst)
{
    // Limits of ID0 from a hand-made recording about 0.30: the held 0.3456
    // lies far above them.
    std::string rec = "time,ID0 value [mm],ID0 judgement\r\n";
    // Ten rows alternate 0.2990 (even i) and 0.3010 (odd i), which gives a mean of 0.3000. With i
    // below 10, "0" + i always forms a two-digit second.
    for (int i = 0; i < 10; ++i)
        rec += "2026-12-13T10:00:0" + std::to_string(i) + ".000+00:00," + (i % 2 ? "0.3010" : "0.2990") + ",GO\r\n";
    const std::string file = (folder_ / "rec.csv").string(), limits = (folder_ / "limits.json").string();
    writeAll(file, rec);
    // The spc subcommand takes the ten recorded values as its baseline and writes their limits to
    // the JSON file; no port is used.
    const auto saved = runProgram(TAVIMO_CLI, {"spc", file, "--baseline", "10", "--save-limits", limits});
    ASSERT_EQ(saved.status, 0) << saved.err;
    // The recording has only ID0's column, so exactly one controller entry is saved.
    const auto lines = nlohmann::json::parse(readAll(limits))["controllers"];
    ASSERT_EQ(lines.size(), 1u);

    // Wrong subgroup size: refused before going online.
    const auto other = runProgram(TAVIMO_CLI, {"--port", sim_.portPath(), "watch", "--count", "3", "--stats",
                                               "--subgroup", "2", "--limits", limits});
    EXPECT_EQ(other.status, 2);
    EXPECT_NE(other.err.find("are for subgroups of 1 (I-MR), not 2 as asked"), std::string::npos) << other.err;
    EXPECT_EQ(sim_.requestCount(), 0u);

    const auto r = runProgram(TAVIMO_CLI, {"--port", sim_.portPath(), "watch", "--count", "6", "--stats", "--subgroup",
                                           "1", "--limits", limits, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<nlohmann::json> spc;
    // Only the records carrying "chart" are the per-controller SPC summaries; the tick records are
    // skipped. One summary is expected for each of ID0 and ID3.
    for (const auto& j : jsonLines(r.out))
        if (j.contains("chart")) spc.push_back(j);
    ASSERT_EQ(spc.size(), 2u) << r.out;
    const auto& id0 = spc[0];
    SCOPED_TRACE(id0.dump());
    EXPECT_EQ(id0["id"], 0);
    EXPECT_EQ(id0["limits_from"], "file");
    // Location and dispersion equal the saved ones, so the file's limits are used as they stand,
    // not recomputed from live values.
    EXPECT_EQ(id0["location"], lines[0]["location"]);
    EXPECT_EQ(id0["dispersion"], lines[0]["dispersion"]);
    EXPECT_EQ(id0["in_control"], false);
    ASSERT_FALSE(id0["violations"].empty());
    EXPECT_EQ(id0["violations"][0]["rule"], 1);
    // Rule 1 fires at index 0 because the limits already exist before the first live value. A
    // count of 6 means every one of the six held values breaks it.
    EXPECT_EQ(id0["violations"][0]["index"], 0) << "judged from the first point";
    EXPECT_EQ(id0["violation_counts"][0]["count"], 6);
    // ID3 has no saved limits: it freezes its own (six equal values).
    EXPECT_EQ(spc[1]["id"], 3);
    EXPECT_EQ(spc[1]["limits_from"], "baseline");
}

} // namespace
