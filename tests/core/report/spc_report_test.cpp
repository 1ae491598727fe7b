// The report read back as XML: every number in its tables equals the
// analysis value at the report's decimals, both charts and the histogram per
// controller with one mark per point that breaks a rule, nothing fetched
// from outside, and valid drawings whatever the numbers and file names hold.
#include "report/controller_section.h"
#include "report/spc_report.h"
#include "report_fixture.h"
#include "text/decimal_text.h"

#include "../files/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavimo::report {
namespace {

using files::testing::TempFolder;
using files::testing::writeAll;
using nlohmann::json;
using testing::analyse;

// Every other option keeps its default; the rules default to all of them, which the report lists
// as "1-8".
spc::SpcOptions options(int n, std::size_t baseline, std::optional<spc::SpecLimits> spec,
                        spc::RuleSet rules = spc::RuleSet::all())
{
    spc::SpcOptions o;
    o.subgroupSize = n;
    o.baseline = baseline;
    o.spec = spec;
    o.rules = rules;
    return o;
}

// x_i = 0.001 i for i = 1..100, limits -0.05 and 0.15, target 0.05: a drift.
spc::ControllerAnalysis drift(int id)
{
    std::vector<double> v;
    // The values run from 0.001 to 0.100, so the mean is 0.0505 and every moving range is 0.001.
    for (int i = 1; i <= 100; ++i) v.push_back(0.001 * i);
    return analyse(id, v, options(1, 25, spc::SpecLimits{-0.05, 0.15, 0.05}));
}

// Subgroups of n around 5 (a fixed pattern), a missed tick spoiling one
// subgroup, and a shift by 3 after 30 subgroups.
spc::ControllerAnalysis shifted(int id, int n, std::optional<spc::ChartKind> chart = std::nullopt)
{
    // Eleven offsets, none further than 0.33 from 5.
    const double pattern[] = {0.12, -0.31, 0.05, 0.27, -0.08, 0.19, -0.22, 0.01, 0.33, -0.17, 0.09};
    std::vector<double> v;
    for (int g = 0; g < 40; ++g) {
        // Index (g*7 + i*3) % 11 rotates the pattern between subgroups; for example, g = 1 and i =
        // 2 give 13 % 11 = 2, so 0.05. From subgroup 30 on, every value is 3 higher.
        for (int i = 0; i < n; ++i) v.push_back(5 + pattern[(g * 7 + i * 3) % 11] + (g >= 30 ? 3 : 0));
        // After subgroup 10 the NaN becomes an engine gap; the first test expects exactly one
        // skipped subgroup from it.
        if (g == 10) v.push_back(std::numeric_limits<double>::quiet_NaN());
    }
    // A baseline of 20 ends before the shift at subgroup 30, so the shift is judged against limits
    // set before it; the spec has no target.
    spc::SpcOptions o = options(n, 20, spc::SpecLimits{3.5, 6.5, std::nullopt});
    // An empty chart kind leaves the choice to the engine; with n = 12 the first test expects mean
    // and standard deviation.
    o.chart = chart;
    spc::ControllerAnalysis a = analyse(id, v, o);
    a.volt = true;
    return a;
}

json reportOf(const spc::SpcAnalysis& analysis, const ReportSettings& settings, std::string* html = nullptr)
{
    TempFolder folder;
    // The HTML goes to a file because the checker reads a path; the folder holds it only during
    // this call.
    const std::string text = spcReportHtml(analysis, settings);
    if (html) *html = text;
    writeAll(folder / "report.html", text);
    return testing::check("xml", folder / "report.html");
}

std::string opt(const std::optional<double>& v, int decimals)
{
    // An absent value becomes an empty string, which is what the empty controller's cells are
    // expected to show.
    return v ? text::fixedText(*v, decimals) : std::string();
}

TEST(SpcReport, TablesChartsAndMarksMatchTheAnalysis)
{
    spc::SpcAnalysis analysis;
    analysis.files = {"/data/line 1.csv", "/data/line 1.1.csv"};
    analysis.first = testing::at(0);
    analysis.last = testing::at(500);
    analysis.controllers = {drift(0), shifted(2, 5), shifted(5, 12)};
    ASSERT_EQ(analysis.controllers[2].chart, spc::ChartKind::MeanStdDev);
    ASSERT_EQ(analysis.controllers[1].skipped, 1u);

    // English, with a version string for the generator tag.
    const json r = reportOf(analysis, {shell::Language::English, "0.1.0"});
    ASSERT_FALSE(r.is_discarded());
    // The checker reports its own failures under an "error" key, which is printed here.
    ASSERT_FALSE(r.contains("error")) << r["error"];
    EXPECT_EQ(r["lang"], "en");
    EXPECT_EQ(r["network"], json::array());
    EXPECT_EQ(r["files"], json({"/data/line 1.csv", "/data/line 1.1.csv"}));
    ASSERT_EQ(r["sections"].size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const spc::ControllerAnalysis& a = analysis.controllers[i];
        const json& s = r["sections"][i];
        SCOPED_TRACE(a.id);
        EXPECT_EQ(s["id"], a.id);
        const json& c = s["cells"];
        const spc::CapabilityReport& cap = a.capability;
        // Counts are compared as plain integers, measures at 6 decimals and capability indices at
        // 3.
        EXPECT_EQ(c["count"], std::to_string(cap.values));
        EXPECT_EQ(c["subgroups"], std::to_string(a.subgroups));
        EXPECT_EQ(c["skipped"], std::to_string(a.skipped));
        EXPECT_EQ(c["mean"], text::fixedText(cap.mean, 6));
        EXPECT_EQ(c["sigma_within"], opt(cap.sigmaWithin, 6));
        EXPECT_EQ(c["sigma_overall"], opt(cap.sigmaOverall, 6));
        // Every controller here has spec limits, so both index pairs exist. Only `spread` is
        // optional and needs dereferencing.
        ASSERT_TRUE(cap.within && cap.overall);
        EXPECT_EQ(c["cp"], text::fixedText(*cap.within->spread, 3));
        EXPECT_EQ(c["cpk"], text::fixedText(cap.within->centred, 3));
        EXPECT_EQ(c["pp"], text::fixedText(*cap.overall->spread, 3));
        EXPECT_EQ(c["ppk"], text::fixedText(cap.overall->centred, 3));
        EXPECT_EQ(c["cpm"], opt(cap.cpm, 3));
        ASSERT_TRUE(a.limits);
        EXPECT_EQ(c["location_lcl"], text::fixedText(a.limits->location.lower, 6));
        EXPECT_EQ(c["location_cl"], text::fixedText(a.limits->location.centre, 6));
        EXPECT_EQ(c["location_ucl"], text::fixedText(a.limits->location.upper, 6));
        EXPECT_EQ(c["dispersion_lcl"], text::fixedText(a.limits->dispersion.lower, 6));
        EXPECT_EQ(c["dispersion_cl"], text::fixedText(a.limits->dispersion.centre, 6));
        EXPECT_EQ(c["dispersion_ucl"], text::fixedText(a.limits->dispersion.upper, 6));
        EXPECT_EQ(c["subgroup_size"], std::to_string(a.options.subgroupSize));
        EXPECT_EQ(c["rules"], "1-8");

        EXPECT_EQ(s["svgs"], json({"chart location", "chart dispersion", "histogram"}));
        EXPECT_EQ(s["marks"]["chart location"], testing::markedPoints(a, spc::ChartSide::Location));
        EXPECT_EQ(s["marks"]["chart dispersion"], testing::markedPoints(a, spc::ChartSide::Dispersion));
        EXPECT_EQ(s["marks"]["histogram"], 0);
        // The list of violations stops at 500 by default, while the marks count every violation
        // that has a finite value.
        EXPECT_EQ(s["listed"], std::min<std::size_t>(a.violations.size(), 500));
        EXPECT_EQ(s["bad"], json::array());
        EXPECT_GT(s["bars"].get<int>(), 0);
    }
    // The drift, worked by hand: mean 0.0505; sigma within MR-bar / d2 =
    // 0.001 / 1.128379; sigma overall 0.0290115; Cp 37.613 against Pp 1.149.
    const json& d = r["sections"][0]["cells"];
    EXPECT_EQ(d["count"], "100");
    EXPECT_EQ(d["subgroups"], "100");
    EXPECT_EQ(d["mean"], "0.050500");
    // 0.001 / 1.128379 = 0.00088623, shown at 6 decimals.
    EXPECT_EQ(d["sigma_within"], "0.000886");
    EXPECT_EQ(d["sigma_overall"], "0.029011");
    // Cp = (0.15 + 0.05) / (6 * 0.00088623) = 0.2 / 0.0053174 = 37.613; Pp = 0.2 / (6 * 0.0290115)
    // = 1.149.
    EXPECT_EQ(d["cp"], "37.613");
    EXPECT_EQ(d["pp"], "1.149");
    // Spec limits are shown at 4 decimals.
    EXPECT_EQ(d["spec"], "LSL -0.0500, USL 0.1500, Target 0.0500");
    // The shifted processes are out of control on the location chart.
    EXPECT_GT(r["sections"][1]["marks"]["chart location"].get<int>(), 0);
    EXPECT_GT(r["sections"][2]["marks"]["chart location"].get<int>(), 0);
}

// The part of the report from `<svg class="CLS"` to its end.
std::string svgOf(const std::string& html, const std::string& cls, std::size_t from = 0)
{
    // `from` lets a caller start past an earlier chart of the same class. With no closing tag,
    // find returns npos and substr keeps the rest of the text.
    const std::size_t at = html.find("<svg class=\"" + cls + "\"", from);
    if (at == std::string::npos) return {};
    return html.substr(at, html.find("</svg>", at) - at);
}

// The drift (I-MR, one value a second from 00:00:00 UTC, baseline 25) on an
// axis of time: ticks every 30 s, the baseline's end at its 25th value
// (second 24); the specification limits on the individuals chart and the
// histogram, never on a chart of subgroup means.
TEST(SpcReport, ChartsRunByTimeWithTheBaselineEndMarkedAndSpecLimitsOnlyOnIndividuals)
{
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    spc::SpcAnalysis analysis;
    analysis.first = testing::at(0);
    analysis.last = testing::at(500);
    analysis.controllers = {drift(0), shifted(2, 5)};
    ASSERT_TRUE(analysis.controllers[0].baselineEnd);
    // The index counts from 0, so the 25th value is index 24.
    EXPECT_EQ(analysis.controllers[0].baselineEnd->index, 24u);
    std::string html;
    reportOf(analysis, {shell::Language::English, "0.1.0"}, &html);

    // The baseline line falls at second 24: 74 + 554 * 24 / 99 = 208.3.
    const std::string individuals = svgOf(html, "chart location");
    ASSERT_FALSE(individuals.empty());
    // x from second 0 to 99 over the frame's 74 to 628: second s at 74 + 554 s / 99.
    EXPECT_NE(individuals.find("<line class=\"lvl base\" x1=\"208.3\" y1=\"28.0\" x2=\"208.3\" y2=\"170.0\"/>"),
              std::string::npos)
        << individuals;
    EXPECT_NE(individuals.find(">End of baseline</text>"), std::string::npos);
    // Every 30 s adds 554 * 30 / 99 = 167.9 px, which puts the ticks at 241.9, 409.8 and 577.6.
    for (const char* tick : {"x=\"74.0\" y=\"185.0\">00:00:00<", "x=\"241.9\" y=\"185.0\">00:00:30<",
                             "x=\"409.8\" y=\"185.0\">00:01:00<", "x=\"577.6\" y=\"185.0\">00:01:30<"})
        EXPECT_NE(individuals.find(tick), std::string::npos) << tick;
    // The zone in the label follows the TZ set above.
    EXPECT_NE(individuals.find(">Time (UTC+00:00)</text>"), std::string::npos);
    EXPECT_NE(individuals.find("class=\"lvl lsl\""), std::string::npos);
    EXPECT_NE(individuals.find("class=\"lvl usl\""), std::string::npos);
    EXPECT_NE(svgOf(html, "chart dispersion").find("class=\"lvl base\""), std::string::npos);

    // The +1 skips the drift's location chart, so the next search finds the chart of the second
    // controller, which is a chart of means.
    const std::size_t second = html.find("<svg class=\"chart location\"") + 1;
    const std::string means = svgOf(html, "chart location", second);
    ASSERT_FALSE(means.empty());
    EXPECT_NE(means.find("X-bar"), std::string::npos);
    EXPECT_EQ(means.find("lsl"), std::string::npos) << means;
    EXPECT_EQ(means.find("usl"), std::string::npos);
    EXPECT_NE(means.find("class=\"lvl base\""), std::string::npos);
    // That controller's spec limits still appear on its histogram.
    EXPECT_NE(svgOf(html, "histogram", second).find("lsl"), std::string::npos);
    ::unsetenv("TZ");
    ::tzset();
}

// The count per rule and chart of every violation, listed or not.
TEST(SpcReport, ViolationsAreCountedPerRuleAndChartInATable)
{
    spc::SpcAnalysis analysis;
    analysis.controllers = {shifted(2, 5)};
    const spc::ControllerAnalysis& a = analysis.controllers[0];
    ASSERT_GT(a.violationCounts.total, 0u);
    std::string html;
    reportOf(analysis, {shell::Language::English, "0.1.0"}, &html);
    const std::size_t at = html.find("<table class=\"violation-counts\">");
    ASSERT_NE(at, std::string::npos);
    const std::string table = html.substr(at, html.find("</table>", at) - at);
    std::uint64_t rows = 0, sum = 0;
    for (int rule = 1; rule <= spc::kRuleCount; ++rule)
        for (const auto side : {spc::ChartSide::Location, spc::ChartSide::Dispersion}) {
            const std::uint64_t n =
                (side == spc::ChartSide::Location ? a.violationCounts.location : a.violationCounts.dispersion)[rule - 1];
            // A rule with no count on a chart has no row; the row count at the end checks this.
            if (n == 0) continue;
            ++rows;
            sum += n;
            // A row starts with the rule number and a colon, followed by its name. The same rule
            // may have a row on each chart, so every row that starts this way is tried until one
            // holds the chart and the count.
            const std::string row = "<tr><td>" + std::to_string(rule) + ": ";
            // The dispersion chart is labelled R in this table.
            const std::string chart = side == spc::ChartSide::Location ? "X-bar" : "R";
            const std::string cells = "<td>" + chart + "</td><td class=\"num\">" + std::to_string(n) + "</td></tr>";
            bool found = false;
            for (std::size_t r = table.find(row); r != std::string::npos && !found; r = table.find(row, r + 1))
                found = table.substr(r, table.find("</tr>", r) + 5 - r).find(cells) != std::string::npos;
            EXPECT_TRUE(found) << rule << " " << chart << " " << n << "\n" << table;
        }
    EXPECT_EQ(sum, a.violationCounts.total);
    std::size_t shown = 0;
    // Every row opening with a data cell is counted, so the table may hold only the rows for
    // nonzero counts.
    for (std::size_t p = table.find("<tr><td>"); p != std::string::npos; p = table.find("<tr><td>", p + 1)) ++shown;
    EXPECT_EQ(shown, rows);
}

TEST(SpcReport, NonNumbersHugeValuesAndForeignFileNamesGiveValidOutput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The range between +1e308 and -1e308 overflows to infinity in doubles, because 2e308 is more
    // than the largest double.
    spc::ControllerAnalysis huge = analyse(1, {1e308, -1e308, 1e308, 0, 1e308, -1e308, 5, 1e308},
                                           options(1, 4, spc::SpecLimits{-1e308, 1e308, 1e308}));
    spc::ControllerAnalysis broken = drift(3);
    // Values are set by hand after the engine has run, to bring NaN and infinity to the report's
    // formatting and drawing.
    broken.capability.mean = nan;
    broken.capability.sigmaWithin = nan;
    broken.capability.sigmaOverall = std::numeric_limits<double>::infinity();
    broken.capability.within = spc::IndexPair{nan, nan};
    broken.options.spec = spc::SpecLimits{nan, nan, nan};
    broken.limits->location.upper = nan;
    broken.values.push_back(nan);
    // An extra point at second 100 whose numbers are NaN.
    broken.points.push_back({100, testing::at(100), nan, nan, testing::at(100)});
    // The huge but finite value is drawn and marked; the NaN one below only adds to the listed
    // count, since markedPoints skips it.
    broken.violations.push_back({1, spc::ChartSide::Location, 100, testing::at(100), 1e308, testing::at(100)});
    broken.violations.push_back({1, spc::ChartSide::Location, 101, testing::at(101), nan, testing::at(101)}); // listed, not drawn
    // With no values there is no baseline, so there are no limits and no capability.
    spc::ControllerAnalysis empty = analyse(4, {}, options(5, 25, std::nullopt));

    spc::SpcAnalysis analysis;
    // The first name's bytes must come back as escaped \x text and never appear raw in the HTML;
    // the second name holds the characters HTML must escape.
    analysis.files = {"/data/\x93\xfa\x96{.csv", "/data/<&>\"'.csv"};
    analysis.controllers = {huge, broken, empty};
    std::string html;
    // Japanese, with an empty version.
    const json r = reportOf(analysis, {shell::Language::Japanese, ""}, &html);
    ASSERT_FALSE(r.is_discarded());
    ASSERT_FALSE(r.contains("error")) << r["error"];
    EXPECT_EQ(r["lang"], "ja");
    EXPECT_EQ(r["files"], json({"/data/\\x93\\xFA\\x96{.csv", "/data/<&>\"'.csv"}));
    EXPECT_EQ(html.find("\x93\xfa\x96{"), std::string::npos);
    ASSERT_EQ(r["sections"].size(), 3u);
    for (const json& s : r["sections"]) {
        EXPECT_EQ(s["bad"], json::array()) << s["id"];
        EXPECT_EQ(s["svgs"], json({"chart location", "chart dispersion", "histogram"})) << s["id"];
    }
    EXPECT_GT(r["sections"][0]["bars"].get<int>(), 0); // the histogram of +-1e308
    EXPECT_EQ(r["sections"][2]["bars"], 0);
    const json& h = r["sections"][0]["cells"];
    EXPECT_EQ(h["mean"], text::fixedText(huge.capability.mean, 6));
    // In Japanese, the third label is the target's Japanese label.
    EXPECT_EQ(h["spec"], "LSL " + text::fixedText(-1e308, 4) + ", USL " + text::fixedText(1e308, 4) +
                             ", \xE7\x9B\xAE\xE6\xA8\x99\xE5\x80\xA4 " + text::fixedText(1e308, 4));
    const json& b = r["sections"][1]["cells"];
    // NaN prints as "nan" and infinity as "inf".
    EXPECT_EQ(b["mean"], "nan");
    EXPECT_EQ(b["sigma_within"], "nan");
    EXPECT_EQ(b["sigma_overall"], "inf");
    EXPECT_EQ(b["cp"], "nan");
    EXPECT_EQ(b["location_ucl"], "nan");
    EXPECT_EQ(r["sections"][1]["marks"]["chart location"], testing::markedPoints(broken, spc::ChartSide::Location));
    EXPECT_EQ(r["sections"][1]["listed"], std::min<std::size_t>(broken.violations.size(), 500));
    const json& e = r["sections"][2]["cells"];
    EXPECT_EQ(e["count"], "0");
    EXPECT_EQ(e["mean"], "");
    EXPECT_EQ(e["cp"], "");
    EXPECT_EQ(e.count("location_cl"), 0u); // no limits before the baseline
}

TEST(SpcReport, LongSeriesIsThinnedButEveryViolationIsMarked)
{
    // One controller over 24 hours at 5 ticks/s: 432000 values, 40 of them far out.
    std::vector<double> v(432000);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A linear congruential generator; the arithmetic wraps modulo 2^32 in uint32.
        seed = seed * 1664525u + 1013904223u;
        // seed >> 8 keeps 24 bits, and dividing by 2^24 gives [0, 1). The values therefore lie
        // within 1 +- 0.0005.
        v[i] = 1 + 0.001 * (static_cast<double>(seed >> 8) / (1u << 24) - 0.5);
        // i % 10000 == 5000 holds at 5000, 15000, ..., 425000, which is 43 indices, each set far
        // out to 1.5.
        if (i % 10000 == 5000) v[i] = 1.5;
    }
    // Only rule 1 is judged.
    const spc::ControllerAnalysis a = analyse(0, v, options(1, 25, std::nullopt, spc::RuleSet::none().with(1)));
    std::size_t location = 0;
    for (const spc::Violation& x : a.violations) location += x.chart == spc::ChartSide::Location;
    ASSERT_EQ(location, 43u); // each far point
    spc::SpcAnalysis analysis;
    analysis.controllers = {a};
    std::string html;
    const json r = reportOf(analysis, {}, &html);
    ASSERT_FALSE(r.contains("error"));
    EXPECT_EQ(r["sections"][0]["marks"]["chart location"], location);
    // Every violation is listed, because the count stays under the default limit.
    EXPECT_EQ(r["sections"][0]["listed"], a.violations.size());
    // Eight such controllers stay within a few MB.
    EXPECT_LT(html.size(), 300u * 1024) << html.size();
}

