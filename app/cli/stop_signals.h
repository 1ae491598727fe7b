// Ctrl-C (SIGINT), SIGTERM and SIGHUP in tavimo-cli. A command that ends at
// its own pace (watch, capture, buffer run) holds a GracefulStop: a signal
// then only asks it to stop, and it goes offline and closes the port as
// usual. During any other command the port is closed at once (its exclusive
// lock released, its saved line settings put back) and the tool ends with
// 128 + the signal number. So it does too when a graceful stop has not ended
// the tool within kGraceMs (its output blocked by a stuck reader), and on a
// second signal during a graceful stop; the same signal again within
// kRepeatMs is the same request (timeout(1) signals the tool and then its
// whole process group). The signal thread uses plain system calls only, never
// stdio or iostreams: the main thread may hold their locks in a blocked write.
#pragma once

namespace tavimo::cli {

class CliContext;

inline constexpr int kGraceMs = 1500;
inline constexpr int kRepeatMs = 500;

// Blocks the three signals in this thread and in every thread started
// afterwards, whatever disposition the tool inherited, and ignores SIGPIPE
// (a closed output is noticed by outputClosed() instead). Call first in
// main, before any thread exists.
void blockStopSignals();

// While one lives, a thread receives the three signals for the context's
// port. Its end closes the port (the command is over) before the context
// goes: declare it after the context.
class StopSignalWatch {
public:
    explicit StopSignalWatch(CliContext& ctx);
    ~StopSignalWatch();
    StopSignalWatch(const StopSignalWatch&) = delete;
    StopSignalWatch& operator=(const StopSignalWatch&) = delete;
};

// True once a signal asked the running command to stop, or its standard
// output was closed by the reader (`watch | head -2`).
bool stopRequested();

// While one lives (with a GracefulStop), SIGHUP asks to read the
// configuration again instead of stopping: a service's reload.
class HangupReloads {
public:
    HangupReloads();
    ~HangupReloads();
    HangupReloads(const HangupReloads&) = delete;
    HangupReloads& operator=(const HangupReloads&) = delete;
};

// How many times SIGHUP asked for a reload so far (it grows by one per signal).
unsigned long reloadRequests();

// While one lives, a signal only sets stopRequested().
class GracefulStop {
public:
    GracefulStop();
    ~GracefulStop();
    GracefulStop(const GracefulStop&) = delete;
    GracefulStop& operator=(const GracefulStop&) = delete;
};

} // namespace tavimo::cli
