// How tavimo-cli ends when it is told to or when its reader goes: a signal
// while its output is blocked by a reader that reads nothing still closes the
// port, puts the line settings back and ends the tool with 128 + N; a reader
// that closes the pipe (`watch | head -2`) ends watch as Ctrl-C does, and a
// repeated get with a failure; SIGINT delivered twice by timeout(1), to the
// tool and to its process group, with SIGINT ignored as in a background job,
// is one Ctrl-C; a tool killed with SIGKILL leaves a line the next one opens.
#include "../core/files/temp_folder.h"
#include "run_program.h"
#include "sim/simulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using tavimo::files::testing::readAll;
using tavimo::files::testing::TempFolder;
using tavimo::testkit::runProgram;
using namespace std::chrono_literals;

struct LineSettings {
    termios t{};
    bool operator==(const LineSettings& o) const
    {
        return t.c_iflag == o.t.c_iflag && t.c_oflag == o.t.c_oflag && t.c_cflag == o.t.c_cflag &&
               t.c_lflag == o.t.c_lflag && std::equal(std::begin(t.c_cc), std::end(t.c_cc), std::begin(o.t.c_cc)) &&
               cfgetispeed(&t) == cfgetispeed(&o.t) && cfgetospeed(&t) == cfgetospeed(&o.t);
    }
};

LineSettings lineSettings(int fd)
{
    LineSettings s;
    ::tcgetattr(fd, &s.t);
    return s;
}

// tavimo-cli with its stdout on a pipe the test holds the read end of, in
// a process group of its own, optionally with SIGINT ignored as a shell
// leaves it for a job started in the background.
class PipedCli {
public:
    // `room` >= 0: the pipe holds one page, all but `room` bytes of it filled
    // before the tool starts, so that its output soon blocks.
    PipedCli(const std::vector<std::string>& args, const std::string& errPath, bool sigintIgnored, int room = -1)
    {
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0) return;
        read_ = p[0];
        if (room >= 0) {
            ::fcntl(p[1], F_SETPIPE_SZ, kPage);
            const std::string filled(static_cast<std::size_t>(kPage - room), 'x');
            (void)!::write(p[1], filled.data(), filled.size());
        }
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::vector<std::string> all{TAVIMO_CLI};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            if (sigintIgnored) std::signal(SIGINT, SIG_IGN);
            ::dup2(p[1], STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(p[1]);
        ::close(err);
    }
    ~PipedCli()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        closeReader();
    }
    // The next line the tool printed ("" at its end).
    std::string readLine()
    {
        std::string line;
        char c;
        while (::read(read_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    // Everything up to the end of the output.
    std::string readRest()
    {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(read_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
        return text;
    }
    void closeReader()
    {
        if (read_ >= 0) ::close(read_);
        read_ = -1;
    }
    static constexpr int kPage = 4096;
    // Whether the tool's main thread waits in a write to the full pipe.
    bool writeBlocked() const
    {
        const std::string where = readAll("/proc/" + std::to_string(pid_) + "/wchan");
        return where.find("pipe_write") != std::string::npos;
    }
    void signal(int sig) const { ::kill(pid_, sig); }
    void signalGroup(int sig) const { ::kill(-pid_, sig); }
    // The exit status; -1 after a signal; -2 when still running after
    // `limitSeconds` (then killed).
    int wait(int limitSeconds) { return tavimo::testkit::waitForExit(pid_, limitSeconds); }

private:
    int pid_ = -1;
    int read_ = -1;
};

class CliStop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        ASSERT_TRUE(sim_.start());
        fd_ = ::open(sim_.portPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd_, 0);
        before_ = lineSettings(fd_);
    }
    void TearDown() override
    {
        if (fd_ >= 0) ::close(fd_);
    }

    // Waits until the tool polls the measured values, with its settings on the line.
    void waitUntilPolling()
    {
        auto polling = [&] {
            for (const auto& f : sim_.requestFrames())
                if (f.find("RMD") != std::string::npos) return true;
            return false;
        };
        for (int i = 0; i < 3000 && !polling(); ++i) std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(polling());
        ASSERT_FALSE(lineSettings(fd_) == before_);
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    TempFolder folder_;
    tavimo::sim::Simulator sim_{tavimo::sim::SimulatorOptions{{0, 1}}};
    int fd_ = -1;
    LineSettings before_;
};

TEST_F(CliStop, ASignalEndsTheToolAndPutsTheLineBackWhileItsOutputIsBlocked)
{
    for (const std::vector<std::string>& command : {std::vector<std::string>{"watch"},
                                                    std::vector<std::string>{"get", "MD", "--id", "0", "--repeat",
                                                                             "100000", "--json"}}) {
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(command.front() + ", signal " + std::to_string(sig));
            sim_.clearLog();
            std::vector<std::string> args{"--port", sim_.portPath()};
            args.insert(args.end(), command.begin(), command.end());
            PipedCli cli(args, path("err.txt"), false, 200);
            waitUntilPolling();
            // The pipe is full and the tool waits to write more.
            for (int i = 0; i < 6000 && !cli.writeBlocked(); ++i) std::this_thread::sleep_for(10ms);
            ASSERT_TRUE(cli.writeBlocked());
            cli.signal(sig);
            EXPECT_EQ(cli.wait(20), 128 + sig) << readAll(path("err.txt"));
            EXPECT_TRUE(lineSettings(fd_) == before_);
        }
    }
}

TEST_F(CliStop, AReaderThatClosesThePipeEndsWatchAsCtrlCDoes)
{
    PipedCli cli({"--port", sim_.portPath(), "watch", "--out", path("rec.csv"), "--stats"}, path("err.txt"), false);
    EXPECT_NE(cli.readLine(), "");
    EXPECT_NE(cli.readLine(), "");
    cli.closeReader();
    EXPECT_EQ(cli.wait(20), 0) << readAll(path("err.txt"));
    EXPECT_TRUE(lineSettings(fd_) == before_);
    const std::string err = readAll(path("err.txt"));
    EXPECT_NE(err.find("lines recorded"), std::string::npos) << err;
    EXPECT_EQ(err.find("ended by signal"), std::string::npos) << err;
    const std::string recorded = readAll(path("rec.csv"));
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.back(), '\n');
}

