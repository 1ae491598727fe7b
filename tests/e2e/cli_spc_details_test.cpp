// tavimo-cli spc on small hand-made recordings whose answers are known
// exactly: a point on the centre line is on it (no side for rule 4) however
// the centre rounds; the baseline reported is the one used; a baseline
// without spread says that nothing is judged; a process that shifts after
// its baseline lists the first violations, counts every one per rule and
// chart, and with --violations all prints every one as it is found.
#include "../core/files/temp_folder.h"
#include "json_lines.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::files::testing::writeAll;
using tavimo::testkit::jsonLines;
using tavimo::testkit::runProgram;

// ID0's values as the recorder writes them, one record every 200 ms (UTC).
std::string recording(const std::vector<double>& values)
{
    std::string out = "time,ID0 value [mm],ID0 judgement\r\n";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const long ms = static_cast<long>(i) * 200;
        char line[96];
        std::snprintf(line, sizeof line, "2026-12-13T10:%02ld:%02ld.%03ld+00:00,%.4f,GO\r\n", ms / 60000,
                      ms / 1000 % 60, ms % 1000, values[i]);
        out += line;
    }
    return out;
}

std::vector<double> repeated(std::vector<double> head, double value, std::size_t times)
{
    head.insert(head.end(), times, value);
    return head;
}

class CliSpcDetails : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1); ::setenv("TZ", "UTC", 1); }
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string file = (folder_ / name).string();
        writeAll(file, bytes);
        return file;
    }
    TempFolder folder_;
};

