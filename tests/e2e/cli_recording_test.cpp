// tavimo-cli watch --out against the simulator on a real pty: the recording
// has whole lines only whenever the tool is killed, its timestamps increase,
// a restart appends after cutting a torn last line, a file that is not a
// recording (or a link) is refused and left byte for byte, another set of
// controllers goes to a new file that is named, a size rotation names its
// files itself, a bad --rotate is a usage error, a file that cannot grow
// loses and counts lines in one file and says so once (also under a
// file-size limit whose signal the tool was not told to ignore), and the
// header's bytes are exact in UTF-8 and CP932.
#include "../core/files/temp_folder.h"
#include "crlf_lines.h"
#include "known_values.h"
#include "run_program.h"
#include "sim/simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

namespace {

using tavimo::files::testing::fileNames;
using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::files::testing::writeAll;
using tavimo::testkit::crlfLines;
using tavimo::testkit::runProgram;
using tavimo::testkit::StartedProgram;
using namespace std::chrono_literals;

std::vector<std::string> crlfOrLf(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

const std::string kHeader = "time,ID0 value [mm],ID0 judgement,ID3 value [mm],ID3 judgement";
// What the two controllers hold: 0.3456 inside the limits, 0.6543 above them;
// or, on a tick that came before the worker read them again (a loaded
// machine), no value at all: never an old reading shown twice.
// Each controller fresh (its value), held (answered, not read again since
// the line before: two empty cells, as on a loaded machine) or without an
// answer (an empty value and "-").
const std::regex kLine(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d(,0\.3456,GO|,,|,,-)(,0\.6543,HI|,,|,,-))");

class CliRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        restartLine();
    }

    void restartLine()
    {
        sim_ = std::make_unique<tavimo::sim::Simulator>(tavimo::sim::SimulatorOptions{{0, 3}});
        ASSERT_TRUE(sim_->start());
        tavimo::testkit::holdKnownValues(*sim_);
    }

    // watch on the simulator; the header in English unless `more` chooses.
    std::vector<std::string> args(std::vector<std::string> more) const
    {
        std::vector<std::string> a{"--port", sim_->portPath(), "watch"};
        if (std::find(more.begin(), more.end(), "--language") == more.end()) a.insert(a.end(), {"--language", "en"});
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }

