#include "cli/stop_signals.h"

#include "cli/cli_context.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace tavimo::cli {

namespace {

std::atomic<bool> graceful{false};
std::atomic<bool> stopAsked{false};

sigset_t stopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// Lets a request being written finish (an exchange holds the port lock from
// its write to its answer; the answer is not waited for beyond a second),
// then closes the port and ends the process.
[[noreturn]] void closeAndEnd(CliContext& ctx, int signal)
{
    std::unique_lock lock(ctx.link().portLock(), std::defer_lock);
    (void)lock.try_lock_for(std::chrono::seconds(1));
    ctx.port().closePort();
    const std::string text = "\ntavimo-cli: ended by signal " + std::to_string(signal) + "; the port was closed\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
    std::fflush(stdout);
    ::_exit(128 + signal);
}

void receiveSignals(CliContext& ctx)
{
    const sigset_t set = stopSignals();
    for (;;) {
        int signal = 0;
        if (::sigwait(&set, &signal) != 0) continue;
        if (graceful.load() && !stopAsked.exchange(true)) continue;
        closeAndEnd(ctx, signal);
    }
}

} // namespace

void blockStopSignals()
{
    const sigset_t set = stopSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void watchStopSignals(CliContext& ctx)
{
    std::thread([&ctx] { receiveSignals(ctx); }).detach();
}

bool stopRequested()
{
    return stopAsked.load();
}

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