// Points exactly on the centre line break no run of rule 4, although the
// computed centre is a rounding away from them (0.1 and 0.2 average to
// 0.15000000000000002 in binary); a point one step of the data beside it
// is on its side.
TEST_F(CliSpcDetails, APointOnTheCentreLineIsOnNoSide)
{
    struct Case {
        const char* what;
        std::vector<double> values;
        std::size_t baseline;
        std::size_t rule4; // violations of rule 4 on the I chart
    } cases[] = {
        {"centre 0.15 from 0.1 and 0.2", repeated({0.1, 0.2}, 0.15, 12), 2, 0},
        {"centre 0.15 from 0.1, 0.2 and 0.15", repeated({0.1, 0.2, 0.15}, 0.15, 12), 3, 0},
        {"centre 0.3 from 0.1, 0.7, 0.1", repeated({0.1, 0.7, 0.1}, 0.3, 12), 3, 0},
        {"one step below the centre", repeated({0.1, 0.2}, 0.1499, 12), 2, 12 - 7},
        {"one step above the centre", repeated({0.1, 0.7, 0.1}, 0.3001, 12), 3, 12 - 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = write("tie.csv", recording(c.values));
        const auto r = runProgram(TAVIMO_CLI, {"spc", file, "--json", "--baseline", std::to_string(c.baseline)});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto out = jsonLines(r.out);
        ASSERT_EQ(out.size(), 2u) << r.out;
        std::size_t rule4 = 0;
        for (const auto& v : out[1]["violations"]) rule4 += v["rule"] == 4 && v["chart"] == "I";
        EXPECT_EQ(rule4, c.rule4) << out[1].dump();
    }
}

// The baseline is the number of subgroups the limits come from, in the text,
// the JSON and the report; with no spread in it, nothing is judged and each
// says so.
TEST_F(CliSpcDetails, TheBaselineUsedAndOneWithoutSpreadAreTold)
{
    std::vector<double> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(0.2 + 0.001 * (i % 3));
    const std::string shortFile = write("short.csv", recording(twelve));
    const std::string flatFile = write("flat.csv", recording(repeated(std::vector<double>(30, 0.25), 0.4, 5)));
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> options;
        std::size_t baseline, asked;
        bool judged;
        const char* text;
        const char* report;
    } cases[] = {
        {"a recording shorter than the baseline", shortFile, {}, 12, 25, true, "baseline 12 (25 asked)",
         "first 12 subgroups (25 asked)"},
        {"a baseline of 1000 asked", shortFile, {"--baseline", "1000"}, 12, 1000, true, "baseline 12 (1000 asked)",
         "first 12 subgroups (1000 asked)"},
        {"as asked", shortFile, {"--baseline", "5"}, 5, 5, true, "baseline 5, rules", "first 5 subgroups<"},
        {"no spread", flatFile, {"--baseline", "30"}, 30, 30, false,
         "no point judged: the baseline has no spread", "no point is judged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string report = (folder_ / "r.html").string();
        std::vector<std::string> args{"spc", c.file, "--json", "--html", report};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto r = runProgram(TAVIMO_CLI, args);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto out = jsonLines(r.out);
        ASSERT_EQ(out.size(), 2u) << r.out;
        EXPECT_EQ(out[1]["baseline"], c.baseline);
        EXPECT_EQ(out[1]["baseline_asked"], c.asked);
        EXPECT_EQ(out[1]["judged"], c.judged);
        if (!c.judged) {
            EXPECT_EQ(out[1]["violations"].size(), 0u); // 0.4 after 30 of 0.25: not judged
        }
        args.erase(args.begin() + 2, args.begin() + 5); // the text, no report
        const auto text = runProgram(TAVIMO_CLI, args);
        ASSERT_EQ(text.status, 0) << text.err;
        EXPECT_NE(text.out.find(c.text), std::string::npos) << text.out;
        EXPECT_NE(readAll(report).find(c.report), std::string::npos);
    }
}

// 3000 points, the process 10 sigma higher after a baseline of 100: about
// 4 violations at each later point. The first 1000 are listed, every one
// counted per rule and chart; --violations all prints every one as found.
TEST_F(CliSpcDetails, ViolationsBeyondTheFirstThousandAreCountedOrStreamed)
{
    std::vector<double> values;
    for (int i = 0; i < 3000; ++i) values.push_back((i < 100 ? 0.3 : 0.32) + 0.002 * ((i * 7) % 5 - 2) / 2.0);
    const std::string file = write("shift.csv", recording(values));
    const auto first = runProgram(TAVIMO_CLI, {"spc", file, "--json", "--baseline", "100"});
    ASSERT_EQ(first.status, 0) << first.err;
    const auto out = jsonLines(first.out);
    ASSERT_EQ(out.size(), 2u);
    const auto& c = out[1];
    ASSERT_EQ(c["violations"].size(), 1000u);
    const std::uint64_t total = c["violation_count"];
    EXPECT_GT(total, 4u * 2800);
    EXPECT_EQ(c["violations_more"], true);
    std::uint64_t sum = 0;
    for (const auto& k : c["violation_counts"]) sum += k["count"].get<std::uint64_t>();
    EXPECT_EQ(sum, total);

    const auto all = runProgram(TAVIMO_CLI, {"spc", file, "--json", "--baseline", "100", "--violations", "all"});
    ASSERT_EQ(all.status, 0) << all.err;
    const auto lines = jsonLines(all.out);
    ASSERT_EQ(lines.size(), total + 2);
    for (std::size_t i = 0; i < 1000; ++i) {
        auto streamed = lines[i];
        EXPECT_EQ(streamed["id"], 0);
        streamed.erase("id");
        if (streamed != c["violations"][i]) {
            ADD_FAILURE() << i << ": " << streamed.dump() << " against " << c["violations"][i].dump();
            break;
        }
    }
    const auto& summary = lines[total + 1];
    EXPECT_EQ(summary["violation_count"], total);
    EXPECT_EQ(summary["violation_counts"], c["violation_counts"]);
    EXPECT_FALSE(summary.contains("violations"));

    // The text says that more exist.
    const auto text = runProgram(TAVIMO_CLI, {"spc", file, "--baseline", "100"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("violations " + std::to_string(total) + " (rule 1 I "), std::string::npos) << text.out.substr(0, 2000);
    EXPECT_NE(text.out.find(std::to_string(total - 1000) + " more not listed (--violations all lists every one)"),
              std::string::npos);
}

} // namespace
