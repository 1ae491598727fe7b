// tavimo-cli spc on recordings made by watch --out against the simulator:
// the JSON equals an SPC engine fed the values read from the CSV by this
// test, and a hand computation of mean and sigma; UTF-8 and CP932, comma and
// semicolon with decimal comma; rotated files given in order equal the one
// file; a garbled line is skipped and told with its line; unreadable files
// exit 1 and usage errors 2; the files read stay byte for byte the same;
// limits saved from one recording judge another, and a limits file that
// does not read is refused with exit 2.
#include "../core/files/temp_folder.h"
#include "crlf_lines.h"
#include "json_lines.h"
#include "run_program.h"
#include "sim/simulator.h"
#include "spc/spc_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::files::testing::writeAll;
using tavimo::testkit::crlfLines;
using tavimo::testkit::jsonLines;
using tavimo::testkit::runProgram;

// Splits on every separator with no quoting and keeps empty fields, so n separators always give n
// + 1 fields: "a,,b" gives "a", "", "b", and a trailing separator gives an empty last field.
std::vector<std::string> split(const std::string& line, char sep)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    // Each match adds the text before it, and from then moves one past the separator, so adjacent
    // separators produce an empty field rather than being merged.
    for (std::size_t at; (at = line.find(sep, from)) != std::string::npos; from = at + 1)
        out.push_back(line.substr(from, at - from));
    // The text after the last separator is always added, even when empty; an empty line therefore
    // yields one empty field.
    out.push_back(line.substr(from));
    return out;
}

// One controller's column of a recording as this test reads it: per data
// line the time text and the value, or none for a gap.
struct Column {
    // Parallel to values, index for index; the violation check looks up a subgroup's time through
    // this pairing.
    std::vector<std::string> times;
    // A gap is nullopt and takes a slot, so the slots match the times even where no number was
    // read.
    std::vector<std::optional<double>> values;
};

// Skips the header line (index 0) and reads one controller from each data line laid out as time,
// value, judgement, value, judgement; controller k uses fields 1 + 2k and 2 + 2k, so k = 1 reads
// fields 3 and 4.
Column readColumn(const std::string& bytes, char sep, std::size_t controller)
{
    Column c;
    const auto lines = crlfLines(bytes);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto f = split(lines[i], sep);
        // Five fields per line, because every recording made here holds exactly two controllers.
        EXPECT_EQ(f.size(), 5u) << lines[i];
        // at() throws on a short line, so a malformed line fails the test instead of reading out
        // of range.
        std::string value = f.at(1 + 2 * controller);
        const std::string judgement = f.at(2 + 2 * controller);
        // Turns a decimal comma into a point so strtod reads "0,4123" as 0.4123; with a comma
        // separator, split has already consumed every comma, so this only acts on the semicolon
        // recordings.
        for (char& ch : value)
            if (ch == ',') ch = '.';
        if (value.empty() && judgement.empty()) continue; // not read again: neither value nor gap
        // The time is kept for gaps too, so times[i] always belongs to values[i].
        c.times.push_back(f[0]);
        // An empty value or an ALARM judgement becomes a gap, so an ALARM reading's number is
        // never used even when the cell holds one.
        if (value.empty() || judgement == "ALARM") c.values.push_back(std::nullopt);
        else c.values.push_back(std::strtod(value.c_str(), nullptr));
    }
    return c;
}

// Every test gets its own TempFolder; SetUp points XDG_CONFIG_HOME inside it, so anything the
// program finds through that variable comes from the test's folder, not the user's.
class CliSpc : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    }

    // A recording of ID0 and ID3 (their sine signals) by watch --out.
    std::string recordWatch(const std::string& name, std::vector<std::string> options, int lines)
    {
        // The simulator serves controllers 0 and 3; it must start before portPath() is handed to
        // the program.
        tavimo::sim::Simulator sim(tavimo::sim::SimulatorOptions{{0, 3}});
        EXPECT_TRUE(sim.start());
        const std::string file = path(name);
        // --port comes before the watch subcommand; the caller's options go after --out, so each
        // case chooses language, encoding and separators.
        std::vector<std::string> a{"--port", sim.portPath(), "watch", "--count", std::to_string(lines), "--out", file};
        a.insert(a.end(), options.begin(), options.end());
        const auto r = runProgram(TAVIMO_CLI, a);
        EXPECT_EQ(r.status, 0) << r.err;
        // The path is returned even when recording failed; the EXPECTs above report the failure
        // and the caller carries on.
        return file;
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    TempFolder folder_;
};

