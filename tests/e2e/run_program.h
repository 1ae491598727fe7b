// Runs a program and collects its exit status and output.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tavimo::testkit {

struct ProgramResult {
    int status = -1; // exit status; -1 if it did not exit normally
    std::string out;
    std::string err;
};

// The lines of a program's output, without their line ends.
std::vector<std::string> outputLines(const std::string& text);

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args);

// Waits until `done` holds, looking every 20 ms, up to `limitSeconds`:
// whether it held.
bool waitUntil(const std::function<bool()>& done, int limitSeconds = 30);

// Waits for the child `pid` to end: its exit status, or -1 if a signal ended
// it. One still running after `limitSeconds` is killed: -2. `pid` is -1 after.
int waitForExit(int& pid, int limitSeconds);

// A program that prints `headerLines` lines first (tavimo-sim: its pty, and
// its network address with --tcp) and runs until it is told to end; the
// destructor ends it with SIGTERM and waits for it.
class BackgroundProgram {
public:
    BackgroundProgram(const std::string& program, const std::vector<std::string>& args, int headerLines = 1);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;
    const std::string& firstLine() const { return lines_.front(); }
    // The header lines printed (empty text where the program ended before).
    const std::vector<std::string>& lines() const { return lines_; }
    // Ends it now with SIGTERM (a stopped one is continued to take it); the
    // exit status, -1 after a signal, -2 when it was killed after 30 s.
    int stop();
    // Sends it `sig` (SIGSTOP: it freezes, its pty left open).
    void signal(int sig) const;

private:
    int pid_ = -1;
    std::vector<std::string> lines_;
};

// A program whose stdout and stderr go to files, for a test that signals it
// while it runs. The destructor kills it (SIGKILL) if it still runs.
class StartedProgram {
public:
    StartedProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outPath,
                   const std::string& errPath);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    void signal(int sig) const;
    int pid() const { return pid_; }
    // Waits for the end: the exit status, or -1 if a signal ended it. One
    // still running after `limitSeconds` is killed: -2.
    int wait(int limitSeconds = 60);

private:
    int pid_ = -1;
};

} // namespace tavimo::testkit
