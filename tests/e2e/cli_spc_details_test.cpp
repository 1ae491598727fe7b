// tavimo-cli spc on small hand-made recordings whose answers are known
// exactly: a point on the centre line is on it (no side for rule 4) however
// the centre rounds; the baseline reported is the one used; a baseline
// without spread says that nothing is judged; a process that shifts after
// its baseline lists the first violations, counts every one per rule and
// chart, and with --violations all prints every one as it is found; the
// capability figures of a known data set (worked by hand) against an upper
// limit alone, normal and skewed; a baseline with an outlier, in control or
// not, and freezing again without it.
#include "../core/files/temp_folder.h"
#include "../core/spc/capability_data.h"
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


// The figures of the two data sets, computed once by hand from the formulas.
const auto& kNormal = tavimo::spc::testing::kNormalValues;
const auto& kSkewed = tavimo::spc::testing::kSkewedValues;

void expectClose(const nlohmann::json& j, const char* key, double want)
{
    ASSERT_TRUE(j.contains(key) && j[key].is_number()) << key << ": " << j.dump();
    EXPECT_NEAR(j[key].get<double>(), want, 1e-9 * std::max(1.0, std::fabs(want))) << key;
}

TEST_F(CliSpcDetails, AnUpperLimitAloneGivesCpuPpuTheirBoundsPpmAndNormality)
{
    const std::string file = write("normal.csv", recording(kNormal));
    const auto r = runProgram(TAVIMO_CLI, {"spc", file, "--json", "--usl", "0.31"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = jsonLines(r.out);
    ASSERT_EQ(out.size(), 2u) << r.out;
    const auto& j = out[1];
    SCOPED_TRACE(j.dump());
    EXPECT_TRUE(j["lsl"].is_null());
    EXPECT_TRUE(j["cp"].is_null());
    EXPECT_TRUE(j["pp"].is_null());
    EXPECT_TRUE(j["cpm"].is_null());
    expectClose(j, "cpk", 0.8225791446021247); // Cpu = (0.31 - mean) / 3 sigma within
    expectClose(j, "ppk", 0.6901197306850076); // Ppu
    ASSERT_EQ(j["cpk_ci95"].size(), 2u);
    EXPECT_NEAR(j["cpk_ci95"][0].get<double>(), 0.5795877592153327, 1e-9);
    EXPECT_NEAR(j["cpk_ci95"][1].get<double>(), 1.0655705299889167, 1e-9);
    EXPECT_NEAR(j["ppk_ci95"][0].get<double>(), 0.47617270417373214, 1e-9);
    EXPECT_NEAR(j["ppk_ci95"][1].get<double>(), 0.9040667571962832, 1e-9);
    EXPECT_NEAR(j["ppm_expected"].get<double>(), 19209.360160184042, 1e-6);
    EXPECT_NEAR(j["ppm_expected_within"].get<double>(), 6798.500699069509, 1e-6);
    EXPECT_NEAR(j["ppm_observed"].get<double>(), 2e6 / 30, 1e-6);
    expectClose(j, "ad", 0.3701788065675231);
    expectClose(j, "ad_p", 0.40272417285631834);
    EXPECT_EQ(j["indices"], "normal");
    EXPECT_TRUE(j["percentile"].is_null());

    const auto text = runProgram(TAVIMO_CLI, {"spc", file, "--usl", "0.31"});
    ASSERT_EQ(text.status, 0) << text.err;
    for (const char* part : {"cpu 0.823 (95 % 0.580 to 1.066)", "ppu 0.690 (95 % 0.476 to 0.904)",
                             "ppm expected 19209.4 (within 6798.5), observed 66666.7",
                             "Anderson-Darling A2 0.370, p 0.4027: normal, the indices above apply"})
        EXPECT_NE(text.out.find(part), std::string::npos) << part << "\n" << text.out;
}

TEST_F(CliSpcDetails, SkewedValuesGetThePercentileIndices)
{
    const std::string file = write("skewed.csv", recording(kSkewed));
    const auto r = runProgram(TAVIMO_CLI, {"spc", file, "--json", "--lsl", "0.245", "--usl", "0.27"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = jsonLines(r.out);
    ASSERT_EQ(out.size(), 2u) << r.out;
    const auto& j = out[1];
    SCOPED_TRACE(j.dump());
    expectClose(j, "ad", 1.403767722347503);
    expectClose(j, "ad_p", 0.0010660453640771875);
    expectClose(j, "ppm_expected", 12693.004716105248);
    expectClose(j, "ppm_observed", 0);
    EXPECT_EQ(j["indices"], "percentile");
    const auto& p = j["percentile"];
    ASSERT_TRUE(p.is_object());
    EXPECT_NEAR(p["x0_135"].get<double>(), 0.250005265, 1e-12);
    EXPECT_NEAR(p["median"].get<double>(), 0.25385, 1e-12);
    EXPECT_NEAR(p["x99_865"].get<double>(), 0.26606311, 1e-12);
    expectClose(p, "pp", 1.5568714232825138);
    expectClose(p, "ppk", 1.3223495080286705);
    const auto text = runProgram(TAVIMO_CLI, {"spc", file, "--lsl", "0.245", "--usl", "0.27"});
    EXPECT_NE(text.out.find("not normal (p below 0.05), the percentile indices apply"), std::string::npos) << text.out;
}

// I-MR baseline 0.10, 0.12, ... with 0.30 at subgroup 5: its limits (centre
// 0.128, UCL 0.128 + 3 * 0.06 / d2 = 0.28757) put it out, and the moving
// ranges of 0.20 at subgroups 5 and 6 beyond D4 MR-bar = 0.196. Without
// them: centre 0.11, MR-bar 0.02, UCL 0.11 + 0.06 / d2.
TEST_F(CliSpcDetails, ABaselineOutOfControlIsToldAndCanBeFrozenAgainWithoutItsViolations)
{
    const std::string file = write("outlier.csv", recording({0.10, 0.12, 0.10, 0.12, 0.10, 0.30, 0.10, 0.12, 0.10,
                                                             0.12, 0.11, 0.11}));
    const double d2 = 2 / std::sqrt(M_PI);
    const auto plain = runProgram(TAVIMO_CLI, {"spc", file, "--json", "--baseline", "10", "--usl", "0.5"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    auto j = jsonLines(plain.out).at(1);
    EXPECT_EQ(j["in_control"], false) << j.dump();
    EXPECT_EQ(j["excluded"], nlohmann::json::array());
    EXPECT_NEAR(j["location"]["centre"].get<double>(), 0.128, 1e-12);
    const auto said = runProgram(TAVIMO_CLI, {"spc", file, "--baseline", "10", "--usl", "0.5"});
    EXPECT_NE(said.out.find("not in control: the baseline itself breaks the rules"), std::string::npos) << said.out;

    const auto again =
        runProgram(TAVIMO_CLI, {"spc", file, "--json", "--baseline", "10", "--usl", "0.5", "--exclude-violations"});
    ASSERT_EQ(again.status, 0) << again.err;
    j = jsonLines(again.out).at(1);
    SCOPED_TRACE(j.dump());
    EXPECT_EQ(j["excluded"], nlohmann::json::array({5, 6}));
    EXPECT_EQ(j["in_control"], true);
    EXPECT_EQ(j["baseline"], 10);
    EXPECT_NEAR(j["location"]["centre"].get<double>(), 0.11, 1e-12);
    EXPECT_NEAR(j["location"]["ucl"].get<double>(), 0.11 + 0.06 / d2, 1e-12);
    EXPECT_NEAR(j["dispersion"]["centre"].get<double>(), 0.02, 1e-12);
    // The left-out points are judged against the new limits like every other.
    EXPECT_EQ(j["violation_count"], 3);
    const auto listed = runProgram(TAVIMO_CLI, {"spc", file, "--baseline", "10", "--exclude-violations"});
    EXPECT_NE(listed.out.find("excluded from the limits (out of control): subgroups 5, 6"), std::string::npos)
        << listed.out;
}

} // namespace
