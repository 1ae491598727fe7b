/*
 * Starts programs with fork and execv for end-to-end tests and collects how they end and what they
 * print. runProgram reads the child's stdout and stderr together from two pipes with poll until
 * both close, then reaps it. BackgroundProgram reads only a set number of header lines from a
 * piped stdout and later ends the child with SIGTERM under a time limit. StartedProgram sends both
 * streams to files and waits through waitForExit. Each goes through spawn, which in the child
 * moves the given descriptors onto 1 and 2 and closes every descriptor from 3 up before execv, so
 * no stray pipe end stays open in the child.
 */
#include "run_program.h"

#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavimo::testkit {

namespace {

// Starts program with args, its stdout on outFd and its stderr on errFd
// (-1: inherited); returns the child's pid.
pid_t spawn(const std::string& program, const std::vector<std::string>& args, int outFd, int errFd)
{
    // fork returns 0 only in the child; the parent gets the child's pid, or -1 when fork failed,
    // and returns it at once.
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::dup2(outFd, 1);
    // With errFd -1 the child keeps the test's own stderr, which is how BackgroundProgram calls
    // it.
    if (errFd >= 0) ::dup2(errFd, 2);
    ::closefrom(3);
    // argv is built in the child after the fork, with the program path as argv[0] and a closing
    // nullptr as execv needs.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

} // namespace

// getline splits at '\n', so "a\n\nb\n" gives {"a", "", "b"}, an empty text gives no lines, and a
// '\r' stays in its line.
std::vector<std::string> outputLines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args)
{
    ProgramResult r;
    int out[2], err[2];
    // On a pipe failure r is returned unchanged: status -1 and no output.
    if (::pipe(out) != 0 || ::pipe(err) != 0) return r;
    // Right after spawn the parent closes its write ends, leaving the child's as the only ones, so
    // each read end reports end of file once the child ends.
    const pid_t pid = spawn(program, args, out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);
    if (pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        return r;
    }
    // Both pipes are read in one loop, so a child that fills one pipe never blocks while the
    // parent waits on the other.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    char buf[4096];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP counts as well, since a closed pipe may report only a hang-up; the read then
            // returns 0 and that descriptor is set to -1, which poll ignores.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that exits with 3 gives 3, one ended by a signal gives -1, and an execv failure
    // gives the 127 from _exit.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// lines_ always holds at least one entry, so firstLine's front() is valid even for a headerLines
// of 0 or below.
BackgroundProgram::BackgroundProgram(const std::string& program, const std::vector<std::string>& args,
                                     int headerLines)
    : lines_(static_cast<std::size_t>(headerLines > 0 ? headerLines : 1))
{
    int fds[2];
    if (::pipe(fds) != 0) return;
    const pid_t pid = spawn(program, args, fds[1], -1);
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return;
    }
    // pid_ is set only after a successful fork, so stop and signal do nothing when the start
    // failed.
    pid_ = pid;
    char c = 0;
    // One byte at a time, so nothing past the last header line leaves the pipe; '\n' is not
    // stored, and at end of file the remaining lines stay empty.
    for (auto& line : lines_)
        while (::read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(fds[0]);
}

namespace {
// How long a stopped background program may take to end before it is killed.
constexpr int kStopLimitSeconds = 30;
} // namespace

BackgroundProgram::~BackgroundProgram()
{
    stop();
}

int BackgroundProgram::stop()
{
    // -1 when the program never started or was already stopped, which makes the destructor's call
    // after stop a no-op.
    if (pid_ <= 0) return -1;
    // Continued first: a SIGCONT that reaches a program already on its way
    // out can hang the leak checker's stop of its threads (sanitize build).
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Bounded: one that does not end is killed, never waited for forever.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kStopLimitSeconds);
    pid_t ended = 0;
    // waitpid with WNOHANG is polled every 20 ms until the 30 s limit passes.
    while ((ended = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        status = 0;
        pid_ = -1;
        return -2;
    }
    pid_ = -1;
    // An exited child gives its exit status; a signal ending or a waitpid error gives -1.
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BackgroundProgram::signal(int sig) const
{
    if (pid_ > 0) ::kill(pid_, sig);
}

StartedProgram::StartedProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::string& outPath, const std::string& errPath)
{
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The program starts only when both files opened; otherwise pid_ stays -1 and signal, wait and
    // the destructor do nothing.
    if (out >= 0 && err >= 0) pid_ = spawn(program, args, out, err);
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
}

StartedProgram::~StartedProgram()
{
    // wait has already set pid_ to -1 when it ran, so only a program nobody waited for is killed
    // here.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

void StartedProgram::signal(int sig) const
{
    if (pid_ > 0) ::kill(pid_, sig);
}

int StartedProgram::wait(int limitSeconds)
{
    return waitForExit(pid_, limitSeconds);
}

bool waitUntil(const std::function<bool()>& done, int limitSeconds)
{
    // limitSeconds * 50 checks 20 ms apart and one last check after the final sleep: 30 gives 1501
    // checks, 0 gives a single one.
    for (int i = 0; i < limitSeconds * 50; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

int waitForExit(int& pid, int limitSeconds)
{
    if (pid <= 0) return -1;
    int status = 0;
    for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; waited += 20) {
        // The limit counts 20 ms sleeps, not clock time: limitSeconds 20 kills the child after
        // 1000 sleeps.
        if (waited >= limitSeconds * 1000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
            return -2;
        }
        ::usleep(20000);
    }
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace tavimo::testkit
