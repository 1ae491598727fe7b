#include "cli/stop_signals.h"

#include "cli/cli_context.h"
#include "cli/closed_output.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace tavimo::cli {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> graceful{false};
std::atomic<bool> stopAsked{false};
std::atomic<bool> hangupReloads{false};
std::atomic<unsigned long> reloadsAsked{0};
// The context whose port a signal closes; null once the command is over and
// the port closed. The lock keeps the main thread and the signal thread from
// closing it at the same time.
std::mutex contextLock;
CliContext* context = nullptr;

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

void writeError(const std::string& text)
{
    (void)!::write(STDERR_FILENO, text.data(), text.size());
}

// Lets a request being written finish (an exchange holds the port lock from
// its write to its answer; the answer is not waited for long), then closes
// the port and ends the process, without flushing anything: a write to
// stdout may be stuck, and its buffer is lost either way.
[[noreturn]] void closeAndEnd(int signal, const char* why)
{
    {
        std::lock_guard guard(contextLock);
        if (context) {
            std::unique_lock lock(context->link().portLock(), std::defer_lock);
            (void)lock.try_lock_for(std::chrono::milliseconds(400));
            context->port().closePort();
        }
    }
    writeError("\ntavimo-cli: ended by signal " + std::to_string(signal) + why + "; the port was closed\n");
    ::_exit(128 + signal);
}

// The next stop signal, or 0 when `until` passed first.
int nextSignal(const sigset_t& set, const Clock::time_point* until)
{
    for (;;) {
        if (!until) {
            int signal = 0;
            if (::sigwait(&set, &signal) == 0) return signal;
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*until - Clock::now()).count();
        if (left <= 0) return 0;
        const timespec wait{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        const int signal = ::sigtimedwait(&set, nullptr, &wait);
        if (signal > 0) return signal;
        if (errno == EAGAIN) return 0;
    }
}

void receiveSignals()
{
    const sigset_t set = stopSignals();
    int first = 0;
    Clock::time_point askedAt;
    for (;;) {
        const Clock::time_point until = askedAt + std::chrono::milliseconds(kGraceMs);
        const int signal = nextSignal(set, first ? &until : nullptr);
        if (signal == 0) closeAndEnd(first, " (the command did not end in time)");
        // A reload asked for while stopping is no reason to end at once.
        if (signal == SIGHUP && hangupReloads.load()) {
            if (!first) reloadsAsked.fetch_add(1);
            continue;
        }
        if (!first && graceful.load() && !stopAsked.exchange(true)) {
            first = signal;
            askedAt = Clock::now();
            continue;
        }
        if (first && signal == first && Clock::now() - askedAt < std::chrono::milliseconds(kRepeatMs)) continue;
        closeAndEnd(signal, "");
    }
}

} // namespace

void blockStopSignals()
{
    const sigset_t set = stopSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A job started in the background by a shell inherits SIGINT ignored:
    // blocked and waited for, it arrives all the same, as from the terminal.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
    std::signal(SIGPIPE, SIG_IGN);
}

StopSignalWatch::StopSignalWatch(CliContext& ctx)
{
    {
        std::lock_guard guard(contextLock);
        context = &ctx;
    }
    std::thread(receiveSignals).detach();
}

StopSignalWatch::~StopSignalWatch()
{
    std::lock_guard guard(contextLock);
    if (context) context->port().closePort();
    context = nullptr;
}

bool stopRequested()
{
    return stopAsked.load() || outputClosed();
}

HangupReloads::HangupReloads() { hangupReloads = true; }

HangupReloads::~HangupReloads() { hangupReloads = false; }

unsigned long reloadRequests() { return reloadsAsked.load(); }

GracefulStop::GracefulStop()
{
    stopAsked = false;
    graceful = true;
}

GracefulStop::~GracefulStop()
{
    graceful = false;
}

} // namespace tavimo::cli
