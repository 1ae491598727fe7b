// tavimo-cli gauge type1 and gauge linearity on recordings: written by hand
// as the recorder writes them (with a second controller, held cells, a
// controller that did not answer, an alarm and a garbled line among the
// readings), the JSON and the report equal values computed apart from the
// program (exact rational sums, the t density integrated numerically); on a
// recording made by watch --out (Japanese, CP932, semicolon, decimal comma)
// the readings are the fresh values the file holds; bad input exits 2 with
// a message and writes nothing; the files read stay byte for byte the same.
#include "../core/files/temp_folder.h"
#include "crlf_lines.h"
#include "json_lines.h"
#include "run_program.h"
#include "sim/simulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::files::testing::writeAll;
using tavimo::testkit::crlfLines;
using tavimo::testkit::jsonLines;
using tavimo::testkit::runProgram;

// ID0's readings (ID5 beside it, in V), one record every 200 ms, as the
// recorder writes them; after every fifth reading a line where ID0 is held
// (empty value and judgement), one where it did not answer, one with an
// alarm, and once a garbled line: none of them a reading.
std::string recording(const std::vector<const char*>& readings)
{
    // Each record has five fields: time, then the ID0 value and judgement, then ID5's, so a held
    // line keeps its two ID0 fields empty rather than dropping them.
    std::string out = "time,ID0 value [mm],ID0 judgement,ID5 value [V],ID5 judgement\r\n";
    int tick = 0;
    const auto line = [&](const std::string& id0) {
        // The tick counts every record written through line, not every reading. For example, tick
        // 7 gives 1400 ms, so the stamp is 10:00:01.400; the minutes field reaches 01 at tick 300.
        const long ms = static_cast<long>(tick++) * 200;
        char head[40];
        std::snprintf(head, sizeof head, "2026-12-13T10:%02ld:%02ld.%03ld+00:00,", ms / 60000, ms / 1000 % 60,
                      ms % 1000);
        // ID5 has the same value and judgement in every record, so only ID0's fields tell the
        // records apart.
        out += head + id0 + ",3.2500,GO\r\n";
    };
    for (std::size_t i = 0; i < readings.size(); ++i) {
        line(std::string(readings[i]) + ",GO");
        if (i % 5 == 4) {
            // An empty value and an empty judgement make a held cell.
            line(",");
            // An empty value with "-" as judgement is a controller that did not answer.
            line(",-");
            line("9.9990,ALARM");
        }
        if (i == 7) out += "2026-12-13T10:00:0,garbled\r\n";
    }
    return out;
}

// Twenty-five readings whose mean is 5.00206 mm and whose sample sigma is about 0.0010033 mm; the
// bad-input test keeps only the first 19 of them.
const std::vector<const char*> kType1 = {"5.0025", "5.0015", "5.0030", "5.0005", "5.0035", "5.0020", "5.0040",
                                         "5.0010", "5.0020", "5.0025", "5.0000", "5.0030", "5.0015", "5.0025",
                                         "5.0035", "5.0020", "5.0010", "5.0025", "5.0015", "5.0030", "5.0020",
                                         "5.0005", "5.0025", "5.0020", "5.0015"};

// SetUp points XDG_CONFIG_HOME into the temporary folder, so the tool's configuration lookups stay
// inside it, and sets TZ to UTC.
class CliGauge : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        ::setenv("TZ", "UTC", 1);
    }
    std::string write(const std::string& name, const std::string& bytes)
    {
        // Returns the full path so a case can pass it straight to the program.
        const std::string file = path(name);
        writeAll(file, bytes);
        return file;
    }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    TempFolder folder_;
};

// The allowed error is relative times the magnitude of want, so a relative of 0 demands exact
// equality, and so does a want of 0.
void expectRelative(const nlohmann::json& j, const char* key, double want, double relative)
{
    SCOPED_TRACE(key);
    // An ASSERT here returns only from this helper; the calling test goes on with its later
    // checks.
    ASSERT_TRUE(j.contains(key) && j[key].is_number()) << j;
    EXPECT_NEAR(j[key].get<double>(), want, relative * std::abs(want));
}