TEST(SpcReport, ListsAtMostTheChosenNumberOfViolations)
{
    spc::SpcAnalysis analysis;
    analysis.controllers = {shifted(0, 5)};
    const std::size_t all = analysis.controllers[0].violations.size();
    ASSERT_GT(all, 3u);
    ReportSettings settings;
    settings.listedViolations = 3;
    std::string html;
    const json r = reportOf(analysis, settings, &html);
    // The cut applies only to the list; the marks below still count every violation.
    EXPECT_EQ(r["sections"][0]["listed"], 3);
    EXPECT_EQ(r["sections"][0]["marks"]["chart location"],
              testing::markedPoints(analysis.controllers[0], spc::ChartSide::Location));
    EXPECT_EQ(r["sections"][0]["marks"]["chart dispersion"],
              testing::markedPoints(analysis.controllers[0], spc::ChartSide::Dispersion));
    // The rest of the violations is announced; with 10 violations it would read "7 more
    // violations".
    EXPECT_NE(html.find(std::to_string(all - 3) + " more violations"), std::string::npos);
}

TEST(SpcReport, TextsFollowTheLanguage)
{
    spc::SpcAnalysis analysis;
    analysis.controllers = {drift(0)};
    const std::string en = spcReportHtml(analysis, {shell::Language::English, "1.2"});
    const std::string ja = spcReportHtml(analysis, {shell::Language::Japanese, "1.2"});
    EXPECT_NE(en.find("<h3>Capability</h3>"), std::string::npos);
    // In Japanese no English heading may remain.
    EXPECT_NE(ja.find("<h3>\xE5\xB7\xA5\xE7\xA8\x8B\xE8\x83\xBD\xE5\x8A\x9B</h3>"), std::string::npos); // 工程能力
    EXPECT_EQ(ja.find("Capability"), std::string::npos);
    for (const std::string* html : {&en, &ja}) {
        // The report's mark sits right at the generator tag, within the first 200 bytes.
        EXPECT_EQ(html->find(kReportMark), html->find("<meta name=\"generator\""));
        EXPECT_NE(html->find("<meta name=\"generator\" content=\"Tavimo 1.2\"/>"), std::string::npos);
        EXPECT_LT(html->find(kReportMark), 200u);
    }
}

TEST(SpcReport, RuleListNamesTheRulesOn)
{
    using spc::RuleSet;
    // A run of two rules is written as two numbers ("1, 2"), and the runs 1-8, 1-4 and 5-8 as
    // ranges; no rules give an empty string.
    const std::pair<RuleSet, std::string> cases[] = {
        {RuleSet::all(), "1-8"},
        {RuleSet::westernElectric(), "1-4"},
        {RuleSet::none(), ""},
        {RuleSet::all().with(2, false).with(4, false), "1, 3, 5-8"},
        {RuleSet::none().with(1).with(2).with(8), "1, 2, 8"},
    };
    for (const auto& [rules, text] : cases) EXPECT_EQ(ruleList(rules), text);
}

} // namespace
} // namespace tavimo::report
