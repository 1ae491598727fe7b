// Ctrl-C (SIGINT), SIGTERM and SIGHUP in tavimo-cli. A command that ends at
// its own pace (watch, capture, buffer run) holds a GracefulStop: a signal
// then only asks it to stop, and it goes offline and closes the port as
// usual. During any other command the port is closed at once (its exclusive
// lock released, its saved line settings put back) and the tool ends with
// 128 + the signal number. A second signal during a graceful stop ends the
// tool the same way.
#pragma once

namespace tavimo::cli {

class CliContext;

// Blocks the three signals in this thread and in every thread started
// afterwards. Call first in main, before any thread exists.
void blockStopSignals();
// Starts the thread that receives them for the context's port.
void watchStopSignals(CliContext& ctx);

// True once a signal asked the running command to stop.
bool stopRequested();

// While one lives, a signal only sets stopRequested().
class GracefulStop {
public:
    GracefulStop();
    ~GracefulStop();
    GracefulStop(const GracefulStop&) = delete;
    GracefulStop& operator=(const GracefulStop&) = delete;
};

} // namespace tavimo::cli
