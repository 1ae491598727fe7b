// tavimo-cli spc's report header: every field, with markup characters,
// Japanese and bytes that are not UTF-8, reads back from the report (parsed
// as XML) and the JSON exactly as given, so escaped exactly once; the
// operator fills "prepared by" of the sign-off block. Without the options
// the report has the catalog's title, no header rows, an empty sign-off
// block and the JSON a header of nulls. A field over its length exits 2 and
// writes nothing: an earlier report stays byte for byte, no new file.
#include "../core/files/temp_folder.h"
#include "json_lines.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::files::testing::writeAll;
using tavimo::testkit::jsonLines;
using tavimo::testkit::runProgram;

// ID0 in 40 records, one every 200 ms (UTC).
std::string recording()
{
    std::string out = "time,ID0 value [mm],ID0 judgement\r\n";
    for (int i = 0; i < 40; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "2026-12-13T10:00:%02d.%03d+00:00,%.4f,GO\r\n", i / 5, i % 5 * 200,
                      1.0 + 0.001 * ((i * 7) % 5 - 2));
        out += line;
    }
    return out;
}

std::string times(const std::string& text, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

class CliSpcHeader : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        ::setenv("TZ", "UTC", 1);
        writeAll(file_, recording());
    }

    nlohmann::json check(const std::string& report)
    {
        const auto checked = runProgram("/usr/bin/python3", {TAVIMO_REPORT_CHECK, "xml", report});
        EXPECT_EQ(checked.status, 0) << checked.err;
        auto html = nlohmann::json::parse(checked.out);
        EXPECT_FALSE(html.contains("error")) << html.dump();
        return html;
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    TempFolder folder_;
    std::string file_ = (folder_ / "r.csv").string();
};

TEST_F(CliSpcHeader, EveryFieldReadsBackExactlyFromTheReportAndTheJson)
{
    struct Field {
        const char* option;
        const char* key;
        std::string value;
    };
    const Field fields[] = {
        {"--title", "title", "Line 3 <final> & \"signed\""},
        {"--part", "part", "Bracket <b>A&amp;B</b> 'x'"},
        {"--characteristic", "characteristic", "\xC3\x98 12.5 \xC2\xB1" "0.02 mm"},
        {"--gauge", "gauge", "渦電流センサー #7 ]]> <!-- -->"},
        {"--operator", "operator", "山田 太郎 <yamada@example.com>"},
        {"--comment", "comment", "first line\nsecond: 5 < 6 && 7 > 6\n第三行"},
    };
    const std::string report = path("report.html");
    std::vector<std::string> args{"spc", file_, "--json", "--html", report};
    for (const Field& f : fields) args.insert(args.end(), {f.option, f.value});
    const auto r = runProgram(TAVIMO_CLI, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = jsonLines(r.out);
    ASSERT_FALSE(out.empty());
    for (const Field& f : fields) EXPECT_EQ(out[0]["header"][f.key], f.value) << f.key;

    const auto html = check(report);
    EXPECT_EQ(html["title"], fields[0].value);
    EXPECT_EQ(html["h1"], nlohmann::json::array({fields[0].value}));
    ASSERT_EQ(html["header"].size(), 5u) << html["header"].dump();
    for (std::size_t i = 1; i < std::size(fields); ++i) EXPECT_EQ(html["header"][fields[i].key], fields[i].value);
    EXPECT_EQ(html["signoff"], nlohmann::json({{"prepared_by", fields[4].value}, {"approved_by", ""}, {"signed_on", ""}}));
    // In the bytes: the given "&amp;" is text, escaped once like any other.
    const std::string bytes = readAll(report);
    EXPECT_NE(bytes.find("Bracket &lt;b&gt;A&amp;amp;B&lt;/b&gt; &#39;x&#39;"), std::string::npos);

    // Bytes that are not UTF-8 (and a control byte) break neither document:
    // the report shows them as \xHH, the JSON carries each as U+00XX.
    const auto odd = runProgram(TAVIMO_CLI, {"spc", file_, "--json", "--html", report, "--part", "caf\xE9 \x01 \xE6\x97"});
    ASSERT_EQ(odd.status, 0) << odd.err;
    const auto oddOut = jsonLines(odd.out);
    ASSERT_FALSE(oddOut.empty());
    EXPECT_EQ(oddOut[0]["header"]["part"], "caf\xC3\xA9 \x01 \xC3\xA6\xC2\x97");
    EXPECT_TRUE(oddOut[0]["header"]["title"].is_null());
    const auto oddHtml = check(report);
    EXPECT_EQ(oddHtml["header"], nlohmann::json({{"part", "caf\\xE9 \\x01 \\xE6\\x97"}}));
    EXPECT_EQ(oddHtml["signoff"]["prepared_by"], "");

    // No option (or an empty one): the catalog's title, no header rows, nulls.
    const auto plain = runProgram(TAVIMO_CLI, {"spc", file_, "--json", "--html", report, "--operator", ""});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const auto plainOut = jsonLines(plain.out);
    ASSERT_FALSE(plainOut.empty());
    EXPECT_EQ(plainOut[0]["header"], nlohmann::json({{"title", nullptr}, {"part", nullptr}, {"characteristic", nullptr},
                                                     {"gauge", nullptr}, {"operator", nullptr}, {"comment", nullptr}}));
    const auto plainHtml = check(report);
    EXPECT_EQ(plainHtml["h1"], nlohmann::json::array({"SPC report"}));
    EXPECT_TRUE(plainHtml["header"].empty());
    EXPECT_EQ(plainHtml["signoff"], nlohmann::json({{"prepared_by", ""}, {"approved_by", ""}, {"signed_on", ""}}));
}

TEST_F(CliSpcHeader, AFieldOverItsLengthExitsTwoAndWritesNothing)
{
    const std::string report = path("report.html");
    ASSERT_EQ(runProgram(TAVIMO_CLI, {"spc", file_, "--html", report}).status, 0);
    const std::string before = readAll(report);
    const std::string fresh = path("new.html");
    // Lengths count characters, not bytes: 200 Japanese ones (600 bytes) fit.
    struct Case {
        const char* option;
        std::string value;
        bool fits;
    };
    const Case cases[] = {
        {"--title", std::string(200, 'a'), true},     {"--title", std::string(201, 'a'), false},
        {"--part", times("部", 200), true},           {"--part", times("部", 201), false},
        {"--characteristic", std::string(201, 'c'), false},
        {"--gauge", times("\xFF", 201), false},       {"--operator", times("o", 200) + "\xE6", false},
        {"--comment", times("あ", 2000), true},       {"--comment", times("\n", 2001), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " of " + std::to_string(c.value.size()) + " bytes");
        if (c.fits) {
            const auto r = runProgram(TAVIMO_CLI, {"spc", file_, "--json", "--html", fresh, c.option, c.value});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(jsonLines(r.out).at(0)["header"][std::string(c.option).substr(2)], c.value);
            std::filesystem::remove(fresh);
            continue;
        }
        for (const std::string& target : {report, fresh}) {
            const auto r = runProgram(TAVIMO_CLI, {"spc", file_, "--json", "--html", target, c.option, c.value});
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            const std::string most = std::string(c.option) == "--comment" ? "at most 2000" : "at most 200";
            EXPECT_NE(r.err.find(c.option), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(most), std::string::npos) << r.err;
        }
        EXPECT_EQ(readAll(report), before);
        EXPECT_FALSE(std::filesystem::exists(fresh));
    }
}

} // namespace