// Compares with exact equality, not a tolerance, so the JSON number must equal the engine's double
// exactly; an empty want demands a JSON null. The ASSERTs here end only this helper, not the
// calling test.
void expectNumber(const nlohmann::json& j, const char* key, std::optional<double> want)
{
    SCOPED_TRACE(key);
    ASSERT_TRUE(j.contains(key));
    if (!want) {
        EXPECT_TRUE(j[key].is_null()) << j[key];
        return;
    }
    ASSERT_TRUE(j[key].is_number()) << j[key];
    EXPECT_EQ(j[key].get<double>(), *want);
}

TEST_F(CliSpc, TheAnalysisOfAWatchRecordingEqualsADirectComputation)
{
    // sep is what this test uses to split the recording back, and must match what the watch
    // options write.
    struct Case {
        const char* what;
        std::vector<std::string> watch;
        char sep;
        int subgroup;
    } cases[] = {
        {"English, UTF-8, comma, I-MR", {"--language", "en"}, ',', 1},
        {"Japanese, CP932, semicolon and decimal comma, X-bar/R",
         {"--language", "ja", "--encoding", "cp932", "--separator", "semicolon", "--decimal", "comma"}, ';', 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases record to the same rec.csv; the remove at the end of the loop clears it, so
        // the second case does not find the first case's file at that path.
        const std::string file = recordWatch("rec.csv", c.watch, 45);
        // Snapshot of the recording, used both as the reference data and to prove spc leaves the
        // file byte for byte unchanged.
        const std::string before = readAll(file);
        const auto r = runProgram(TAVIMO_CLI, {"spc", file, "--json", "--subgroup", std::to_string(c.subgroup),
                                               "--lsl", "0.1", "--usl", "0.7", "--target", "0.4", "--baseline", "5"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readAll(file), before);
        const auto out = jsonLines(r.out);
        // One summary line, then one line per controller.
        ASSERT_EQ(out.size(), 3u) << r.out;
        const auto lines = crlfLines(before);
        EXPECT_EQ(out[0]["files"], nlohmann::json::array({file}));
        // Records count every line after the header; this recording has no garbled lines, so none
        // are skipped.
        EXPECT_EQ(out[0]["records"], lines.size() - 1);
        EXPECT_EQ(out[0]["skipped_lines"], 0);
        // first and last are the time fields of the first and last data lines, read with this
        // case's separator.
        EXPECT_EQ(out[0]["first"], split(lines[1], c.sep)[0]);
        EXPECT_EQ(out[0]["last"], split(lines.back(), c.sep)[0]);
        // k = 0 is ID0 and k = 1 is ID3, in that order in both the JSON and the CSV columns.
        for (std::size_t k = 0; k < 2; ++k) {
            const auto& j = out[1 + k];
            SCOPED_TRACE(j.dump());
            EXPECT_EQ(j["id"], k == 0 ? 0 : 3);
            EXPECT_EQ(j["unit"], "mm");
            EXPECT_EQ(j["chart"], c.subgroup == 1 ? "I-MR" : "Xbar-R");
            const Column col = readColumn(before, c.sep, k);

            // The reference engine gets the same subgroup size, baseline and spec limits that the
            // command line above passes.
            tavimo::spc::SpcOptions o;
            o.subgroupSize = c.subgroup;
            o.baseline = 5;
            o.rules = tavimo::spc::RuleSet::westernElectric(); // the tool's default
            o.spec = tavimo::spc::SpecLimits{0.1, 0.7, 0.4};
            tavimo::spc::SpcEngine e(o);
            double sum = 0;
            std::size_t n = 0;
            // Values and gaps go in file order, so the engine sees the same sequence the tool
            // reads; sum and n feed the hand computation and are kept only for subgroups of 1.
            for (std::size_t i = 0; i < col.values.size(); ++i) {
                if (!col.values[i]) {
                    e.gap();
                    continue;
                }
                e.add(*col.values[i], {});
                if (c.subgroup == 1) {
                    sum += *col.values[i];
                    ++n;
                }
            }
            // The engine is frozen only after every value and gap has been fed, and each number
            // compared below is read after that.
            e.freezeNow();
            const auto cap = e.capability();
            // lsl, usl and target were all given, so all three index groups must exist; the
            // dereferences below rely on this.
            ASSERT_TRUE(cap.within && cap.overall && cap.cpm);
            EXPECT_EQ(j["count"], cap.values);
            expectNumber(j, "mean", cap.mean);
            expectNumber(j, "sigma_within", cap.sigmaWithin);
            expectNumber(j, "sigma_overall", cap.sigmaOverall);
            expectNumber(j, "cp", cap.within->spread);
            expectNumber(j, "cpk", cap.within->centred);
            expectNumber(j, "pp", cap.overall->spread);
            expectNumber(j, "ppk", cap.overall->centred);
            expectNumber(j, "cpm", *cap.cpm);
            // The spec limits are echoed exactly as given on the command line.
            expectNumber(j, "lsl", 0.1);
            expectNumber(j, "usl", 0.7);
            expectNumber(j, "target", 0.4);
            ASSERT_TRUE(e.limits());
            // The engine's lower/centre/upper map to the JSON's lcl/centre/ucl; here the
            // dispersion chart is checked only at its two limits.
            expectNumber(j["location"], "lcl", e.limits()->location.lower);
            expectNumber(j["location"], "centre", e.limits()->location.centre);
            expectNumber(j["location"], "ucl", e.limits()->location.upper);
            expectNumber(j["dispersion"], "lcl", e.limits()->dispersion.lower);
            expectNumber(j["dispersion"], "ucl", e.limits()->dispersion.upper);
            EXPECT_EQ(j["subgroups"], e.subgroups());
            EXPECT_EQ(j["skipped"], e.skipped());
            // With subgroups of 1 every value is its own point, so count, mean and overall sigma
            // can be checked without the engine.
            if (c.subgroup == 1) {
                // By hand: every value used, the mean and the sample sigma.
                ASSERT_GT(n, 10u);
                EXPECT_EQ(j["count"], n);
                // Sample statistics: the mean is sum / n and sigma_overall is sqrt(ss / (n - 1));
                // for 1, 2, 3 the mean is 2, ss is 2 and sigma is 1. A 1e-12 tolerance allows for
                // a different summation order.
                const double mean = sum / static_cast<double>(n);
                double ss = 0;
                // Loops over the same non-gap values that built sum, so ss and mean agree on n.
                for (const auto& v : col.values)
                    if (v) ss += (*v - mean) * (*v - mean);
                EXPECT_NEAR(j["mean"].get<double>(), mean, 1e-12);
                EXPECT_NEAR(j["sigma_overall"].get<double>(), std::sqrt(ss / static_cast<double>(n - 1)), 1e-12);
            }
            // Each violation at the engine's index, with the time of the line
            // that completed its subgroup.
            const auto want = e.takeViolations();
            ASSERT_EQ(j["violations"].size(), want.size());
            // One entry per subgroup, in order; a violation's index picks the time of the line
            // that completed its subgroup.
            std::vector<std::string> subgroupTimes; // the time of each subgroup used
            {
                // A second engine with the same options replays the column step by step; e has
                // already consumed every value, so it cannot show at which line each subgroup was
                // completed.
                tavimo::spc::SpcEngine counter(o);
                for (std::size_t i = 0; i < col.values.size(); ++i) {
                    const std::size_t used = counter.subgroups();
                    if (col.values[i]) counter.add(*col.values[i], {});
                    else counter.gap();
                    // A line whose value or gap raised subgroups() completed a subgroup; with
                    // subgroups of 3 and values v1, v2, v3, subgroup 0 gets v3's time.
                    if (counter.subgroups() != used) subgroupTimes.push_back(col.times[i]);
                }
            }
            for (std::size_t i = 0; i < want.size(); ++i) {
                const auto& v = j["violations"][i];
                EXPECT_EQ(v["rule"], want[i].rule);
                EXPECT_EQ(v["index"], want[i].index);
                // Location maps to "I" or "Xbar" and dispersion to "MR" or "R", depending on the
                // subgroup size.
                EXPECT_EQ(v["chart"], want[i].chart == tavimo::spc::ChartSide::Location
                                          ? (c.subgroup == 1 ? "I" : "Xbar")
                                          : (c.subgroup == 1 ? "MR" : "R"));
                EXPECT_EQ(v["value"].get<double>(), want[i].value);
                // at() throws when an index is past the recorded subgroups, turning a bad index
                // into a test failure.
                EXPECT_EQ(v["time"], subgroupTimes.at(want[i].index));
            }
        }
        std::filesystem::remove(file);
    }
}

TEST_F(CliSpc, RotatedFilesInOrderEqualOneFileAndTheTextSaysOnceWhyThereAreNoIndices)
{
    const std::string file = recordWatch("whole.csv", {"--language", "en"}, 30);
    const std::string bytes = readAll(file);
    const auto lines = crlfLines(bytes);
    // watch --count 30 gives the header plus 30 data lines.
    ASSERT_EQ(lines.size(), 31u);
    // As a rotation splits it: each part begins with the header.
    std::string a = lines[0] + "\r\n", b = a;
    for (std::size_t i = 1; i < lines.size(); ++i) (i <= 13 ? a : b) += lines[i] + "\r\n";
    writeAll(path("part1.csv"), a);
    writeAll(path("part2.csv"), b);

    const auto whole = runProgram(TAVIMO_CLI, {"spc", file, "--json", "--subgroup", "2"});
    const auto parts = runProgram(TAVIMO_CLI, {"spc", path("part1.csv"), path("part2.csv"), "--json", "--subgroup", "2"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_EQ(parts.status, 0) << parts.err;
    auto x = jsonLines(whole.out), y = jsonLines(parts.out);
    ASSERT_EQ(x.size(), 3u);
    ASSERT_EQ(y.size(), 3u);
    EXPECT_EQ(y[0]["files"], nlohmann::json::array({path("part1.csv"), path("part2.csv")}));
    // The file lists necessarily differ, so they are removed; every other field of every line must
    // be identical.
    x[0].erase("files");
    y[0].erase("files");
    EXPECT_EQ(x, y);
    // Without --lsl and --usl every index and spec field is null, but sigma_within still needs no
    // spec, so it stays a number.
    for (const char* key : {"cp", "cpk", "pp", "ppk", "cpm", "lsl", "usl"}) EXPECT_TRUE(x[1][key].is_null()) << key;
    EXPECT_TRUE(x[1]["sigma_within"].is_number());
    EXPECT_EQ(readAll(path("part1.csv")), a);
    EXPECT_EQ(readAll(path("part2.csv")), b);

    // The text: why no indices, once for both controllers.
    const auto text = runProgram(TAVIMO_CLI, {"spc", file});
    ASSERT_EQ(text.status, 0) << text.err;
    std::size_t told = 0;
    // Counts every occurrence, moving one past each hit; the reason must appear once for the whole
    // run, not once per controller.
    for (std::size_t at = 0; (at = text.out.find("no capability indices", at)) != std::string::npos; ++at) ++told;
    EXPECT_EQ(told, 1u) << text.out;
    EXPECT_NE(text.out.find("give --lsl and --usl"), std::string::npos) << text.out;
    // No --subgroup was given, so each controller is reported as I-MR.
    EXPECT_NE(text.out.find("ID0 [mm]: I-MR"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("ID3 [mm]: I-MR"), std::string::npos) << text.out;
    EXPECT_EQ(readAll(file), bytes);
}

// The report of --html carries the same numbers as the JSON of the same run,
// rounded as the report shows them; a file that is no report is not replaced.
TEST_F(CliSpc, TheHtmlReportCarriesTheNumbersOfTheJson)
{
    const std::string file = recordWatch("r.csv", {"--language", "en"}, 40);
    const std::string report = path("report.html");
    const auto r = runProgram(TAVIMO_CLI, {"spc", file, "--json", "--html", report, "--subgroup", "2", "--baseline",
                                           "5", "--lsl", "0.1", "--usl", "0.7", "--target", "0.4"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = jsonLines(r.out);
    ASSERT_EQ(out.size(), 3u);
    // The checker parses the report as XML and prints what it found as JSON; a nonzero exit or an
    // "error" key means the report did not parse.
    const auto checked = runProgram("/usr/bin/python3", {TAVIMO_REPORT_CHECK, "xml", report});
    ASSERT_EQ(checked.status, 0) << checked.err;
    const auto html = nlohmann::json::parse(checked.out);
    ASSERT_FALSE(html.contains("error")) << html.dump();
    EXPECT_TRUE(html["network"].empty());
    // One section per controller, in the JSON's order.
    ASSERT_EQ(html["sections"].size(), 2u);
    struct Key {
        const char* json;
        const char* html;
        double step; // the report's last decimal
    };
    // Six decimals for the mean and the sigmas, three for the indices.
    const Key keys[] = {{"mean", "mean", 1e-6},          {"sigma_within", "sigma_within", 1e-6},
                        {"sigma_overall", "sigma_overall", 1e-6}, {"cp", "cp", 1e-3},
                        {"cpk", "cpk", 1e-3},            {"pp", "pp", 1e-3},
                        {"ppk", "ppk", 1e-3},            {"cpm", "cpm", 1e-3}};
    for (std::size_t k = 0; k < 2; ++k) {
        const auto& j = out[1 + k];
        const auto& s = html["sections"][k];
        SCOPED_TRACE(j.dump());
        EXPECT_EQ(s["id"], j["id"]);
        // Report cells are text, so they are parsed before being compared with the JSON.
        EXPECT_EQ(std::stoi(s["cells"]["count"].get<std::string>()), j["count"].get<int>());
        EXPECT_EQ(std::stoi(s["cells"]["subgroups"].get<std::string>()), j["subgroups"].get<int>());
        EXPECT_EQ(std::stoi(s["cells"]["skipped"].get<std::string>()), j["skipped"].get<int>());
        for (const Key& key : keys) {
            SCOPED_TRACE(key.json);
            ASSERT_TRUE(j[key.json].is_number());
            // Rounding moves a value by at most half a step: 1.23456 shown as 1.235 is off by
            // 0.00044, within 0.0005; the 1e-12 covers binary representation.
            EXPECT_NEAR(std::stod(s["cells"][key.html].get<std::string>()), j[key.json].get<double>(),
                        key.step / 2 + 1e-12);
        }
        for (const char* side : {"location", "dispersion"})
            for (const char* line : {"lcl", "centre", "ucl"}) {
                // "centre" is written "cl" in the report, giving keys such as location_cl and
                // dispersion_ucl; unlike the first test, the dispersion centre is checked here
                // too.
                const std::string cellKey = std::string(side) + "_" + (std::string(line) == "centre" ? "cl" : line);
                EXPECT_NEAR(std::stod(s["cells"][cellKey].get<std::string>()), j[side][line].get<double>(), 0.5e-6 + 1e-12)
                    << cellKey;
            }
        // The report lists as many violations as the JSON holds.
        EXPECT_EQ(s["listed"].get<std::size_t>(), j["violations"].size());
    }

    // A page of someone else's at the path is left as it was: exit 1.
    const std::string foreign = path("notes.html");
    // A page that is not a report is left unchanged, the run exits 1, and the error names the
    // --html option.
    writeAll(foreign, "<html><body>my notes</body></html>");
    const auto refused = runProgram(TAVIMO_CLI, {"spc", file, "--html", foreign});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("--html"), std::string::npos) << refused.err;
    EXPECT_EQ(readAll(foreign), "<html><body>my notes</body></html>");
}

TEST_F(CliSpc, AGarbledLineIsSkippedAndToldWithItsLine)
{
    const std::string file = recordWatch("g.csv", {"--language", "en"}, 12);
    auto lines = crlfLines(readAll(file));
    // watch --count 12 gives the header plus 12 data lines.
    ASSERT_EQ(lines.size(), 13u);
    lines[4] = "this line was edited by hand";
    std::string bytes;
    for (const auto& l : lines) bytes += l + "\r\n";
    writeAll(file, bytes);
    // --id 3 keeps only that controller, so the output is the summary plus one controller line.
    const auto r = runProgram(TAVIMO_CLI, {"spc", file, "--json", "--id", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(file + ": line 5: not a record of this recording; skipped"), std::string::npos) << r.err;
    const auto out = jsonLines(r.out);
    ASSERT_EQ(out.size(), 2u);
    // 12 data lines less the one skipped.
    EXPECT_EQ(out[0]["records"], 11);
    EXPECT_EQ(out[0]["skipped_lines"], 1);
    EXPECT_EQ(out[1]["id"], 3);
    EXPECT_EQ(readAll(file), bytes);
}

TEST_F(CliSpc, UnreadableFilesExitOneAndUsageErrorsTwoLeavingTheFilesAsTheyWere)
{
    // good and other hold different controllers, so their columns differ; notes has a header that
    // no recording has.
    const std::string good = "time,ID1 value [mm],ID1 judgement\r\n2026-12-13T10:00:00.000+00:00,0.1000,GO\r\n"
                             "2026-12-13T10:00:01.000+00:00,0.2000,GO\r\n2026-12-13T10:00:02.000+00:00,0.1500,GO\r\n";
    const std::string other = "time,ID2 value [mm],ID2 judgement\r\n2026-12-13T10:00:03.000+00:00,0.1000,GO\r\n";
    const std::string notes = "a,b\r\n1,2\r\n";
    writeAll(path("good.csv"), good);
    writeAll(path("other.csv"), other);
    writeAll(path("notes.csv"), notes);
    // Each case names the arguments after "spc", the expected exit status and a part of stderr; an
    // empty part is always found, so the cases that succeed check only the status.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err; // a part of the message
    } cases[] = {
        {{path("good.csv")}, 0, ""},
        {{path("missing.csv")}, 1, path("missing.csv") + ": cannot open"},
        {{path("notes.csv")}, 1, path("notes.csv") + ": is not a recording of this program"},
        {{path("good.csv"), path("other.csv")}, 1, path("other.csv") + ": its columns differ from those of"},
        {{path("good.csv"), "--id", "4"}, 1, "holds no values of ID4"},
        {{}, 2, "files is required"},
        {{path("good.csv"), "--lsl", "0.1"}, 0, ""}, // one-sided
        {{path("good.csv"), "--usl", "0.1"}, 0, ""},
        {{path("good.csv"), "--usl", "0.5", "--target", "0.4"}, 2, "--target requires --lsl"},
        {{path("good.csv"), "--lsl", "0.5", "--usl", "0.5"}, 2, "--lsl must be below --usl"},
        {{path("good.csv"), "--lsl", "0.6", "--usl", "0.5"}, 2, "--lsl must be below --usl"},
        {{path("good.csv"), "--target", "0.5"}, 2, "--target requires --lsl"},
        {{path("good.csv"), "--lsl", "0.1", "--usl", "0.5", "--target", "0.6"}, 2, "--target must lie within --lsl and --usl"},
        {{path("good.csv"), "--lsl", "0.1", "--usl", "0.5", "--target", "0.05"}, 2, "--target must lie within --lsl and --usl"},
        {{path("good.csv"), "--subgroup", "0"}, 2, "--subgroup"},
        {{path("good.csv"), "--subgroup", "26"}, 2, "--subgroup"},
        {{path("good.csv"), "--baseline", "1"}, 2, "--baseline"},
        {{path("good.csv"), "--rules", "all"}, 2, "--rules"},
        {{path("good.csv"), "--id", "8"}, 2, "--id"},
    };
    // --id 4 fails at run time with exit 1 because good.csv holds no ID4 values, while --id 8 is
    // refused as a usage error with exit 2.
    for (const Case& c : cases) {
        std::vector<std::string> args{"spc"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(testing::PrintToString(args));
        const auto r = runProgram(TAVIMO_CLI, args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // A failing run writes nothing to stdout.
        if (c.status != 0) {
            EXPECT_EQ(r.out, "");
        }
        // All three input files stay byte for byte the same after every case, whether it succeeded
        // or failed.
        EXPECT_EQ(readAll(path("good.csv")), good);
        EXPECT_EQ(readAll(path("other.csv")), other);
        EXPECT_EQ(readAll(path("notes.csv")), notes);
    }
}

// The limits of one recording saved and applied to a second one: the
// second's points are judged against the first's lines (each value beyond
// them breaks rule 1, as this test finds from the CSV), not against limits
// frozen from its own start.
TEST_F(CliSpc, LimitsSavedFromOneRecordingJudgeAnother)
{
    // Two separate recordings, so the second's values differ from those its limits were computed
    // from.
    const std::string first = recordWatch("first.csv", {"--language", "en"}, 30);
    const std::string second = recordWatch("second.csv", {"--language", "en"}, 40);
    const std::string limits = path("limits.json");
    // A baseline of 20 freezes limits from the first recording, and those limits are saved.
    const auto saved = runProgram(TAVIMO_CLI, {"spc", first, "--json", "--baseline", "20", "--save-limits", limits});
    ASSERT_EQ(saved.status, 0) << saved.err;
    const auto base = jsonLines(saved.out);
    ASSERT_EQ(base.size(), 3u);
    const auto file = nlohmann::json::parse(readAll(limits));
    EXPECT_EQ(file["format"], "tavimo-spc-limits");
    EXPECT_EQ(file["files"], nlohmann::json::array({first}));
    EXPECT_EQ(file["first"], base[0]["first"]);
    EXPECT_EQ(file["last"], base[0]["last"]);
    // One entry per controller, in the same order as the JSON lines.
    ASSERT_EQ(file["controllers"].size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        const auto& c = file["controllers"][k];
        EXPECT_EQ(c["id"], base[1 + k]["id"]);
        EXPECT_EQ(c["chart"], "I-MR");
        EXPECT_EQ(c["subgroup_size"], 1);
        EXPECT_EQ(c["baseline"], 20);
        EXPECT_EQ(c["location"], base[1 + k]["location"]);
        EXPECT_EQ(c["dispersion"], base[1 + k]["dispersion"]);
        // The baseline's own within sigma: a third of the I chart's half width.
        EXPECT_NEAR(c["sigma_within"].get<double>(),
                    (c["location"]["ucl"].get<double>() - c["location"]["centre"].get<double>()) / 3, 1e-12);
    }

    // Snapshot of the limits file, to show that reading it through --limits does not rewrite it.
    const std::string before = readAll(limits);
    const auto judged = runProgram(TAVIMO_CLI, {"spc", second, "--json", "--limits", limits});
    ASSERT_EQ(judged.status, 0) << judged.err;
    EXPECT_EQ(readAll(limits), before);
    const auto out = jsonLines(judged.out);
    ASSERT_EQ(out.size(), 3u);
    const std::string bytes = readAll(second);
    for (std::size_t k = 0; k < 2; ++k) {
        const auto& j = out[1 + k];
        SCOPED_TRACE(j.dump());
        // The limits come from the file, with the first recording's lines and its baseline of 20.
        EXPECT_EQ(j["limits_from"], "file");
        EXPECT_EQ(j["location"], base[1 + k]["location"]);
        EXPECT_EQ(j["dispersion"], base[1 + k]["dispersion"]);
        EXPECT_EQ(j["baseline"], 20);
        // Rule 1 on the I chart: exactly the values beyond the saved limits.
        const double lcl = base[1 + k]["location"]["lcl"], ucl = base[1 + k]["location"]["ucl"];
        // The second recording was written in English with commas, so it is read back with ',' as
        // the separator.
        const Column col = readColumn(bytes, ',', k);
        std::vector<std::size_t> beyond;
        // Indices count only non-gap values, one I-chart point per value; for a, gap, b the value
        // a is index 0 and b is index 1.
        std::size_t index = 0;
        for (const auto& v : col.values) {
            if (!v) continue;
            // Only values strictly beyond a limit count; a value equal to ucl breaks no rule here.
            if (*v > ucl || *v < lcl) beyond.push_back(index);
            ++index;
        }
        std::vector<std::size_t> found;
        for (const auto& v : j["violations"])
            if (v["rule"] == 1 && v["chart"] == "I") found.push_back(v["index"]);
        EXPECT_EQ(found, beyond);
        // in_control must be true exactly when no value lies beyond the limits and the violation
        // count is zero.
        EXPECT_EQ(j["in_control"], beyond.empty() && j["violation_count"] == 0);
    }
    // The report names the file and the span its limits were recorded in.
    const std::string html = path("judged.html");
    const auto reported = runProgram(TAVIMO_CLI, {"spc", second, "--limits", limits, "--html", html});
    ASSERT_EQ(reported.status, 0) << reported.err;
    // The row must match the report's markup exactly, including the recorded first and last times.
    const std::string row = "<tr data-key=\"limits_file\"><th>Control limits from</th><td>" + limits + " (recorded " +
                            file["first"].get<std::string>() + " to " + file["last"].get<std::string>() + ")</td></tr>";
    EXPECT_NE(readAll(html).find(row), std::string::npos) << row;
    // Its own analysis freezes other limits: the saved ones were used.
    const auto own = jsonLines(runProgram(TAVIMO_CLI, {"spc", second, "--json", "--baseline", "20"}).out);
    ASSERT_EQ(own.size(), 3u);
    // The second recording's own baseline gives other limits, so the equal limits above could only
    // have come from the file.
    EXPECT_NE(own[1]["location"], base[1]["location"]);
    EXPECT_EQ(own[1]["limits_from"], "baseline");
}

TEST_F(CliSpc, ALimitsFileThatDoesNotReadIsRefusedWithExitTwo)
{
    // A 12-line recording; a baseline of 5 still freezes limits that can be saved.
    const std::string rec = recordWatch("rec.csv", {"--language", "en"}, 12);
    const std::string limits = path("limits.json");
    ASSERT_EQ(runProgram(TAVIMO_CLI, {"spc", rec, "--baseline", "5", "--save-limits", limits}).status, 0);
    const std::string good = readAll(limits);
    std::string edited = good;
    // The dispersion chart's UCL changed by hand: still in order, no longer
    // what the chart's formula makes of its centre.
    const std::size_t ucl = edited.find("\"ucl\":", edited.find("\"dispersion\""));
    ASSERT_NE(ucl, std::string::npos);
    // Puts a 1 right after the colon: a compact entry such as "ucl":0.0123 becomes "ucl":10.0123,
    // which is still valid JSON.
    edited.insert(ucl + 6, "1");
    std::string other = good;
    // Replaces the first "I-MR", quotes included (6 characters), with "Xbar-R", so the file claims
    // a chart that subgroups of 1 do not give.
    other.replace(other.find("\"I-MR\""), 6, "\"Xbar-R\"");
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> extra;
        std::string err;
    } cases[] = {
        {"cut short", good.substr(0, good.size() / 2), {}, "is not a limits file that reads whole"},
        {"edited", edited, {}, "do not agree with each other"},
        {"another chart", other, {}, "does not go with subgroups of 1"},
        {"another subgroup size", good, {"--subgroup", "3"}, "are for subgroups of 1 (I-MR), not 3 as asked"},
        {"another file", "time,ID0 value [mm]\r\n", {}, "is not a limits file that reads whole"},
        {"someone else's JSON", "{\"a\": 1}", {}, "is not a limits file written by tavimo-cli spc --save-limits"},
        {"too large", std::string(2u << 20, ' '), {}, "is larger than a limits file can be"},
        {"with --baseline", good, {"--baseline", "5"}, "--baseline excludes --limits"},
        {"with --exclude-violations", good, {"--exclude-violations"}, "--limits excludes --exclude-violations"},
    };
    // Every case overwrites bad.json; each must exit 2, print nothing on stdout and leave the bad
    // file as it was written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bad = path("bad.json");
        writeAll(bad, c.bytes);
        std::vector<std::string> args{"spc", rec, "--limits", bad};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto r = runProgram(TAVIMO_CLI, args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(readAll(bad), c.bytes);
    }
    // A missing limits file exits 2, unlike a missing recording, which exits 1.
    const auto missing = runProgram(TAVIMO_CLI, {"spc", rec, "--limits", path("none.json")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find(path("none.json") + ": cannot be read"), std::string::npos) << missing.err;

    // --save-limits replaces only a limits file: notes at the path stay as they were.
    const std::string notes = path("notes.json");
    writeAll(notes, "{\"mine\": true}");
    // An existing JSON that is no limits file is never replaced: the run exits 1 and the file
    // keeps its bytes.
    const auto refused = runProgram(TAVIMO_CLI, {"spc", rec, "--save-limits", notes});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("is not a limits file written by this program"), std::string::npos) << refused.err;
    EXPECT_EQ(readAll(notes), "{\"mine\": true}");
    // A baseline of 6 gives other limits, so replacing the program's own file changes its bytes.
    EXPECT_EQ(runProgram(TAVIMO_CLI, {"spc", rec, "--baseline", "6", "--save-limits", limits}).status, 0);
    EXPECT_NE(readAll(limits), good) << "its own limits file is replaced";

    // A recording too short for limits writes no file that could not be read back.
    const std::string one = path("one.csv");
    // One data line gives no controller any limits.
    writeAll(one, "time,ID0 value [mm],ID0 judgement\r\n2026-12-13T10:00:00.000+00:00,0.1000,GO\r\n");
    const auto none = runProgram(TAVIMO_CLI, {"spc", one, "--save-limits", path("none.json")});
    // Exit 1, and no file is created at all, so nothing unreadable is left behind.
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("not written: no controller has control limits"), std::string::npos) << none.err;
    EXPECT_FALSE(std::filesystem::exists(path("none.json")));
}

} // namespace
