// The gauge studies' reports read back as XML in both languages (every
// figure in its cell with its quantity's decimals, the verdict, the charts'
// lines, no reference outside the file, every coordinate a number) and
// shown in headless Chromium (the run chart, the fitted line and the mean
// biases in their colours, no request made).
#include "report/gauge_report.h"
#include "report_fixture.h"

#include "../files/temp_folder.h"
#include "catalog/catalog.h"
#include "text/quantity_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace tavimo::report {
namespace {

using files::testing::readAll;
using files::testing::TempFolder;
using files::testing::writeAll;

using testing::kBrowser;

// A type 1 study of controller 2: 30 readings against reference 5 with tolerance 0.1. The offset
// (i*7)%5-2 runs -2, 0, 2, -1, 1 for i = 0 to 4 and then repeats. Every reading therefore lies
// within 5.002 ± 0.001. The file name holds a space and an ampersand, and the report must give
// them back unchanged.
gauge::Type1Study type1()
{
    gauge::Type1Study r;
    r.files = {"/data/ref 5 & more.csv"};
    r.first = testing::at(0);
    r.last = testing::at(29);
    r.id = 2;
    r.ref = 5;
    r.tol = 0.1;
    gauge::Type1Readings readings;
    for (int i = 0; i < 30; ++i) readings.add(5.002 + 0.0005 * ((i * 7) % 5 - 2), testing::at(i));
    // The result is worked from the running sums, while the run chart takes the stored points.
    // Both come from the same readings.
    r.result = gauge::type1Study(readings.sums, r.ref, r.tol);
    r.readings = readings.chart.points();
    return r;
}

// A linearity study at references 1 to 4, six readings each, 24 in all. The bias is 0.002 -
// 0.0008k plus 0.0003 times -1, 1 or 0 from (i*5)%3-1. For k = 1 the readings centre on a bias of
// 0.0012, and each step of k lowers it by 0.0008.
gauge::LinearityStudy linearity()
{
    gauge::LinearityStudy r;
    r.id = 1;
    r.pv = 0.5;
    std::vector<gauge::ReferenceReadings> refs;
    for (int k = 1; k <= 4; ++k) {
        gauge::ReferenceReadings g;
        g.ref = k;
        for (int i = 0; i < 6; ++i) g.add(k + 0.002 - 0.0008 * k + 0.0003 * ((i * 5) % 3 - 1));
        refs.push_back(g);
        // Each source keeps its own file name and the counts of its distinct biases. The chart
        // test later sums these to expect its dots.
        r.sources.push_back({{"ref" + std::to_string(k) + ".csv"}, g.biases.counts()});
    }
    r.result = gauge::linearityStudy(refs, r.pv);
    return r;
}

// Reports are checked against the catalog's own wording, so the tests hold in either language
// without fixed strings.
std::string catalogText(shell::Msg id, shell::Language language)
{
    return shell::Catalog::instance().text(id, language);
}

// The same study is rendered once per language. Each figure is compared with quantityText for its
// quantity, so the expected decimals follow the formatter. The reference and tolerance read with
// four decimals.
TEST(GaugeReport, TheType1ReportHoldsEveryFigureInBothLanguages)
{
    TempFolder folder;
    const gauge::Type1Study r = type1();
    for (const shell::Language language : {shell::Language::English, shell::Language::Japanese}) {
        SCOPED_TRACE(language == shell::Language::Japanese ? "ja" : "en");
        const std::string html = type1ReportHtml(r, {language, "0.1.0"});
        EXPECT_NE(html.find(std::string(kReportMark)), std::string::npos);
        EXPECT_NE(html.find(catalogText(shell::Msg::GaugeType1Title, language)), std::string::npos);
        EXPECT_NE(html.find(catalogText(shell::Msg::GaugeCapable, language)), std::string::npos);
        const auto page = folder / "type1.html";
        writeAll(page, html);
        // The check reads the page back as XML. It yields the language, any network references,
        // the files, and per section the cells, SVG classes and bad coordinates.
        const nlohmann::json x = testing::check("xml", page);
        ASSERT_FALSE(x.contains("error")) << x;
        EXPECT_EQ(x["lang"], language == shell::Language::Japanese ? "ja" : "en");
        EXPECT_TRUE(x["network"].empty()) << x["network"];
        EXPECT_EQ(x["files"], nlohmann::json::array({"/data/ref 5 & more.csv"}));
        ASSERT_EQ(x["sections"].size(), 1u);
        const auto& s = x["sections"][0];
        EXPECT_EQ(s["id"], 2);
        EXPECT_TRUE(s["bad"].empty()) << s["bad"];
        EXPECT_EQ(s["svgs"], nlohmann::json::array({"chart run"}));
        const auto& c = s["cells"];
        EXPECT_EQ(c["ref"], "5.0000");
        EXPECT_EQ(c["tol"], "0.1000");
        EXPECT_EQ(c["n"], "30");
        EXPECT_EQ(c["mean"], text::quantityText(r.result.mean, text::Quantity::Mean));
        EXPECT_EQ(c["sigma"], text::quantityText(r.result.sigma, text::Quantity::Sigma));
        EXPECT_EQ(c["cg"], text::quantityText(*r.result.cg, text::Quantity::Index));
        EXPECT_EQ(c["cgk"], text::quantityText(*r.result.cgk, text::Quantity::Index));
        EXPECT_EQ(c["bias_p"], text::quantityText(*r.result.p, text::Quantity::Probability));
        EXPECT_EQ(c["verdict"], catalogText(shell::Msg::GaugeCapable, language));
        // The reference and its band as lines of the run chart.
        EXPECT_NE(html.find("class=\"lvl target\""), std::string::npos);
        EXPECT_NE(html.find("class=\"lvl usl\""), std::string::npos);
        EXPECT_NE(html.find("class=\"lvl lsl\""), std::string::npos);
        // The label sits at the reference plus a tenth of the tolerance: 5 + 0.1 × 0.1 = 5.010000.
        EXPECT_NE(html.find("+0.1 T 5.010000"), std::string::npos) << "ref + 0.1 T labelled";
    }
}

// Each cell of the fitted line, R² and linearity is checked against quantityText. The process
// variation 0.5 reads as 0.5000.
TEST(GaugeReport, TheLinearityReportHoldsEveryFigureInBothLanguages)
{
    TempFolder folder;
    const gauge::LinearityStudy r = linearity();
    for (const shell::Language language : {shell::Language::English, shell::Language::Japanese}) {
        SCOPED_TRACE(language == shell::Language::Japanese ? "ja" : "en");
        const std::string html = linearityReportHtml(r, {language, "0.1.0"});
        EXPECT_NE(html.find(catalogText(shell::Msg::GaugeLinearityTitle, language)), std::string::npos);
        const auto page = folder / "linearity.html";
        writeAll(page, html);
        const nlohmann::json x = testing::check("xml", page);
        ASSERT_FALSE(x.contains("error")) << x;
        EXPECT_TRUE(x["network"].empty()) << x["network"];
        // There is one file per reference source.
        EXPECT_EQ(x["files"].size(), 4u);
        const auto& s = x["sections"][0];
        EXPECT_TRUE(s["bad"].empty()) << s["bad"];
        EXPECT_EQ(s["svgs"], nlohmann::json::array({"chart bias"}));
        const auto& c = s["cells"];
        const gauge::LinearityResult& g = r.result;
        EXPECT_EQ(c["slope"], text::quantityText(g.slope.value, text::Quantity::Mean));
        EXPECT_EQ(c["slope_t"], text::quantityText(*g.slope.t, text::Quantity::Statistic));
        EXPECT_EQ(c["intercept_p"], text::quantityText(*g.intercept.p, text::Quantity::Probability));
        EXPECT_EQ(c["r2"], text::quantityText(*g.r2, text::Quantity::Statistic));
        EXPECT_EQ(c["pv"], "0.5000");
        EXPECT_EQ(c["linearity"], text::quantityText(*g.linearity, text::Quantity::Mean));
        EXPECT_EQ(c["readings"], "24");
        // One square per reference; one dot per distinct bias of each.
        std::size_t squares = 0, dots = 0, distinct = 0;
        // Each search restarts one past the last match, so every occurrence of the class is
        // counted once.
        for (std::size_t at = html.find("class=\"meanbias\""); at != std::string::npos;
             at = html.find("class=\"meanbias\"", at + 1))
            ++squares;
        for (std::size_t at = html.find("<circle class=\"dot\""); at != std::string::npos;
             at = html.find("<circle class=\"dot\"", at + 1))
            ++dots;
        // A bias repeated within a reference is drawn once, so the dots must match the sum of
        // distinct biases, not the 24 readings.
        for (const auto& source : r.sources) distinct += source.biases.size();
        EXPECT_EQ(squares, 4u);
        EXPECT_EQ(dots, distinct);
        EXPECT_NE(html.find("<line class=\"fit\""), std::string::npos);
    }
}

// The test is skipped when the browser binary is absent. Each page's screenshot must show more
// than least pixels of the chart's colour and over 2000 heading pixels. Its net log must name no
// URL scheme.
TEST(GaugeReport, BothReportsShowTheirChartsInABrowserAndFetchNothing)
{
    if (!std::filesystem::exists(kBrowser)) GTEST_SKIP() << kBrowser << " is missing: the browser check is skipped";
    TempFolder folder;
    const struct {
        const char* name;
        std::string html;
        const char* colour; // the chart's own colour
        int least;
    } pages[] = {
        {"type1.html", type1ReportHtml(type1(), {shell::Language::Japanese, "0.1.0"}), "series", 150},
        {"linearity.html", linearityReportHtml(linearity(), {shell::Language::English, "0.1.0"}), "meanbias", 100},
        {"linearity-ja.html", linearityReportHtml(linearity(), {shell::Language::Japanese, "0.1.0"}), "normal", 300},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        const auto page = folder / p.name, shot = folder / "shot.png", netLog = folder / "net.json";
        writeAll(page, p.html);
        // Removing the earlier screenshot lets the exists check prove this run produced one.
        std::filesystem::remove(shot);
        testing::run(testing::browserCommand(folder / "profile",
                                             "--screenshot='" + shot.string() +
                                                 "' --window-size=1240,1754 --log-net-log='" + netLog.string() + "'",
                                             page));
        ASSERT_TRUE(std::filesystem::exists(shot));
        const nlohmann::json png = testing::check("png", shot);
        ASSERT_FALSE(png.is_discarded());
        EXPECT_GT(png["colours"][p.colour].get<int>(), p.least) << png;
        EXPECT_GT(png["colours"]["heading"].get<int>(), 2000) << png;
        const std::string log = readAll(netLog);
        ASSERT_FALSE(log.empty());
        // Any scheme-prefixed URL in the log counts as a request. A page opened from disk leaves
        // none of these schemes.
        EXPECT_FALSE(std::regex_search(log, std::regex(R"((https?|wss?|ftp)://)"))) << "a network request was made";
    }
}

} // namespace
} // namespace tavimo::report