nlohmann::json reportCells(const std::string& report)
{
    // The Python checker reads the HTML report in its xml mode and answers with JSON. The report
    // must give no error, an empty "network" list and exactly one section, whose cells are
    // returned.
    const auto checked = runProgram("/usr/bin/python3", {TAVIMO_REPORT_CHECK, "xml", report});
    EXPECT_EQ(checked.status, 0) << checked.err;
    const auto html = nlohmann::json::parse(checked.out);
    EXPECT_FALSE(html.contains("error")) << html.dump();
    EXPECT_TRUE(html["network"].empty());
    EXPECT_EQ(html["sections"].size(), 1u);
    return html["sections"][0]["cells"];
}

TEST_F(CliGauge, Type1GivesTheFiguresComputedApart)
{
    const std::string file = write("ref5.csv", recording(kType1));
    // Kept so the end of the test can show that no run changed the recording.
    const std::string before = readAll(file);
    // Expected figures traced from the readings: bias is the mean less the reference, for example
    // 5.00206 − 5 = 0.00206. t is bias / (sigma / √25) = 0.00206 / 0.00020067 ≈ 10.266. Cg is
    // 0.2·tol / (6·sigma) = 0.02 / 0.0060200 ≈ 3.322, and Cgk is (0.1·tol − |bias|) / (3·sigma) =
    // 0.00794 / 0.0030100 ≈ 2.638. With tol 0.03 they fall to about 0.997 and 0.312, below 1.33.
    const struct Case {
        const char* what;
        const char* ref;
        const char* tol;
        double bias, t, p, cg, cgk;
        bool capable;
        const char* verdict;
    } cases[] = {
        {"a clear bias, capable", "5", "0.1", 0.00206, 10.265837385159724, 2.9374021402944668e-10,
         3.3222774709254771, 2.6378883119148288, true, "capable (Cg and Cgk at least 1.33)"},
        {"no significant bias", "5.002", "0.1", 6.0e-5, 0.29900497238329294, 0.76751010540533603,
         3.3222774709254771, 3.3023438060999243, true, "(not significant at 5 %)"},
        {"a tolerance too narrow", "5", "0.03", 0.00206, 10.265837385159724, 2.9374021402944668e-10,
         0.99668324127764314, 0.31229408226699485, false, "not capable (Cg or Cgk below 1.33)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same report path is used by every case, so each run overwrites the previous report.
        const std::string report = path("type1.html");
        const auto r = runProgram(TAVIMO_CLI, {"gauge", "type1", file, "--id", "0", "--ref", c.ref, "--tol", c.tol,
                                               "--json", "--html", report});
        ASSERT_EQ(r.status, 0) << r.err;
        // The garbled line is named on stderr.
        EXPECT_NE(r.err.find("ref5.csv: line 13"), std::string::npos) << r.err;
        // With --json the program writes exactly one JSON line for the study.
        const auto out = jsonLines(r.out);
        ASSERT_EQ(out.size(), 1u) << r.out;
        const auto& j = out[0];
        EXPECT_EQ(j["id"], 0);
        EXPECT_EQ(j["unit"], "mm");
        EXPECT_EQ(j["n"], 25);
        EXPECT_EQ(j["files"], nlohmann::json::array({file}));
        expectRelative(j, "mean", 5.00206, 1e-14);
        expectRelative(j, "sigma", 0.0010033277962194941, 1e-11);
        EXPECT_NEAR(j["bias"].get<double>(), c.bias, 1e-14);
        expectRelative(j, "t", c.t, 1e-9);
        expectRelative(j, "bias_p", c.p, 1e-7);
        expectRelative(j, "cg", c.cg, 1e-11);
        expectRelative(j, "cgk", c.cgk, 1e-9);
        EXPECT_EQ(j["capable"], c.capable);

        // The report rounds mean and sigma to six decimals and Cg and Cgk to three; the expected
        // cells for Cg and Cgk are formatted from the exact figures the same way.
        const auto cells = reportCells(report);
        EXPECT_EQ(cells["n"], "25");
        EXPECT_EQ(cells["mean"], "5.002060");
        EXPECT_EQ(cells["sigma"], "0.001003");
        char cg[16], cgk[16];
        std::snprintf(cg, sizeof cg, "%.3f", c.cg);
        std::snprintf(cgk, sizeof cgk, "%.3f", c.cgk);
        EXPECT_EQ(cells["cg"], cg);
        EXPECT_EQ(cells["cgk"], cgk);

        // A second run without --json or --html gives the text report, which must carry the same
        // rounded Cg and Cgk and the case's verdict.
        const auto text = runProgram(TAVIMO_CLI, {"gauge", "type1", file, "--id", "0", "--ref", c.ref, "--tol", c.tol});
        ASSERT_EQ(text.status, 0) << text.err;
        EXPECT_NE(text.out.find("ID0 [mm]: type 1 study of " + file), std::string::npos) << text.out;
        EXPECT_NE(text.out.find(std::string("  Cg ") + cg + "  Cgk " + cgk), std::string::npos) << text.out;
        EXPECT_NE(text.out.find(c.verdict), std::string::npos) << text.out;
    }
    // Every run of every case only read the recording: its bytes are unchanged.
    EXPECT_EQ(readAll(file), before);
}

TEST_F(CliGauge, LinearityGivesTheFiguresComputedApart)
{
    // Five readings per reference, in reference order 1 to 5. For example, reference 1 sums to
    // 5.006, so its mean is 1.0012 and its bias is 0.0012.
    const std::vector<std::vector<const char*>> readings = {
        {"1.0018", "1.0009", "1.0012", "1.0015", "1.0006"}, {"1.9995", "2.0007", "2.0010", "2.0004", "2.0007"},
        {"2.9996", "3.0002", "2.9990", "2.9999", "2.9993"}, {"3.9991", "3.9982", "3.9997", "3.9988", "3.9985"},
        {"4.9977", "4.9980", "4.9986", "4.9971", "4.9983"},
    };
    std::vector<std::string> args{"gauge", "linearity", "--id", "0", "--pv", "0.5", "--json", "--html",
                                  path("linearity.html")};
    // Given out of order: the references come out in value order.
    for (int k : {3, 1, 5, 2, 4}) args.push_back(std::to_string(k) + "=" + write("ref" + std::to_string(k) + ".csv",
                                                                                recording(readings[k - 1])));
    const auto r = runProgram(TAVIMO_CLI, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = jsonLines(r.out);
    ASSERT_EQ(out.size(), 1u) << r.out;
    const auto& j = out[0];
    EXPECT_EQ(j["n"], 25);
    // Slope and intercept of the bias against the reference over all 25 readings, checked to an
    // absolute 1e-15.
    EXPECT_NEAR(j["slope"].get<double>(), -0.000812, 1e-15);
    EXPECT_NEAR(j["intercept"].get<double>(), 0.002048, 1e-15);
    expectRelative(j, "r2", 0.84952997443720623, 1e-10);
    expectRelative(j, "s", 0.00050386333550831541, 1e-10);
    expectRelative(j, "slope_t", -11.395365883176091, 1e-9);
    expectRelative(j, "slope_p", 6.1576350433801124e-11, 1e-7);
    expectRelative(j, "intercept_t", 8.6657439890083896, 1e-9);
    expectRelative(j, "intercept_p", 1.0595480935250404e-8, 1e-7);
    expectRelative(j, "pv", 0.5, 0);
    // The linearity is |slope|·pv = 0.000812·0.5 = 0.000406, and the percent linearity is
    // linearity / pv · 100 = 0.0812.
    expectRelative(j, "linearity", 0.000406, 1e-11);
    expectRelative(j, "percent_linearity", 0.0812, 1e-11);
    // Per-reference figures in value order, each the mean of that reference's five readings less
    // the reference.
    const double bias[] = {0.0012, 0.00046, -0.0004, -0.00114, -0.00206};
    const double t[] = {5.6568542494923802, 1.7824637940718956, -1.8856180831641267, -4.4174102722651327,
                        -7.9823378604089239};
    const double p[] = {0.0048126783300442249, 0.14925514301635048, 0.13241892222024941, 0.011534048799787358,
                        0.0013350717603433405};
    ASSERT_EQ(j["references"].size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& ref = j["references"][i];
        SCOPED_TRACE(ref.dump());
        // The references come back sorted by value, so index i holds reference i + 1 with its own
        // file.
        EXPECT_EQ(ref["ref"], static_cast<double>(i + 1));
        EXPECT_EQ(ref["files"], nlohmann::json::array({path("ref" + std::to_string(i + 1) + ".csv")}));
        EXPECT_EQ(ref["n"], 5);
        EXPECT_NEAR(ref["bias"].get<double>(), bias[i], 1e-14);
        expectRelative(ref, "t", t[i], 1e-9);
        expectRelative(ref, "p", p[i], 1e-7);
    }
    const auto cells = reportCells(path("linearity.html"));
    EXPECT_EQ(cells["slope"], "-0.000812");
    EXPECT_EQ(cells["intercept"], "0.002048");
    // The report rounds r2 and slope_t to three decimals, slope, intercept and linearity to six,
    // and the percent linearity to three.
    EXPECT_EQ(cells["r2"], "0.850");
    EXPECT_EQ(cells["slope_t"], "-11.395");
    EXPECT_EQ(cells["linearity"], "0.000406");
    EXPECT_EQ(cells["percent_linearity"], "0.081");
}

// A recording made by the recorder itself: the readings are the file's
// fresh values of the controller, whatever its language, encoding,
// separator and decimal character.
TEST_F(CliGauge, Type1ReadsARecordingMadeByWatch)
{
    // The simulator serves controllers 0 and 3.
    tavimo::sim::Simulator sim(tavimo::sim::SimulatorOptions{{0, 3}});
    ASSERT_TRUE(sim.start());
    const std::string file = path("watch.csv");
    // Thirty ticks recorded with a Japanese header, CP932 encoding, semicolons and decimal commas;
    // the test below parses only the data lines.
    const auto w = runProgram(TAVIMO_CLI, {"--port", sim.portPath(), "watch", "--count", "30", "--out", file,
                                           "--language", "ja", "--encoding", "cp932", "--separator", "semicolon",
                                           "--decimal", "comma"});
    ASSERT_EQ(w.status, 0) << w.err;
    // ID3's fresh values as this test reads them: the fourth and fifth fields.
    std::vector<double> values;
    const auto lines = crlfLines(readAll(file));
    // Starts at index 1 so the header line is skipped.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> f;
        std::size_t from = 0;
        // Splits on every semicolon; the last field is taken after the loop. A line that does not
        // give exactly five fields fails the test.
        for (std::size_t at; (at = lines[i].find(';', from)) != std::string::npos; from = at + 1)
            f.push_back(lines[i].substr(from, at - from));
        f.push_back(lines[i].substr(from));
        ASSERT_EQ(f.size(), 5u) << lines[i];
        std::string v = f[3];
        // Held or unanswered cells have an empty value, and alarm lines are no reading: both are
        // left out, as the program must leave them out.
        if (v.empty() || f[4] == "ALARM") continue;
        // A decimal comma becomes a point so strtod reads the value whatever the locale.
        for (char& ch : v)
            if (ch == ',') ch = '.';
        values.push_back(std::strtod(v.c_str(), nullptr));
    }
    // At least 20 of the 30 ticks must give a fresh value of ID3.
    ASSERT_GE(values.size(), 20u);
    double mean = 0;
    // Each term is divided by the count as it is added, so the mean is built up as a running sum
    // of shares.
    for (double v : values) mean += v / static_cast<double>(values.size());
    double ss = 0;
    for (double v : values) ss += (v - mean) * (v - mean);
    // Sample standard deviation, with n − 1 in the denominator.
    const double s = std::sqrt(ss / static_cast<double>(values.size() - 1));

    // A tolerance of 2 gives 0.2·2 = 0.4 in Cg's numerator and 0.1·2 = 0.2 in Cgk's, as the
    // expectations below use.
    const auto r = runProgram(TAVIMO_CLI, {"gauge", "type1", file, "--id", "3", "--ref", "0.4", "--tol", "2", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = jsonLines(r.out);
    ASSERT_EQ(out.size(), 1u) << r.out;
    EXPECT_EQ(out[0]["n"], values.size());
    EXPECT_NEAR(out[0]["mean"].get<double>(), mean, 1e-12);
    EXPECT_NEAR(out[0]["sigma"].get<double>(), s, 1e-12);
    EXPECT_NEAR(out[0]["cg"].get<double>(), 0.4 / (6 * s), 1e-9);
    EXPECT_NEAR(out[0]["cgk"].get<double>(), (0.2 - std::abs(mean - 0.4)) / (3 * s), 1e-9);
}

TEST_F(CliGauge, BadInputIsToldAndExits2WritingNothing)
{
    const std::string good = write("good.csv", recording(kType1));
    // Only 19 readings; the message must name that count.
    const std::string shortFile = write("short.csv", recording({kType1.begin(), kType1.begin() + 19}));
    const std::string other = write("other.csv", recording({"2.0010", "2.0020", "2.0000"}));
    const std::string single = write("single.csv", recording({"3.0010"}));
    // A CSV file that is not a recording: its header has no time or controller columns.
    const std::string notes = write("notes.csv", "a,b,c\r\n1,2,3\r\n");
    const struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {"19 readings", {"type1", shortFile, "--id", "0", "--ref", "5", "--tol", "0.1"}, "19 readings"},
        {"no recording", {"type1", notes, "--id", "0", "--ref", "5", "--tol", "0.1"}, "notes.csv"},
        {"a missing file", {"type1", path("none.csv"), "--id", "0", "--ref", "5", "--tol", "0.1"}, "none.csv"},
        {"an ID not recorded", {"type1", good, "--id", "4", "--ref", "5", "--tol", "0.1"}, "holds no values of ID4"},
        {"a tolerance of 0", {"type1", good, "--id", "0", "--ref", "5", "--tol", "0"}, "--tol"},
        {"a reference that is no number", {"type1", good, "--id", "0", "--ref", "inf", "--tol", "1"}, "--ref"},
        {"one reference", {"linearity", "--id", "0", "5=" + good}, "at least two references"},
        {"one value twice", {"linearity", "--id", "0", "5=" + good, "5.0=" + other}, "at least two references"},
        {"a REF that is no number", {"linearity", "--id", "0", "5=" + good, "two=" + other}, "\"two="},
        {"no file", {"linearity", "--id", "0", "5=" + good, "2="}, "\"2=\""},
        {"one reading", {"linearity", "--id", "0", "5=" + good, "3=" + single}, "reference 3 has 1 readings"},
        {"no recording among them", {"linearity", "--id", "0", "5=" + good, "2=" + notes}, "notes.csv"},
        {"an ID not recorded", {"linearity", "--id", "6", "5=" + good, "2=" + other}, "holds no values of ID6"},
        {"a PV of 0", {"linearity", "--id", "0", "5=" + good, "2=" + other, "--pv", "0"}, "--pv"},
    };
    // One report path for all cases; it must never come into being.
    const std::string report = path("report.html");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"gauge"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // --html is added to every case, so even an argument error is shown not to create the
        // report.
        args.insert(args.end(), {"--html", report});
        const auto r = runProgram(TAVIMO_CLI, args);
        // Every case exits with status 2, names its cause on stderr and writes nothing on stdout.
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(std::filesystem::exists(report));
    }
}

} // namespace
