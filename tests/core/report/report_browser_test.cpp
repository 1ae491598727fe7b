// The report in a real browser (headless Chromium, offline: every request
// would go to a proxy that is not there): its screenshot shows the charts in
// their colours, its DOM holds every SVG, and its network log holds no
// request beyond the file itself.
#include "report/spc_report.h"
#include "report_fixture.h"

#include "../files/temp_folder.h"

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

} // namespace
} // namespace tavimo::report