    // Every line of a recording: the header first, then data lines whose
    // timestamps increase; returns the data lines.
    std::vector<std::string> checkRecording(const std::string& bytes)
    {
        std::string torn;
        const auto lines = crlfLines(bytes, &torn);
        EXPECT_EQ(torn, "") << "a partial last line";
        if (lines.empty()) return {};
        EXPECT_EQ(lines.front(), kHeader);
        std::vector<std::string> data(lines.begin() + 1, lines.end());
        for (std::size_t i = 0; i < data.size(); ++i) {
            EXPECT_TRUE(std::regex_match(data[i], kLine)) << data[i];
            if (i > 0) {
                EXPECT_LT(data[i - 1].substr(0, 23), data[i].substr(0, 23)) << "line " << i;
            }
        }
        return data;
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    TempFolder folder_;
    std::unique_ptr<tavimo::sim::Simulator> sim_;
};

TEST_F(CliRecording, KilledAtAnyMomentTheFileHoldsWholeLinesAndARestartAppends)
{
    const std::string file = path("line.csv");
    // Each run gets a line of its own: the simulator's pty keeps the killed
    // tool's exclusive lock and line settings, which a real port would drop
    // with the tool's last close.
    std::string before;
    std::size_t lines = 0;
    for (const auto delay : {100ms, 700ms, 1300ms, 2300ms, 3100ms}) {
        SCOPED_TRACE(testing::Message() << "killed after " << delay.count() << " ms");
        {
            StartedProgram cli(TAVIMO_CLI, args({"--out", file}), path("out.txt"), path("err.txt"));
            std::this_thread::sleep_for(delay);
            cli.signal(SIGKILL);
            EXPECT_EQ(cli.wait(15), -1) << readAll(path("err.txt"));
        }
        restartLine();
        const std::string after = readAll(file);
        EXPECT_EQ(after.substr(0, before.size()), before) << "earlier lines changed";
        const auto data = checkRecording(after);
        EXPECT_GE(data.size(), lines);
        lines = data.size();
        before = after;
    }
    EXPECT_GT(lines, 10u);

    // A torn last line, as a power cut leaves it: cut off, then appended to.
    writeAll(file, before + "2026-12-13T11:4");
    const auto r = runProgram(TAVIMO_CLI, args({"--count", "5", "--out", file}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string after = readAll(file);
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(checkRecording(after).size(), lines + 5);
    EXPECT_NE(r.err.find("5 lines recorded"), std::string::npos) << r.err;
}

std::size_t occurrences(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(CliRecording, ASizeRotationNamesItsFilesItself)
{
    const auto r = runProgram(TAVIMO_CLI, args({"--count", "3", "--out", path("line.csv"), "--rotate", "0.1"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto names = fileNames(folder_.path());
    const std::regex name(R"(line-\d{8}T\d{6}-0001\.csv)");
    ASSERT_EQ(std::count_if(names.begin(), names.end(), [&](const std::string& n) { return std::regex_match(n, name); }),
              1)
        << testing::PrintToString(names);
    EXPECT_FALSE(std::filesystem::exists(path("line.csv")));
    for (const auto& n : names)
        if (std::regex_match(n, name)) {
            EXPECT_EQ(checkRecording(readAll(path(n))).size(), 3u);
        }
}

TEST_F(CliRecording, ABadRotateIsAUsageErrorBeforeAnythingIsSent)
{
    for (const char* bad : {"0", "0.09", "0.0005", "-1", "weekly", "10MB", ""}) {
        SCOPED_TRACE(bad);
        sim_->clearLog();
        const auto r = runProgram(TAVIMO_CLI, args({"--count", "1", "--out", path("line.csv"), "--rotate", bad}));
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("--rotate"), std::string::npos) << r.err;
        EXPECT_EQ(sim_->requestCount(), 0u);
    }
    EXPECT_EQ(fileNames(folder_.path()), std::vector<std::string>{});
}

TEST_F(CliRecording, AFileThatIsNotARecordingIsRefusedAndLeftAsItIs)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool link; // given as a symbolic link to a file holding the bytes
    } cases[] = {
        {"a table of someone's", "name,value\nimportant,42", false},
        {"a one-line note without a line feed", "remember to calibrate ID3", false},
        {"a recording given through a symbolic link", kHeader + "\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const auto file = folder / "f.csv";
        writeAll(c.link ? folder / "target" : file, c.bytes);
        if (c.link) std::filesystem::create_symlink(folder / "target", file);
        const auto before = fileNames(folder.path());
        sim_->clearLog();
        const auto r = runProgram(TAVIMO_CLI, args({"--count", "1", "--out", file.string()}));
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
        EXPECT_EQ(readAll(c.link ? folder / "target" : file), c.bytes);
        EXPECT_EQ(std::filesystem::is_symlink(file), c.link);
        EXPECT_EQ(fileNames(folder.path()), before);
        EXPECT_EQ(sim_->requestCount(), 0u) << "refused before going online";
    }
}

TEST_F(CliRecording, AnotherSetOfControllersGoesToANewFileThatIsNamed)
{
    const std::string file = path("line.csv");
    ASSERT_EQ(runProgram(TAVIMO_CLI, args({"--count", "2", "--out", file})).status, 0);
    const std::string before = readAll(file);
    // The same line with ID3 replaced by ID2.
    sim_ = std::make_unique<tavimo::sim::Simulator>(tavimo::sim::SimulatorOptions{{0, 2}});
    ASSERT_TRUE(sim_->start());
    const auto r = runProgram(TAVIMO_CLI, args({"--count", "2", "--out", file}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readAll(file), before);
    const auto names = fileNames(folder_.path());
    const std::regex name(R"(line-\d{8}T\d{6}-0001\.csv)");
    std::string other;
    for (const auto& n : names)
        if (std::regex_match(n, name)) other = n;
    ASSERT_FALSE(other.empty()) << testing::PrintToString(names);
    EXPECT_NE(r.err.find(path(other)), std::string::npos) << r.err;
    const auto lines = crlfLines(readAll(path(other)));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "time,ID0 value [mm],ID0 judgement,ID2 value [mm],ID2 judgement");
}

// A file that cannot grow past a few lines (a file-size limit set for the
// tool alone, SIGXFSZ ignored: writes fail as on a full disk).
TEST_F(CliRecording, AFullDiskLosesAndCountsLinesInOneFileAndSaysSoOnce)
{
    const std::size_t line = std::string("2026-12-13T17:00:00.000+00:00,0.3456,GO,0.6543,HI\r\n").size();
    const std::size_t fourthTorn = kHeader.size() + 2 + 3 * line + line / 2;
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::size_t room; // bytes a file can hold
        std::size_t kept; // whole lines that fit
    } cases[] = {
        {"one file", {}, fourthTorn, 3},
        {"size rotation", {"--rotate", "0.1"}, fourthTorn, 3},
        {"size rotation, no room for the header", {"--rotate", "0.1"}, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& n : fileNames(folder_.path())) std::filesystem::remove(path(n));
        auto options = c.options;
        options.insert(options.end(), {"--count", "12", "--out", path("line.csv")});
        std::vector<std::string> limited{
            "-c", "trap '' XFSZ; exec prlimit --fsize=" + std::to_string(c.room) + " -- \"$@\"", "sh", TAVIMO_CLI};
        for (const auto& a : args(options)) limited.push_back(a);
        const auto r = runProgram("/bin/sh", limited);
        EXPECT_EQ(r.status, 1) << r.err;
        const auto names = fileNames(folder_.path());
        ASSERT_EQ(names.size(), 1u) << testing::PrintToString(names);
        // A held line is shorter than a fresh one: on a loaded machine one
        // more may fit. The counts said are those of the file.
        const std::size_t kept = checkRecording(readAll(path(names[0]))).size();
        EXPECT_GE(kept, c.kept);
        EXPECT_LE(readAll(path(names[0])).size(), c.room);
        EXPECT_EQ(occurrences(r.err, "cannot write"), 1u) << r.err;
        EXPECT_NE(r.err.find(std::to_string(kept) + " lines recorded"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(std::to_string(12 - kept) + " lines lost"), std::string::npos) << r.err;
    }
}

// A file-size limit set for the tool as a shell's `ulimit -f` sets it, the
// tool left with the system's own signal disposition: the write past the
// limit loses the line instead of ending the tool (SIGXFSZ, exit 153), it is
// said on stderr, the file keeps whole lines, and SIGTERM ends watch as
// usual (exit 1: lines were lost).
TEST_F(CliRecording, AFileSizeLimitLosesLinesButNeverEndsTheTool)
{
    const std::size_t line = std::string("2026-12-13T17:00:00.000+00:00,0.3456,GO,0.6543,HI\r\n").size();
    const std::size_t room = kHeader.size() + 2 + 3 * line + line / 2;
    std::vector<std::string> limited{"--fsize=" + std::to_string(room), "--", TAVIMO_CLI};
    for (const auto& a : args({"--out", path("line.csv")})) limited.push_back(a);
    StartedProgram cli("/usr/bin/prlimit", limited, path("out.txt"), path("err.txt"));
    const auto lines = [&] {
        const std::string out = readAll(path("out.txt"));
        return std::count(out.begin(), out.end(), '\n');
    };
    ASSERT_TRUE(tavimo::testkit::waitUntil(
        [&] { return readAll(path("err.txt")).find("cannot write") != std::string::npos; }, 60))
        << readAll(path("err.txt"));
    const auto then = lines();
    ASSERT_TRUE(tavimo::testkit::waitUntil([&] { return lines() >= then + 3; }, 60)) << readAll(path("err.txt"));
    cli.signal(SIGTERM);
    EXPECT_EQ(cli.wait(20), 1) << readAll(path("err.txt"));
    const std::string err = readAll(path("err.txt"));
    EXPECT_EQ(checkRecording(readAll(path("line.csv"))).size(), 3u);
    EXPECT_EQ(occurrences(err, "cannot write"), 1u) << err;
    EXPECT_NE(err.find("3 lines recorded"), std::string::npos) << err;
    EXPECT_NE(err.find(" lines lost"), std::string::npos) << err;
}

TEST_F(CliRecording, HeadersAreExactInUtf8AndCp932)
{
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::string header;
    } cases[] = {
        {"English, UTF-8", {"--language", "en"}, kHeader + "\r\n"},
        {"Japanese, UTF-8", {"--language", "ja", "--encoding", "utf8"},
         "\xe6\x97\xa5\xe6\x99\x82,ID0 \xe6\xb8\xac\xe5\xae\x9a\xe5\x80\xa4 [mm],ID0 \xe5\x88\xa4\xe5\xae\x9a,"
         "ID3 \xe6\xb8\xac\xe5\xae\x9a\xe5\x80\xa4 [mm],ID3 \xe5\x88\xa4\xe5\xae\x9a\r\n"},
        {"Japanese, CP932", {"--language", "ja", "--encoding", "cp932"},
         "\x93\xfa\x8e\x9e,ID0 \x91\xaa\x92\xe8\x92\x6c [mm],ID0 \x94\xbb\x92\xe8,"
         "ID3 \x91\xaa\x92\xe8\x92\x6c [mm],ID3 \x94\xbb\x92\xe8\r\n"},
        {"semicolon and decimal comma", {"--separator", "semicolon", "--decimal", "comma"},
         "time;ID0 value [mm];ID0 judgement;ID3 value [mm];ID3 judgement\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("h.csv");
        std::filesystem::remove(file);
        auto options = c.options;
        options.insert(options.end(), {"--count", "1", "--out", file});
        const auto r = runProgram(TAVIMO_CLI, args(options));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string bytes = readAll(file);
        EXPECT_EQ(bytes.substr(0, c.header.size()), c.header);
        if (c.what == std::string("semicolon and decimal comma")) {
            EXPECT_NE(bytes.find(";0,3456;GO;0,6543;HI\r\n"), std::string::npos) << bytes;
        }
    }
}

// watch --stats after Ctrl-C: the table counts exactly the lines printed,
// with the statistics of the values the controllers hold.
TEST_F(CliRecording, CtrlCPrintsTheStatisticsOfWhatWasWatched)
{
    StartedProgram cli(TAVIMO_CLI, args({"--stats"}), path("out.txt"), path("err.txt"));
    for (int i = 0; i < 1000 && crlfOrLf(readAll(path("out.txt"))).size() < 8; ++i) std::this_thread::sleep_for(10ms);
    cli.signal(SIGINT);
    ASSERT_EQ(cli.wait(15), 0) << readAll(path("err.txt"));
    const auto out = crlfOrLf(readAll(path("out.txt")));
    // The header line, the ticks, the table's header and one row per controller.
    ASSERT_GE(out.size(), 4u);
    const std::size_t ticks = out.size() - 4;
    EXPECT_EQ(out[out.size() - 3].substr(0, 14), "ID   unit    c");
    const std::string count = std::to_string(ticks);
    const std::string row0 = out[out.size() - 2], row3 = out[out.size() - 1];
    // ID, unit, count, mean, stddev, s within, min, max, Cp, Cpk, Pp, Ppk, HI, GO, LO
    const std::regex row(
        R"((\d) +mm +(\d+) +([\d.]+) +([\d.]+) +(\S+) +([\d.]+) +([\d.]+) +(\S+) +(\S+) +(\S+) +(\S+) +(\d+) +(\d+) +(\d+))");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(row0, m, row)) << row0;
    EXPECT_EQ(m[1], "0");
    EXPECT_EQ(m[2], count);
    EXPECT_EQ(m[3], "0.345600"); // mean
    EXPECT_EQ(m[4], "0.000000"); // standard deviation
    EXPECT_EQ(m[6], "0.3456");   // minimum
    for (int i : {8, 9, 10, 11}) EXPECT_EQ(m[i], "-") << i; // no spread: no Cp, Cpk, Pp, Ppk
    EXPECT_EQ(m[13], count);   // every value GO
    ASSERT_TRUE(std::regex_match(row3, m, row)) << row3;
    EXPECT_EQ(m[1], "3");
    EXPECT_EQ(m[3], "0.654300");
    EXPECT_EQ(m[12], count); // every value HI
}

} // namespace
