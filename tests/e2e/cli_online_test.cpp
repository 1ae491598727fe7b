// tavimo-cli's online commands against the simulator on a real pty: a
// failed receive leaves the output file and its backup byte for byte as they
// were; --partial writes what arrived and keeps the rest; a requested
// controller that is not on the line is named and fails the command; watch
// notices a dead line; SIGTERM and SIGHUP put the line back as Ctrl-C does.
#include "../core/files/temp_folder.h"
#include "run_program.h"
#include "sim/simulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <memory>
#include <optional>
#include <sstream>

namespace {

using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::files::testing::writeAll;
using tavimo::sim::Fault;
using tavimo::sim::FaultKind;
using tavimo::testkit::ProgramResult;
using tavimo::testkit::runProgram;
using tavimo::testkit::StartedProgram;
using namespace std::chrono_literals;

// Every line of the sections whose name starts with `prefix` ("CONTROLLER1"
// gives [CONTROLLER1] and [CONTROLLER1-0] .. [CONTROLLER1-3]).
std::string sections(const std::string& ini, const std::string& prefix)
{
    // Lines before the first header never count, since `inside` starts false and only a header
    // line can change it.
    std::istringstream in(ini);
    std::string out, line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            // The section name is the text between '[' and the first ']' of the header line.
            const std::string name = line.substr(1, line.find(']') - 1);
            // A section matches only as the prefix itself or the prefix plus '-', so "CONTROLLER1"
            // takes [CONTROLLER1-2] but not [CONTROLLER10].
            inside = name == prefix || name.rfind(prefix + "-", 0) == 0;
        }
        // getline drops the '\n' but keeps any '\r', so a CRLF file comes back with "\r\n" line
        // ends, which keyIn relies on.
        if (inside) out += line + "\n";
    }
    return out;
}

std::string keyIn(const std::string& ini, const std::string& section, const std::string& key)
{
    // Start from the section and its dash-numbered subsections, then narrow to the section alone.
    const std::string text = sections(ini, section);
    // The header is built with "\r\n", so this assumes the CRLF line ends the settings files are
    // written with.
    const std::string head = "[" + section + "]\r\n";
    // The search for the next header starts past the section's own header, so only the lines of
    // [section] itself are scanned; with no later header, npos keeps the whole text.
    std::istringstream in(text.substr(0, text.find("\n[", head.size())));
    // A matching line yields the text between "key=" and the '\r', e.g. "OFF_DELAY=2\r" gives "2";
    // with no '\r' the huge length makes substr take the rest of the line.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1, line.find('\r') - key.size() - 1);
    // A value no key can hold, so a missing key fails the comparison instead of matching an empty
    // expectation.
    return "(missing)";
}

class CliOnline : public ::testing::Test {
protected:
    // Each test gets its own simulator, and the tool's configuration goes to the temporary folder
    // instead of the user's.
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        startLine();
    }

    void startLine(std::optional<Fault> fault = std::nullopt)
    {
        // Resetting first destroys the old simulator before the new one is built, so two of them
        // never exist at once.
        sim_.reset();
        // Controllers 0 and 1 are on the line; every case that needs another ID relies on it being
        // absent.
        sim_ = std::make_unique<tavimo::sim::Simulator>(tavimo::sim::SimulatorOptions{{0, 1}});
        // ASSERT in a void helper returns only from startLine; the fault is then never added, and
        // the calling test carries on.
        ASSERT_TRUE(sim_->start());
        // The fault is added after start, on the new simulator; faults of an earlier case are gone
        // with the old one.
        if (fault) sim_->addFault(*fault);
    }

    // tavimo-cli on the simulator's pty, half a second per answer byte.
    ProgramResult cli(std::vector<std::string> args)
    {
        // Global options go before the subcommand; cases that pass their own --timeout-index put
        // it after these.
        args.insert(args.begin(), {"--port", sim_->portPath(), "--timeout-index", "0"});
        return runProgram(TAVIMO_CLI, args);
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    // A settings file of initial settings at `name`.
    std::string newSettingsFile(const std::string& name)
    {
        // Runs without --port: making the file needs no line.
        auto r = runProgram(TAVIMO_CLI, {"settings", "new", "--out", path(name)});
        EXPECT_EQ(r.status, 0) << r.err;
        // The text is returned so tests can compare the file byte for byte later.
        return readAll(path(name));
    }

    void setOffDelay(int id, int value)
    {
        // Changes only the current simulator, so call it after any startLine, which replaces it.
        sim_->withController(id, [value](tavimo::sim::ControllerState& c) { c.offDelay = value; });
    }

    TempFolder folder_;
    std::unique_ptr<tavimo::sim::Simulator> sim_;
};

