// tavimo-cli as a script would use it, on its demo line and on tavimo-sim.
#include "run_program.h"
#include "catalog/catalog.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>
#include <sstream>
#include <unistd.h>

using tavimo::testkit::runProgram;

namespace {

// The demo line answers for IDs 0 to 3, and each output line starts with its ID, a space, "HT-01"
// and a space, so substr(0, 8) is exactly that prefix, e.g. "2 HT-01 " for ID 2; this holds only
// while IDs stay single digits.
TEST(Cli, DemoScanListsControllersZeroToThree)
{
    auto r = runProgram(TAVIMO_CLI, {"--demo", "scan"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto l = tavimo::testkit::outputLines(r.out);
    ASSERT_EQ(l.size(), 4u) << r.out;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(l[static_cast<size_t>(i)].substr(0, 8), std::to_string(i) + " HT-01 ");
}

// Status 0 is success, 1 a failure met while running (a value the controller refuses, no answer, a
// port that does not open) and 2 a usage error found before any exchange; for example HM 7 gives 1
// with "out of range" while HM abc gives 2 with "integer". ID 6 is not on the demo line (scan
// lists only 0 to 3), so that read gets no valid answer.
TEST(Cli, ExitStatusSaysSuccessFailureOrUsage)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* inErr; // expected part of the message
    } cases[] = {
        {{"--demo", "get", "HM", "--id", "1"}, 0, ""},
        {{"--demo", "set", "HM", "--id", "1", "3"}, 0, ""},
        {{"--demo", "set", "HM", "--id", "1", "7"}, 1, "out of range"},
        {{"--demo", "--timeout-index", "8", "get", "HM", "--id", "6"}, 1, "no valid answer"},
        {{"--demo", "set", "UC", "--id", "2", "1", "2"}, 1, "out of range"},
        {{"--demo", "get", "XX", "--id", "1"}, 2, "unknown command"},
        {{"--demo", "get", "HM"}, 2, "--id"},
        {{"--demo", "get", "HM", "--id", "9"}, 2, ""},
        {{"--demo", "set", "HM", "--id", "1", "abc"}, 2, "integer"},
        {{"--port", "/dev/tavimo-no-such-port", "get", "HM", "--id", "0"}, 1, "did not open"},
        {{"frobnicate"}, 2, ""},
    };
    // An empty inErr is found at position 0 of any string, so those cases check the status alone.
    for (const auto& c : cases) {
        auto r = runProgram(TAVIMO_CLI, c.args);
        std::string joined;
        // The joined arguments go into each failure message so the failing case can be told apart.
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(r.status, c.status) << joined << "\n" << r.err;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << joined << "\n" << r.err;
    }
}

TEST(Cli, GetPrintsParsedValuesAndRepeats)
{
    // --repeat 3 reads three times and prints one line per read.
    auto r = runProgram(TAVIMO_CLI, {"--demo", "get", "WT", "--id", "0", "--repeat", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto l = tavimo::testkit::outputLines(r.out);
    ASSERT_EQ(l.size(), 3u);
    // Three decimals with four places each.
    EXPECT_EQ(std::count(l[0].begin(), l[0].end(), ' '), 2);
    // rfind('.') finds the point of the last value, so four places leave five characters from it
    // to the end; for "0.7123 -0.2345 0.0042" the last '.' is at 16 and the size is 21, and 21 -
    // 16 = 5.
    EXPECT_EQ(l[0].size() - l[0].rfind('.'), 5u);
}

TEST(Cli, TalksToTheStandaloneSimulatorWithCheckCodes)
{
    // tavimo-sim prints its pty on the first line and runs until signalled.
    auto r = [] {
        // The simulator answers for IDs 0, 2 and 5 with check-code mode 1, and the tool must be
        // given the same --bcc to understand it; the simulator lives only inside the lambda, so it
        // is gone once the scan has run and before the assertions.
        tavimo::testkit::BackgroundProgram sim(TAVIMO_SIM, {"--ids", "0,2,5", "--bcc", "1"});
        EXPECT_FALSE(sim.firstLine().empty());
        return runProgram(TAVIMO_CLI, {"--port", sim.firstLine(), "--bcc", "1", "scan"});
    }();
    ASSERT_EQ(r.status, 0) << r.err;
    // Scan lists exactly the three answering IDs, in ascending order.
    auto l = tavimo::testkit::outputLines(r.out);
    ASSERT_EQ(l.size(), 3u) << r.out;
    EXPECT_EQ(l[0][0], '0');
    EXPECT_EQ(l[1][0], '2');
    EXPECT_EQ(l[2][0], '5');
}

} // namespace

namespace {

std::string tempPrefix()
{
    // The process ID keeps files of parallel runs apart and lets the cleanup remove this run's
    // files only.
    return "tavimo-e2e-" + std::to_string(::getpid()) + "-";
}

std::string tempPath(const std::string& name)
{
    // The name is appended directly, since googletest's TempDir() ends with a separator.
    return ::testing::TempDir() + tempPrefix() + name;
}

// Removes this run's files (and their .BAK copies) when the tests end.
class TempFileCleanup : public ::testing::Environment {
public:
    void TearDown() override
    {
        // The error_code overloads keep a missing folder or a failed removal from throwing during
        // teardown; rfind(prefix, 0) == 0 is a starts-with test, and remove_all also takes folders
        // such as "config".
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(::testing::TempDir(), ec))
            if (entry.path().filename().string().rfind(tempPrefix(), 0) == 0) std::filesystem::remove_all(entry.path(), ec);
    }
};
// Registration at namespace scope happens before the tests run; googletest takes ownership of the
// environment and calls its TearDown after the last test.
const auto* const cleanup = ::testing::AddGlobalTestEnvironment(new TempFileCleanup);

TEST(CliSettings, NewCheckAndExportAFile)
{
    const std::string tsd = tempPath("a.TSD"), txt = tempPath("a.TXT");
    // --head 2:4 is ID:TYPE, so the new file holds a head with ID 2, which the export then shows
    // as "[Setting of  ID 2]".
    auto r = runProgram(TAVIMO_CLI, {"settings", "new", "--out", tsd, "--head", "2:4"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = runProgram(TAVIMO_CLI, {"settings", "check", tsd});
    EXPECT_EQ(r.status, 0) << r.out;
    // A valid file makes check print nothing and exit 0.
    EXPECT_TRUE(r.out.empty());
    r = runProgram(TAVIMO_CLI, {"settings", "export", tsd, txt, "--language", "en"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = runProgram("/bin/cat", {txt});
    EXPECT_NE(r.out.find("[Setting of  ID 2]"), std::string::npos);
    EXPECT_NE(r.out.find("\r\n"), std::string::npos);

    // A value outside its window field is reported with its place.
    r = runProgram("/bin/sed", {"-i", "0,/^HI_TH_LEVEL=.*/s//HI_TH_LEVEL=1000/", tsd});
    ASSERT_EQ(r.status, 0);
    r = runProgram(TAVIMO_CLI, {"settings", "check", tsd});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "CONTROLLER0-0 HI_TH_LEVEL=1000: out of range; allowed -99.9989 to 99.9999\n");
    std::remove(tsd.c_str());
    // The .BAK name is the .TSD name with its last three characters replaced, e.g. a.TSD becomes
    // a.BAK.
    std::remove((tsd.substr(0, tsd.size() - 3) + "BAK").c_str());
    std::remove(txt.c_str());
}

TEST(CliSettings, FileFailuresAndBadArgumentsAreReported)
{
    // The catalog's message in English, as every message of the tool, then
    // the file and why, and nothing else.
    const auto& catalog = tavimo::shell::Catalog::instance();
    const auto english = tavimo::shell::Language::English;
    const std::string missing = tempPath("missing.TSD");
    auto r = runProgram(TAVIMO_CLI, {"settings", "check", missing});
    EXPECT_EQ(r.status, 1);
    // A file failure prints the catalog message, then the path and the system's reason in
    // parentheses, on stderr only.
    EXPECT_EQ(r.err, catalog.text(tavimo::shell::Msg::FileOpenFailed, english) + "\n(" + missing + ": No such file or directory)\n");
    EXPECT_EQ(r.out, "");
    const std::string x = tempPath("x.TSD");
    r = runProgram(TAVIMO_CLI, {"settings", "new", "--out", x, "--head", "9:1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavimo-cli: --head takes ID:TYPE with ID 0..7 and TYPE 0..6, not 9:1\n");
    // A refused --head is a usage error (2) and no file is created.
    EXPECT_FALSE(std::filesystem::exists(x));
    // /proc/tavimo does not exist, so the temporary file next to the target cannot be created and
    // the tool exits 1.
    r = runProgram(TAVIMO_CLI, {"settings", "new", "--out", "/proc/tavimo/x.TSD"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, catalog.text(tavimo::shell::Msg::FileCreateFailed, english) +
                         "\n(/proc/tavimo/x.TSD: create temporary file: No such file or directory)\n");
}

} // namespace

namespace {

std::string slurp(const std::string& path)
{
    auto r = runProgram("/bin/cat", {path});
    // A missing file reads as an empty string, not as a failure.
    return r.status == 0 ? r.out : std::string();
}

class CliFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keep the user's own configuration out of the way.
        configHome_ = tempPath("config");
        ::setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
    }
    void writeConfig(const std::string& text)
    {
        // writeConfig puts Tavimo.INI under configHome_, where the tool finds it through
        // XDG_CONFIG_HOME set in SetUp.
        const std::string folder = configHome_ + "/Orvik/Tavimo";
        ASSERT_EQ(runProgram("/bin/mkdir", {"-p", folder}).status, 0);
        // Binary mode keeps the CRLF endings as given, and each call replaces the previous
        // configuration.
        FILE* f = std::fopen((folder + "/Tavimo.INI").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::string configHome_;
};

TEST_F(CliFiles, CaptureWritesBlocksAndConvertGivesTheSameCsv)
{
    const std::string tmd = tempPath("c.TMD"), csv = tempPath("c.CSV"), again = tempPath("d.CSV");
    auto r = runProgram(TAVIMO_CLI,
                        {"--demo", "capture", "--seconds", "1", "--out", tmd, "--csv", csv, "--language", "en"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = slurp(tmd);
    ASSERT_GT(bytes.size(), 112u);
    // The captured file must be 112 bytes followed by whole blocks of 29712 bytes; any partial
    // block fails this modulo check.
    EXPECT_EQ((bytes.size() - 112) % 29712, 0u) << bytes.size();
    r = runProgram(TAVIMO_CLI, {"wave", "convert", tmd, "--csv", again, "--language", "en"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string first = slurp(csv);
    // Converting the captured file must give the same bytes as the CSV written during the capture.
    EXPECT_EQ(first, slurp(again));
    EXPECT_EQ(first.rfind("Line number,", 0), 0u) << first.substr(0, 80);
    EXPECT_NE(first.find("\r\n"), std::string::npos);

    // The separator and decimal character come from the configuration, and
    // the options override it.
    std::string semicolons = first;
    // The order matters: commas become semicolons first, then periods become commas; the other way
    // round, the new decimal commas would turn into semicolons too.
    std::replace(semicolons.begin(), semicolons.end(), ',', ';');
    std::replace(semicolons.begin(), semicolons.end(), '.', ',');
    // With LANGUAGE=1 the header text matches the English run, so only the two separators differ
    // from the first CSV.
    writeConfig("[ENVIRONMENT]\r\nCSV_SEPARATOR=1\r\nDECIMAL_SEPARATOR=1\r\nLANGUAGE=1\r\n");
    r = runProgram(TAVIMO_CLI, {"wave", "convert", tmd, "--csv", again});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(again), semicolons);
    r = runProgram(TAVIMO_CLI,
                   {"wave", "convert", tmd, "--csv", again, "--separator", "comma", "--decimal", "period"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(again), first);

    // The comma asked for both, from the configuration or from the options,
    // keeps the comma as separator and takes the period (as the window's CSV
    // settings show that pair).
    writeConfig("[ENVIRONMENT]\r\nCSV_SEPARATOR=0\r\nDECIMAL_SEPARATOR=1\r\nLANGUAGE=1\r\n");
    r = runProgram(TAVIMO_CLI, {"wave", "convert", tmd, "--csv", again});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(again), first);
    writeConfig("[ENVIRONMENT]\r\nLANGUAGE=1\r\n");
    r = runProgram(TAVIMO_CLI, {"wave", "convert", tmd, "--csv", again, "--separator", "comma", "--decimal", "comma"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(again), first);

    // A truncated file is refused with a message.
    r = runProgram("/usr/bin/truncate", {"-s", "5000", tmd});
    ASSERT_EQ(r.status, 0);
    r = runProgram(TAVIMO_CLI, {"wave", "convert", tmd, "--csv", again});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.empty());
}

TEST_F(CliFiles, BufferRunReadsThePointsBackIntoACsv)
{
    tavimo::testkit::BackgroundProgram sim(TAVIMO_SIM, {"--ids", "1"});
    const std::string& path = sim.firstLine();
    ASSERT_FALSE(path.empty());
    // Logging needs a trigger setting other than none or cyclic.
    auto r = runProgram(TAVIMO_CLI, {"--port", path, "set", "TG", "--id", "1", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string csv = tempPath("b.CSV");
    // 500 points at rate 10 are recorded on ID 1 and then read back into the CSV.
    r = runProgram(TAVIMO_CLI, {"--port", path, "buffer", "run", "--id", "1", "--points", "500", "--rate", "10",
                                "--trigger-point", "1", "--out", csv, "--language", "en"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = slurp(csv);
    // At least, not exactly, 500 newlines, so lines beside the points do not fail the check.
    EXPECT_GE(std::count(text.begin(), text.end(), '\n'), 500) << text.substr(0, 200);
}

} // namespace