TEST_F(CliStop, AReaderThatClosesThePipeEndsARepeatedGetWithAFailure)
{
    PipedCli cli({"--port", sim_.portPath(), "get", "MD", "--id", "0", "--repeat", "100000", "--json"},
                 path("err.txt"), false);
    EXPECT_NE(cli.readLine(), "");
    cli.closeReader();
    EXPECT_EQ(cli.wait(60), 1) << readAll(path("err.txt"));
    EXPECT_NE(readAll(path("err.txt")).find("the output cannot be written; get ends"), std::string::npos);
    EXPECT_TRUE(lineSettings(fd_) == before_);
}

TEST_F(CliStop, SigintToTheToolAndItsGroupWithSigintIgnoredIsOneCtrlC)
{
    PipedCli cli({"--port", sim_.portPath(), "watch", "--stats"}, path("err.txt"), true);
    EXPECT_NE(cli.readLine(), ""); // the header
    EXPECT_NE(cli.readLine(), ""); // a first line of values
    // As timeout -s INT does it: the tool, then its process group.
    cli.signal(SIGINT);
    std::this_thread::sleep_for(50ms);
    cli.signalGroup(SIGINT);
    EXPECT_EQ(cli.wait(20), 0) << readAll(path("err.txt"));
    // All in the pipe by now: any further lines of values, then the table.
    const std::string out = "\n" + cli.readRest();
    EXPECT_NE(out.find("\nID   unit"), std::string::npos) << out;
    EXPECT_EQ(readAll(path("err.txt")).find("ended by signal"), std::string::npos) << readAll(path("err.txt"));
    EXPECT_TRUE(lineSettings(fd_) == before_);
}

TEST_F(CliStop, ALineLeftByAToolKilledWithSigkillOpensAgain)
{
    for (const char* parity : {"O", "E"}) {
        SCOPED_TRACE(parity);
        sim_.clearLog();
        PipedCli cli({"--port", sim_.portPath(), "--parity", parity, "watch"}, path("err.txt"), false);
        EXPECT_NE(cli.readLine(), "");
        waitUntilPolling();
        cli.signal(SIGKILL);
        EXPECT_EQ(cli.wait(20), -1);
        const auto r = runProgram(TAVIMO_CLI, {"--port", sim_.portPath(), "--parity", parity, "get", "HM", "--id",
                                               "0"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("Invalid argument"), std::string::npos) << r.err;
    }
}

} // namespace
