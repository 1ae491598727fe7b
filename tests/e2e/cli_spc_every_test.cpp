// tavimo-cli spc --every on hand-made recordings whose subgroups are known:
// which records a period takes (its first n at or after its start), a
// period cut short giving none, a missed or unreadable tick spoiling its
// subgroup, a time going back opening no period; I-MR on one value per
// period; a day at 2 records a second in 144 subgroups of 5; bad periods
// refused with exit 2.
#include "../core/files/temp_folder.h"
#include "json_lines.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using tavimo::files::testing::TempFolder;
using tavimo::files::testing::writeAll;
using tavimo::testkit::jsonLines;
using tavimo::testkit::runProgram;

// One line of a recording: ID0's value at `ms` after midnight (UTC), or an
// alarm (no value); or a line that does not read.
struct Line {
    long ms = 0;
    std::optional<double> value;
    bool garbled = false;
};

std::string recording(const std::vector<Line>& lines)
{
    std::string out = "time,ID0 value [mm],ID0 judgement\r\n";
    for (const Line& l : lines) {
        if (l.garbled) {
            out += "this line was edited by hand\r\n";
            continue;
        }
        char line[96];
        const long s = l.ms / 1000;
        if (l.value)
            std::snprintf(line, sizeof line, "2026-12-13T%02ld:%02ld:%02ld.%03ld+00:00,%.4f,GO\r\n", s / 3600,
                          s / 60 % 60, s % 60, l.ms % 1000, *l.value);
        else
            std::snprintf(line, sizeof line, "2026-12-13T%02ld:%02ld:%02ld.%03ld+00:00,,ALARM\r\n", s / 3600,
                          s / 60 % 60, s % 60, l.ms % 1000);
        out += line;
    }
    return out;
}

// Values whose sum tells which of them were taken: 1 + 0.0001 * 2^k.
double v(int k) { return 1 + 0.0001 * std::ldexp(1.0, k); }

class CliSpcEvery : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1); }
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string file = (folder_ / name).string();
        writeAll(file, bytes);
        return file;
    }
    TempFolder folder_;
};

