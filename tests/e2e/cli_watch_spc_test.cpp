// tavimo-cli watch --stats with the process-control options: each option
// out of place or out of range is a usage error before anything is opened,
// and without --subgroup the statistics table is what it always was.
#include "../core/files/temp_folder.h"
#include "known_values.h"
#include "run_program.h"
#include "sim/simulator.h"

#include <gtest/gtest.h>

namespace {

using tavimo::files::testing::TempFolder;
using tavimo::testkit::outputLines;
using tavimo::testkit::runProgram;

class CliWatchSpc : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        ASSERT_TRUE(sim_.start());
        tavimo::testkit::holdKnownValues(sim_);
    }

    TempFolder folder_;
    tavimo::sim::Simulator sim_{tavimo::sim::SimulatorOptions{{0, 3}}};
};

TEST_F(CliWatchSpc, OptionsOutOfPlaceOrRangeAreUsageErrors)
{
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
        {{"--stats", "--subgroup", "5", "--lsl", "0.1"}, "--lsl requires --usl"},
        {{"--stats", "--subgroup", "5", "--usl", "0.1"}, "--usl requires --lsl"},
        {{"--lsl", "0.1", "--usl", "0.5"}, "requires --stats"},
        {{"--stats", "--subgroup", "5", "--target", "0.3"}, "--target requires --lsl"},
        {{"--stats", "--subgroup", "5", "--lsl", "0.5", "--usl", "0.2"}, "--lsl must be below --usl, not 0.5 and 0.2"},
        {{"--stats", "--subgroup", "5", "--lsl", "0.5", "--usl", "0.5"}, "--lsl must be below --usl, not 0.5 and 0.5"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--port", sim_.portPath(), "watch", "--count", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.says);
        const auto r = runProgram(TAVIMO_CLI, args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Nothing went online: the controllers were never asked anything.
    EXPECT_EQ(sim_.requestCount(), 0u);
}

TEST_F(CliWatchSpc, WithoutSubgroupsTheStatisticsTableIsAsBefore)
{
    const auto r = runProgram(TAVIMO_CLI, {"--port", sim_.portPath(), "watch", "--count", "10", "--stats"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = outputLines(r.out);
    ASSERT_EQ(lines.size(), 14u) << r.out; // the header, ten ticks, the table
    const std::string table = lines[11] + "\n" + lines[12] + "\n" + lines[13] + "\n";
    EXPECT_EQ(table,
              "ID   unit    count       mean     stddev   s within        min        max      Cp     Cpk      Pp     Ppk"
              "      HI      GO      LO\n"
              "0    mm         10   0.345600   0.000000   0.000000     0.3456     0.3456       -       -       -       -"
              "       0      10       0\n"
              "3    mm         10   0.654300   0.000000   0.000000     0.6543     0.6543       -       -       -       -"
              "      10       0       0\n");
    EXPECT_EQ(r.err, "");
}

} // namespace
