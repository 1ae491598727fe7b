// tavimo-sim on its own: prints a usable pty path, stops on SIGTERM, and
// refuses bad usage with exit code 2.
#include "link/commands.h"
#include "link/serial_port.h"
#include "link/transaction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace tavimo;
using namespace tavimo::link;

// posix_spawn is handed the test's own environment through this global, so the simulator runs with
// the same variables as the test.
extern char** environ;

namespace {

// One spawned simulator: its process id and the read end of a pipe that carries its standard
// output. A default Child (pid -1, null stream) marks a failed pipe or spawn, which is why every
// test asserts pid > 0 before reading.
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;
};

// Runs the simulator executable with `args`, its path put first as argv[0], and its standard
// output redirected into a new pipe. The parent keeps only the read end, wrapped as a FILE* so the
// first printed line can be read with fgets.
Child spawnSim(std::vector<std::string> args)
{
    int fds[2];
    if (::pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the pipe's write end becomes descriptor 1, so what the simulator prints lands
    // in the pipe.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    // The child gets no copy of the read end; only the parent reads the pipe.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The executable path is both the program posix_spawn starts and the child's argv[0].
    args.insert(args.begin(), TAVIMO_SIM_EXECUTABLE);
    std::vector<char*> argv;
    // data() gives a writable char* into each string; the strings live in `args` until the
    // function returns, which outlasts the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Child c;
    // The argv array must end with a null pointer.
    int rc = posix_spawn(&c.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return {};
    }
    c.out = ::fdopen(fds[0], "r");
    return c;
}

// Blocks until the child ends and returns its exit status. It returns -1 when waitpid fails or the
// child died from a signal, so a simulator that does not handle SIGTERM fails the check for 0.
int exitCodeOf(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(SimExecutable, PrintsAUsablePtyPathAndStopsOnSigterm)
{
    // Controllers 0 and 2 are on the line, and controller 2 stays silent for the PC command only.
    Child c = spawnSim({"--ids", "0,2", "--fault", "silence:id=2:cmd=PC"});
    ASSERT_GT(c.pid, 0);
    char line[256] = {};
    // The first printed line is the pty path. fgets blocks until the simulator writes it, which
    // also means the pty exists by then.
    ASSERT_NE(std::fgets(line, sizeof line, c.out), nullptr);
    std::string path(line);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();

    SerialPort port;
    ASSERT_TRUE(port.openPort(path, "19200", "O", 2, false, false, "1", "8"));
    Link link(port);
    CommandSet commands(link);
    int type = -1, code = -1;
    EXPECT_TRUE(commands.readHeadType(0, type, code, false));
    EXPECT_EQ(code, 100);
    // The scan timeout row shortens the waits, so the two reads expected to fail below end
    // quickly.
    port.applyTimeout(kTimeoutIndexScan);
    EXPECT_FALSE(commands.readHeadType(2, type, code, false)); // the fault from the command line
    double version = 0;
    // The same controller still answers other commands: the fault is limited to PC.
    EXPECT_TRUE(commands.read(cmd::VR, 2, version, false));
    EXPECT_FALSE(commands.readHeadType(1, type, code, false)); // not on the line
    port.closePort();

    ::kill(c.pid, SIGTERM);
    // Exit code 0 shows the simulator stopped on SIGTERM rather than being killed by it.
    EXPECT_EQ(exitCodeOf(c.pid), 0);
    std::fclose(c.out);
}

// --log-values: each measured-value answer as sent, with its controller and
// the time, so a run can check that what a program shows is what was said.
TEST(SimExecutable, LogsEachMeasuredValueAnswerAsSent)
{
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array, not a string
    // literal.
    char dir[] = "/tmp/tavimo-sim-values-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string logPath = std::string(dir) + "/values.log";
    // The first MD answer from controller 2 is garbled (count=1), so the link reads controller 2
    // twice and the log gets both answers.
    Child c = spawnSim({"--ids", "0,2", "--log-values", logPath, "--fault", "garble:id=2:cmd=MD:count=1"});
    ASSERT_GT(c.pid, 0);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, c.out), nullptr);
    std::string path(line);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();

    // Milliseconds since the epoch, taken before and after the traffic, bound every time stamp the
    // log may hold.
    const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    SerialPort port;
    ASSERT_TRUE(port.openPort(path, "19200", "O", 2, false, false, "1", "8"));
    Link link(port);
    CommandSet commands(link);
    double first = 0, second = 0, version = 0;
    ASSERT_TRUE(commands.read(cmd::MD, 0, first, false));
    ASSERT_TRUE(commands.read(cmd::MD, 2, second, false)); // the garbled answer, then the retry's
    ASSERT_TRUE(commands.read(cmd::VR, 0, version, false)); // not a measured value: not logged
    port.closePort();
    const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count();
    ::kill(c.pid, SIGTERM);
    EXPECT_EQ(exitCodeOf(c.pid), 0);
    std::fclose(c.out);

    // Each log line holds three whitespace-separated fields: time in milliseconds, controller id,
    // then the answer as sent.
    std::ifstream in(logPath);
    std::vector<long long> times;
    std::vector<int> ids;
    std::vector<std::string> answers;
    for (std::string l; std::getline(in, l);) {
        std::istringstream fields(l);
        long long ms = 0;
        int id = -1;
        std::string answer;
        fields >> ms >> id >> answer;
        times.push_back(ms);
        ids.push_back(id);
        answers.push_back(answer);
    }
    // Three lines are expected: MD of 0, the garbled MD of 2 and the retry's MD of 2. The VR read
    // adds none.
    ASSERT_EQ(answers.size(), 3u) << answers.back();
    EXPECT_EQ(ids, (std::vector<int>{0, 2, 2}));
    for (long long t : times) {
        EXPECT_GE(t, before);
        EXPECT_LE(t, after);
    }
    auto fourDecimals = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%+09.4f", v); // S9: sign, 3 digits, 4 decimals
        return std::string(text);
    };
    // "%EE$RMD0" + the value + "**" + CR, as the program read it.
    EXPECT_NE(answers[0].find("$RMD0" + fourDecimals(first) + "**<CR>"), std::string::npos) << answers[0];
    EXPECT_NE(answers[1].find("x**<CR>"), std::string::npos) << answers[1]; // the garbled answer as sent
    EXPECT_NE(answers[2].find("$RMD2" + fourDecimals(second) + "**<CR>"), std::string::npos) << answers[2];
    // Removes the log, then the now-empty directory. rmdir fails on a directory that still holds
    // files.
    std::remove(logPath.c_str());
    ::rmdir(dir);
}

// Each argument list holds one bad option or value. exitCodeOf waits for the child's own exit, so
// a simulator that accepted one and kept running would hang the test rather than fail it.
TEST(SimExecutable, BadUsageExitsWithTwo)
{
    for (std::vector<std::string> args : {std::vector<std::string>{"--ids", "0,9"}, {"--fault", "gremlin"},
                                          {"--fault", "delay:ms=x"}, {"--no-such-option"}, {"--baud", "0"}}) {
        Child c = spawnSim(args);
        ASSERT_GT(c.pid, 0);
        EXPECT_EQ(exitCodeOf(c.pid), 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        // The read end is closed even though nothing was read from it.
        std::fclose(c.out);
    }
}

} // namespace