TEST_F(CliSpcEvery, EachPeriodGivesTheSubgroupOfItsFirstNRecords)
{
    // Periods of 10 s from 00:00:00, subgroups of 2.
    const std::string file = write("r.csv", recording({
                                                 {0, v(0)},        // 0..10 s: v0 v1
                                                 {1000, v(1)},
                                                 {2000, v(2)},     // skipped
                                                 {9900, v(3)},     // skipped
                                                 {10000, v(4)},    // 10..20 s: v4, and v5 whose time goes back
                                                 {9500, v(5)},
                                                 {11000, v(6)},    // skipped
                                                 {25000, v(7)},    // 20..30 s: v7 alone, no subgroup
                                                 {31000, v(8)},    // 30..40 s: v8 and an alarm, spoiled
                                                 {32000, {}},
                                                 {33000, v(9)},
                                                 {40000, v(10)},   // 40..50 s: v10 and a garbled line, spoiled
                                                 {0, {}, true},
                                                 {41000, v(11)},
                                                 {50000, v(12)},   // 50..60 s: v12 v13
                                                 {50200, v(13)},
                                                 {60000, v(14)},   // 60..70 s: v14 v15
                                                 {60000, v(15)},
                                                 {75000, v(16)},   // 70..80 s: cut short by the end
                                             }));
    const auto r = runProgram(TAVIMO_CLI, {"spc", file, "--every", "10s", "--subgroup", "2", "--baseline", "4", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = jsonLines(r.out);
    ASSERT_EQ(out.size(), 2u) << r.out;
    EXPECT_EQ(out[0]["every_ms"], 10000);
    EXPECT_EQ(out[0]["time_backwards"], 1);
    EXPECT_EQ(out[0]["skipped_lines"], 1);
    const auto& c = out[1];
    EXPECT_EQ(c["subgroups"], 4);
    EXPECT_EQ(c["skipped"], 2);
    EXPECT_EQ(c["count"], 8);
    const double mean = (v(0) + v(1) + v(4) + v(5) + v(12) + v(13) + v(14) + v(15)) / 8;
    const double rbar = ((v(1) - v(0)) + (v(5) - v(4)) + (v(13) - v(12)) + (v(15) - v(14))) / 4;
    EXPECT_NEAR(c["mean"].get<double>(), mean, 1e-12);
    EXPECT_NEAR(c["location"]["centre"].get<double>(), mean, 1e-12);
    EXPECT_NEAR(c["dispersion"]["centre"].get<double>(), rbar, 1e-12);

    // Without --every every record counts: 17 values, 8 subgroups of 2 less the spoiled.
    const auto all = runProgram(TAVIMO_CLI, {"spc", file, "--subgroup", "2", "--json"});
    ASSERT_EQ(all.status, 0) << all.err;
    const auto allOut = jsonLines(all.out);
    ASSERT_EQ(allOut.size(), 2u);
    EXPECT_TRUE(allOut[0]["every_ms"].is_null());
}

// One value per period (I-MR): the moving range is between the values of
// neighbouring periods.
TEST_F(CliSpcEvery, OneValuePerPeriodChartsIndividualsAndTheirMovingRanges)
{
    std::vector<Line> lines;
    for (int i = 0; i < 120; ++i) lines.push_back({i * 1000L, v(i % 12)}); // 1 record/s, v0..v11 repeating
    const std::string file = write("i.csv", recording(lines));
    const auto r = runProgram(TAVIMO_CLI, {"spc", file, "--every", "30s", "--baseline", "4", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = jsonLines(r.out);
    ASSERT_EQ(out.size(), 2u) << r.out;
    const auto& c = out[1];
    EXPECT_EQ(c["chart"], "I-MR");
    EXPECT_EQ(c["subgroups"], 4);
    // Records 0, 30, 60, 90: v0, v6, v0, v6.
    EXPECT_EQ(c["count"], 4);
    EXPECT_NEAR(c["location"]["centre"].get<double>(), (v(0) + v(6)) / 2, 1e-12);
    EXPECT_NEAR(c["dispersion"]["centre"].get<double>(), v(6) - v(0), 1e-12);
}

TEST_F(CliSpcEvery, ADayAtTwoRecordsASecondGives144SubgroupsOfFiveInTenMinutes)
{
    std::string bytes = "time,ID0 value [mm],ID0 judgement\r\n";
    for (long i = 0; i < 2L * 86400; ++i) {
        const long ms = i * 500, s = ms / 1000;
        char line[96];
        std::snprintf(line, sizeof line, "2026-12-13T%02ld:%02ld:%02ld.%03ld+00:00,%.4f,GO\r\n", s / 3600, s / 60 % 60,
                      s % 60, ms % 1000, 0.5 + 0.0001 * static_cast<double>(i % 7));
        bytes += line;
    }
    const std::string file = write("day.csv", bytes);
    const auto r = runProgram(TAVIMO_CLI, {"spc", file, "--every", "10m", "--subgroup", "5", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = jsonLines(r.out);
    ASSERT_EQ(out.size(), 2u) << r.out;
    EXPECT_EQ(out[0]["every_ms"], 600000);
    EXPECT_EQ(out[1]["subgroups"], 144);
    EXPECT_EQ(out[1]["count"], 720);
    // Each subgroup is records 1200 k .. 1200 k + 4.
    double sum = 0;
    for (long k = 0; k < 144; ++k)
        for (long i = 1200 * k; i < 1200 * k + 5; ++i) sum += 0.5 + 0.0001 * static_cast<double>(i % 7);
    EXPECT_NEAR(out[1]["mean"].get<double>(), sum / 720, 1e-12);
}

TEST_F(CliSpcEvery, BadPeriodsAreRefusedWithExitTwoAndAReason)
{
    const std::string file = write("r.csv", recording({{0, v(0)}, {1000, v(1)}}));
    struct Case {
        const char* every;
        const char* why;
    } cases[] = {
        {"0s", "--every: the period must be from 1s to 24h, not 0s"},
        {"2d", "--every: the period must be a whole number and s, m or h (30s, 10m, 1h), not \"2d\""},
        {"25h", "--every: the period must be from 1s to 24h, not 25h"},
        {"10", "not \"10\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.every);
        const auto r = runProgram(TAVIMO_CLI, {"spc", file, "--every", c.every});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