TEST_F(CliOnline, FailedReceiveLeavesTheFileAndItsBackupAsTheyWere)
{
    struct Case {
        const char* what;
        std::optional<Fault> fault;
        std::vector<std::string> options;
        const char* inErr;
    } cases[] = {
        {"controller 1 falls silent half-way", Fault{FaultKind::Silence, 1, "AP"}, {}, "ID1 not received"},
        {"the line is cut half-way, even with --partial", Fault{FaultKind::Unplug, 1, "AP"}, {"--partial"},
         "nothing written"},
        {"a requested controller is not on the line", std::nullopt, {"--ids", "0,5"},
         "ID5\nThe selected controller is not connected."},
        {"the calculation read-back fails", Fault{FaultKind::Silence, -1, "UC"}, {}, "the receive failed"},
    };
    // The backup's name replaces the extension of the output's name.
    const std::string out = path("F.TSD"), backup = path("F.BAK");
    // Made once, outside the loop: every failing case must leave exactly this text.
    const std::string before = newSettingsFile("F.TSD");
    // A text unlike any real file, so a backup written by the tool would show.
    const std::string oldBackup = "[CONTROLLER0]\r\nSENSOR_TYPE=3\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restored per case, so a case that rotated the backup is caught by its own check and not
        // the next one's.
        writeAll(backup, oldBackup);
        // A fresh line per case; the case without a fault still gets a clean simulator.
        startLine(c.fault);
        std::vector<std::string> args{"receive", "--out", out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto r = cli(args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
        EXPECT_EQ(readAll(out), before);
        EXPECT_EQ(readAll(backup), oldBackup);
        // Nothing else was left in the folder (no temporary file).
        EXPECT_EQ(tavimo::files::testing::fileCount(folder_.path()), 2); // F.TSD and F.BAK
    }
}

TEST_F(CliOnline, CompleteReceiveWritesTheControllersValuesAndKeepsTheOldFileAsBackup)
{
    const std::string before = newSettingsFile("F.TSD");
    // The values differ from the initial file's off-delay of 1, so finding them in the file proves
    // they came from the controllers.
    setOffDelay(0, 2);
    setOffDelay(1, 5);
    const auto r = cli({"receive", "--out", path("F.TSD")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ID0 received\nID1 received\n");
    const std::string after = readAll(path("F.TSD"));
    EXPECT_EQ(keyIn(after, "CONTROLLER0", "OFF_DELAY"), "2");
    EXPECT_EQ(keyIn(after, "CONTROLLER1", "OFF_DELAY"), "5");
    // The file as it stood before the receive becomes the backup.
    EXPECT_EQ(readAll(path("F.BAK")), before);
}

TEST_F(CliOnline, PartialReceiveWritesWhatArrivedAndKeepsTheInFileForTheRest)
{
    std::string in = newSettingsFile("IN.TSD");
    // The initial value, so a 5 from controller 1 in the output would be told apart.
    ASSERT_EQ(keyIn(in, "CONTROLLER1", "OFF_DELAY"), "1");
    // Controller 1 answers its off-delay (read before the application mode),
    // then falls silent: none of what it sent may land in the file.
    startLine(Fault{FaultKind::Silence, 1, "AP"});
    // Set after startLine, which replaces the simulator and would drop earlier changes.
    setOffDelay(0, 2);
    setOffDelay(1, 5);
    const auto r = cli({"receive", "--in", path("IN.TSD"), "--out", path("OUT.TSD"), "--partial"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "ID0 received\nID1 failed 11\n");
    EXPECT_NE(r.err.find("written without ID1: the values of " + path("IN.TSD") + " kept"), std::string::npos)
        << r.err;
    const std::string out = readAll(path("OUT.TSD"));
    EXPECT_EQ(keyIn(out, "CONTROLLER0", "OFF_DELAY"), "2");
    // Controller 1's sections equal the input's, so its off-delay of 5, answered before the
    // silence, did not get into the file.
    EXPECT_EQ(sections(out, "CONTROLLER1"), sections(in, "CONTROLLER1"));
    // Without this, two empty section texts would make the check above pass vacuously.
    EXPECT_FALSE(sections(in, "CONTROLLER1").empty());
}

TEST_F(CliOnline, RequestedControllerNotOnTheLineIsNamedAndFailsTheCommand)
{
    const std::string file = path("S.TSD");
    newSettingsFile("S.TSD");
    struct Case {
        std::vector<std::string> args;
        const char* out; // what the controllers on the line got
        int missing;
    } cases[] = {
        {{"receive", "--out", path("R.TSD"), "--ids", "5", "--partial"}, "", 5},
        {{"send", file, "--ids", "0,6"}, "ID0 sent\n", 6},
        {{"init", "--ids", "7,1"}, "", 7},
        {{"reboot", "--ids", "3"}, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const auto r = cli(c.args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("ID" + std::to_string(c.missing) + "\nThe selected controller is not connected."),
                  std::string::npos)
            << r.err;
        // An empty expected output skips the check; only the send case has a controller on the
        // line that got something.
        if (*c.out) {
            EXPECT_EQ(r.out, c.out);
        }
    }
}

TEST_F(CliOnline, CaptureTwiceToOneStemKeepsBothEarlierFiles)
{
    const std::vector<std::string> capture{"capture", "--seconds", "1", "--out", path("X.TMD"), "--csv",
                                           path("X.CSV"), "--language", "en"};
    auto r = cli(capture);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string tmd = readAll(path("X.TMD")), csv = readAll(path("X.CSV"));
    ASSERT_GT(tmd.size(), 112u);
    r = cli(capture);
    ASSERT_EQ(r.status, 0) << r.err;
    // A second capture to the same stem keeps each earlier file under its own full name plus
    // ".BAK".
    EXPECT_EQ(readAll(path("X.TMD.BAK")), tmd);
    EXPECT_EQ(readAll(path("X.CSV.BAK")), csv);
    // The two backups do not share one stem-based name, where one would overwrite the other.
    EXPECT_FALSE(std::filesystem::exists(path("X.BAK")));
}

TEST_F(CliOnline, WatchShowsNoOldValueForASilentControllerAndEndsOnADeadLine)
{
    struct Case {
        const char* what;
        Fault fault;
        int status;
        const char* inErr;
    } cases[] = {
        // Controller 1 never answers MD: its columns stay empty, controller 0's fill.
        {"one controller silent", Fault{FaultKind::Silence, 1, "MD"}, 0, ""},
        {"every controller silent", Fault{FaultKind::Silence, -1, "MD"}, 1, "no controller has answered for 3 s"},
        {"device gone", Fault{FaultKind::Unplug, -1, "MD"}, 1, "the device is gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startLine(c.fault);
        // 40 lines are 8 s: a dead line must end watch well before.
        const auto r = cli({"watch", "--count", "40"});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
        const auto l = tavimo::testkit::outputLines(r.out);
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(l[0], "time_s,ID0_value,ID0_judgement,ID1_value,ID1_judgement");
        if (c.status == 0) {
            ASSERT_EQ(l.size(), 41u);
        } else {
            // Fewer than 30 lines proves watch ended on its own well before the 40 ticks.
            EXPECT_LT(l.size(), 30u);
        }
        bool zeroAnswered = false;
        for (std::size_t i = 1; i < l.size(); ++i) {
            EXPECT_EQ(l[i].substr(l[i].size() - 3), ",,-") << l[i]; // ID1: empty value, "-"
            // The rest of the line after the time cell: ID0's value, its judgement, then ID1's two
            // cells.
            const std::string zero = l[i].substr(l[i].find(',') + 1);
            // ID0 answered on a line when its value cell is not empty, that is, when the rest does
            // not start with ",-".
            zeroAnswered = zeroAnswered || zero.rfind(",-", 0) != 0;
            if (c.status != 0) {
                // Once the line is dead, ID0 shows no value either, never an earlier one.
                EXPECT_EQ(zero, ",-,,-") << l[i];
            }
        }
        if (c.status == 0) {
            EXPECT_TRUE(zeroAnswered) << r.out;
        }
    }
}

// The pty's line settings and exclusive flag, as the test sees them.
struct LineState {
    // exclusive starts at -1, so a failed query reads as neither set (1) nor clear (0).
    termios t{};
    int exclusive = -1;
    bool operator==(const LineState& o) const
    {
        // Compared field by field, flags, control characters and both speeds, rather than as raw
        // bytes of the struct.
        return t.c_iflag == o.t.c_iflag && t.c_oflag == o.t.c_oflag && t.c_cflag == o.t.c_cflag &&
               t.c_lflag == o.t.c_lflag && std::equal(std::begin(t.c_cc), std::end(t.c_cc), std::begin(o.t.c_cc)) &&
               cfgetispeed(&t) == cfgetispeed(&o.t) && cfgetospeed(&t) == cfgetospeed(&o.t) &&
               exclusive == o.exclusive;
    }
};

// Return values are ignored; on failure the fields keep their initial values.
LineState lineState(int fd)
{
    LineState s;
    ::tcgetattr(fd, &s.t);
    ::ioctl(fd, TIOCGEXCL, &s.exclusive);
    return s;
}

TEST_F(CliOnline, TermAndHangUpPutTheLineBackAsCtrlCDoes)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::optional<Fault> fault;
        const char* busyWith; // the request that shows the command is under way
        int signal;
        // watch ends with 0 on any of the signals; receive exits with 128 plus the signal, e.g.
        // 143 for SIGTERM (15).
        int status;
    } cases[] = {
        {"watch, Ctrl-C", {"watch"}, std::nullopt, "RMD", SIGINT, 0},
        {"watch, SIGTERM", {"watch"}, std::nullopt, "RMD", SIGTERM, 0},
        {"watch, SIGHUP", {"watch"}, std::nullopt, "RMD", SIGHUP, 0},
        {"receive waiting for an answer, SIGTERM", {"--timeout-index", "6", "receive", "--out", "F.TSD"},
         Fault{FaultKind::Silence, 1, "AP"}, "RAP1", SIGTERM, 128 + SIGTERM},
        {"receive waiting for an answer, SIGHUP", {"--timeout-index", "6", "receive", "--out", "F.TSD"},
         Fault{FaultKind::Silence, 1, "AP"}, "RAP1", SIGHUP, 128 + SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startLine(c.fault);
        // The test holds its own descriptor on the pty throughout, to read the line's settings
        // before, during and after the tool; O_NOCTTY keeps the pty from becoming the test's
        // controlling terminal.
        const int fd = ::open(sim_->portPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // Taken before the tool starts: this is the state it must restore.
        const LineState before = lineState(fd);
        std::vector<std::string> args{"--port", sim_->portPath()};
        // Only "F.TSD" is mapped into the temporary folder; other arguments pass as written.
        for (const auto& a : c.args) args.push_back(a == "F.TSD" ? path(a) : a);
        StartedProgram cli(TAVIMO_CLI, args, path("out.txt"), path("err.txt"));
        auto busy = [&] {
            for (const auto& f : sim_->requestFrames())
                if (f.find(c.busyWith) != std::string::npos) return true;
            return false;
        };
        // Polls for up to 10 s (1000 times 10 ms) for the request showing the command is at work.
        for (int i = 0; i < 1000 && !busy(); ++i) std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(busy());
        // While the tool holds the line it has its own settings and the lock.
        LineState during = lineState(fd);
        // Polls again for up to 10 s, since the settings and the lock need not be visible at the
        // moment the request is seen.
        for (int i = 0; i < 1000 && (during == before || during.exclusive != 1); ++i) {
            std::this_thread::sleep_for(10ms);
            during = lineState(fd);
        }
        EXPECT_FALSE(during == before);
        EXPECT_EQ(during.exclusive, 1);
        cli.signal(c.signal);
        EXPECT_EQ(cli.wait(15), c.status) << readAll(path("err.txt"));
        // After the signal the line has its earlier settings and no exclusive lock.
        EXPECT_TRUE(lineState(fd) == before);
        // An interrupted receive leaves no output file; for the watch cases no file was named, so
        // this holds trivially.
        EXPECT_FALSE(std::filesystem::exists(path("F.TSD")));
        ::close(fd);
    }
}

} // namespace
