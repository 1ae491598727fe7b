// The report in a real browser (headless Chromium, offline: every request
// would go to a proxy that is not there): its screenshot shows the charts in
// their colours, its DOM holds every SVG, and its network log holds no
// request beyond the file itself; the capability's bounds, ppm, normality,
// percentile indices and a process not in control read in the page as the
// browser lays it out, in English and Japanese; so do the user's header
// fields (markup given shows as that text) and the sign-off block.
#include "report/spc_report.h"
#include "report_fixture.h"

#include "catalog/catalog.h"
#include "catalog/fill_in.h"

#include "../files/temp_folder.h"
#include "../spc/capability_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace tavimo::report {
namespace {

using files::testing::readAll;
using files::testing::TempFolder;
using files::testing::writeAll;

using testing::kBrowser;

std::string browser(const TempFolder& folder, const std::string& what, const std::filesystem::path& page)
{
    return testing::browserCommand(folder / "profile", what, page);
}

spc::SpcAnalysis sample()
{
    std::vector<double> v;
    for (int i = 0; i < 200; ++i) v.push_back(2 + 0.01 * ((i * 37) % 23 - 11) + (i >= 150 ? 0.2 : 0));
    spc::SpcOptions o;
    o.subgroupSize = 4;
    o.baseline = 25;
    o.spec = spc::SpecLimits{1.7, 2.4, 2.05};
    spc::SpcAnalysis analysis;
    analysis.files = {"/data/line 1.csv"};
    analysis.first = testing::at(0);
    analysis.last = testing::at(199);
    analysis.controllers = {testing::analyse(1, v, o)};
    return analysis;
}

TEST(ReportInBrowser, ShowsTheChartsAndFetchesNothing)
{
    if (!std::filesystem::exists(kBrowser)) GTEST_SKIP() << kBrowser << " is missing: the browser check is skipped";
    TempFolder folder;
    const auto page = folder / "report.html";
    const spc::SpcAnalysis analysis = sample();
    ASSERT_FALSE(analysis.controllers[0].violations.empty());
    writeAll(page, spcReportHtml(analysis, {shell::Language::English, "0.1.0"}));

    const auto shot = folder / "shot.png", netLog = folder / "net.json";
    testing::run(browser(folder, "--screenshot='" + shot.string() + "' --window-size=1240,1754 --log-net-log='" +
                                     netLog.string() + "'",
                         page));
    ASSERT_TRUE(std::filesystem::exists(shot));
    const nlohmann::json png = testing::check("png", shot);
    ASSERT_FALSE(png.is_discarded());
    EXPECT_EQ(png["width"], 1240);
    EXPECT_EQ(png["height"], 1754);
    const nlohmann::json& colours = png["colours"];
    EXPECT_GT(colours["series"].get<int>(), 300) << png;  // the plotted lines
    EXPECT_GT(colours["bar"].get<int>(), 3000) << png;    // histogram bars
    EXPECT_GT(colours["normal"].get<int>(), 100) << png;  // the fitted curve
    EXPECT_GT(colours["mark"].get<int>(), 20) << png;     // violation marks
    EXPECT_GT(colours["heading"].get<int>(), 2000) << png;
    EXPECT_LT(png["white"].get<double>(), 0.97 * png["pixels"].get<double>()) << png;

    // Every URL the browser touched is the page itself.
    const std::string log = readAll(netLog);
    ASSERT_FALSE(log.empty());
    const std::regex url(R"((https?|wss?|ftp)://)");
    EXPECT_FALSE(std::regex_search(log, url)) << "a network request was made";

    const std::string dom = testing::run(browser(folder, "--dump-dom", page));
    std::size_t svgs = 0;
    for (std::size_t at = dom.find("<svg "); at != std::string::npos; at = dom.find("<svg ", at + 1)) ++svgs;
    EXPECT_EQ(svgs, 3u);
    // The marks: "Mx yh0" each, in the paths of class vm.
    std::size_t marks = 0;
    for (std::size_t at = dom.find("class=\"vm\" d=\""); at != std::string::npos;
         at = dom.find("class=\"vm\" d=\"", at + 1)) {
        const std::size_t end = dom.find('"', at + 14);
        for (std::size_t m = at + 14; m < end; ++m) marks += dom[m] == 'M';
    }
    const spc::ControllerAnalysis& a = analysis.controllers[0];
    EXPECT_EQ(marks, testing::markedPoints(a, spc::ChartSide::Location) +
                         testing::markedPoints(a, spc::ChartSide::Dispersion));
}

// The text of the element that carries data-key="KEY" in the browser's DOM
// (a table row's value cell, or a note), or "" when there is none.
std::string keyed(const std::string& dom, const std::string& key)
{
    const std::size_t at = dom.find("data-key=\"" + key + "\"");
    if (at == std::string::npos) return {};
    std::size_t from = dom.find('>', at) + 1;
    if (dom.compare(at - 4, 4, "<tr ") == 0) from = dom.find('>', dom.find("<td", at)) + 1; // the row's value
    return dom.substr(from, dom.find('<', from) - from);
}

TEST(ReportInBrowser, ShowsTheCapabilityThatCanBeSignedInBothLanguages)
{
    if (!std::filesystem::exists(kBrowser)) GTEST_SKIP() << kBrowser << " is missing: the browser check is skipped";
    // Skewed values (not normal) against two limits; an I-MR baseline with
    // an outlier, frozen again without it; the same kept whole (not in control).
    const std::vector<double> outlier{0.10, 0.12, 0.10, 0.12, 0.10, 0.30, 0.10, 0.12, 0.10, 0.12, 0.11, 0.11};
    spc::SpcOptions two;
    two.spec = spc::SpecLimits{0.245, 0.27, std::nullopt};
    spc::SpcOptions upper;
    upper.baseline = 10;
    upper.spec = spc::SpecLimits{std::nullopt, 0.5, std::nullopt};
    spc::SpcOptions excluding = upper;
    excluding.excludeViolations = true;
    spc::SpcAnalysis analysis;
    analysis.files = {"/data/line 1.csv"};
    analysis.first = testing::at(0);
    analysis.last = testing::at(39);
    analysis.controllers = {testing::analyse(0, spc::testing::kSkewedValues, two), testing::analyse(1, outlier, excluding),
                            testing::analyse(2, outlier, upper)};
    ASSERT_TRUE(analysis.controllers[0].capability.percentile);
    ASSERT_EQ(analysis.controllers[0].inControl, false);
    ASSERT_EQ(analysis.controllers[0].violations.at(0).index, 18u);
    for (const auto language : {shell::Language::English, shell::Language::Japanese}) {
        SCOPED_TRACE(language == shell::Language::English ? "English" : "Japanese");
        const auto text = [language](shell::Msg m) { return shell::Catalog::instance().text(m, language); };
        TempFolder folder;
        const auto page = folder / "report.html";
        writeAll(page, spcReportHtml(analysis, {language, "0.1.0"}));
        const std::string dom = testing::run(browser(folder, "--dump-dom", page));
        // The sections in order: the skewed one first.
        const std::size_t second = dom.find("data-id=\"1\""), third = dom.find("data-id=\"2\"");
        ASSERT_NE(second, std::string::npos);
        ASSERT_NE(third, std::string::npos);
        const std::string one = dom.substr(0, second), two = dom.substr(second, third - second), three = dom.substr(third);
        // Worked by hand from the values (see the capability tests).
        EXPECT_EQ(keyed(one, "ppk_ci95"), shell::fillIn(text(shell::Msg::ReportInterval), {"0.553", "0.944"}));
        EXPECT_EQ(keyed(one, "ppm_expected"), "12693.0");
        EXPECT_EQ(keyed(one, "ppm_observed"), "0.0");
        EXPECT_EQ(keyed(one, "ad"), "1.404");
        EXPECT_EQ(keyed(one, "ad_p"), "0.0011");
        EXPECT_EQ(keyed(one, "median"), "0.253850");
        EXPECT_EQ(keyed(one, "pp_percentile"), "1.557");
        EXPECT_EQ(keyed(one, "ppk_percentile"), "1.322");
        EXPECT_EQ(keyed(one, "indices"), text(shell::Msg::ReportIndicesPercentile));
        // Its baseline of 25 breaks rule 4 at subgroup 18 itself.
        EXPECT_EQ(keyed(one, "not_in_control"), text(shell::Msg::ReportNotInControl));
        // Frozen again without subgroups 5 and 6; one-sided: Cpu, no Cp.
        EXPECT_EQ(keyed(two, "excluded"), "5, 6");
        EXPECT_EQ(keyed(two, "cp"), "");
        EXPECT_NE(two.find("<th>Cpu</th>"), std::string::npos);
        EXPECT_EQ(keyed(two, "not_in_control"), "");
        EXPECT_EQ(keyed(three, "not_in_control"), text(shell::Msg::ReportNotInControl));
        EXPECT_EQ(keyed(three, "excluded"), "");
        for (const auto m : {shell::Msg::ReportPpmExpected, shell::Msg::ReportAdP, shell::Msg::ReportPpPercentile,
                             shell::Msg::ReportExcluded})
            EXPECT_NE(dom.find(text(m)), std::string::npos) << text(m);
        EXPECT_NE(one.find(shell::fillIn(text(shell::Msg::ReportBounds), {"Ppk"})), std::string::npos);
        EXPECT_NE(two.find(shell::fillIn(text(shell::Msg::ReportBounds), {"Cpu"})), std::string::npos);
    }
}

// Text as the browser's DOM serialiser writes it: &, < and > escaped.
std::string dumped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

TEST(ReportInBrowser, ShowsTheHeaderAndTheSignOffInBothLanguages)
{
    if (!std::filesystem::exists(kBrowser)) GTEST_SKIP() << kBrowser << " is missing: the browser check is skipped";
    ReportHeader header;
    header.title = "Line 3 <final> & \"signed\"";
    header.part = "Bracket <b>A&amp;B</b>";
    header.characteristic = "\xC3\x98 12.5 \xC2\xB1" "0.02 mm";
    header.gauge = "渦電流センサー #7";
    header.operatorName = "山田 <QA>";
    header.comment = "one\ntwo & three";
    const spc::SpcAnalysis analysis = sample();
    for (const auto language : {shell::Language::English, shell::Language::Japanese}) {
        SCOPED_TRACE(language == shell::Language::English ? "English" : "Japanese");
        const auto text = [language](shell::Msg m) { return shell::Catalog::instance().text(m, language); };
        TempFolder folder;
        const auto page = folder / "report.html";
        ReportSettings settings{language, "0.1.0"};
        settings.header = header;
        writeAll(page, spcReportHtml(analysis, settings));
        const std::string dom = testing::run(browser(folder, "--dump-dom", page));
        EXPECT_NE(dom.find("<title>" + dumped(*header.title) + "</title>"), std::string::npos);
        EXPECT_NE(dom.find("<h1>" + dumped(*header.title) + "</h1>"), std::string::npos);
        EXPECT_EQ(keyed(dom, "part"), dumped(*header.part));
        EXPECT_EQ(keyed(dom, "characteristic"), *header.characteristic);
        EXPECT_EQ(keyed(dom, "gauge"), *header.gauge);
        EXPECT_EQ(keyed(dom, "operator"), dumped(*header.operatorName));
        EXPECT_EQ(keyed(dom, "comment"), dumped(*header.comment));
        EXPECT_EQ(keyed(dom, "prepared_by"), dumped(*header.operatorName));
        EXPECT_EQ(keyed(dom, "approved_by"), "");
        EXPECT_EQ(keyed(dom, "signed_on"), "");
        for (const auto m : {shell::Msg::ReportPart, shell::Msg::ReportCharacteristic, shell::Msg::ReportGauge,
                             shell::Msg::ReportOperator, shell::Msg::ReportComment, shell::Msg::ReportPreparedBy,
                             shell::Msg::ReportApprovedBy, shell::Msg::ReportSignDate})
            EXPECT_NE(dom.find("<th>" + text(m) + "</th>"), std::string::npos) << text(m);
        // The header under the title, the sign-off after the last controller.
        EXPECT_LT(dom.find("data-key=\"part\""), dom.find("class=\"files\""));
        const std::size_t signOff = dom.find("<h3>" + text(shell::Msg::ReportSignOff) + "</h3>");
        ASSERT_NE(signOff, std::string::npos);
        EXPECT_GT(signOff, dom.rfind("<section"));
        EXPECT_LT(signOff, dom.find("<footer"));
    }
}

} // namespace
} // namespace tavimo::report
