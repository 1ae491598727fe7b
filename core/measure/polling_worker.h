// The polling worker: while online it reads what the open measurement screen
// needs (measured values, waveform samples or the buffering status) into the
// shared buffers. The user-interface thread pauses it around every command
// sequence of its own and resumes it afterwards.
#pragma once

#include "link/active_list.h"
#include "link/commands.h"
#include "measure/poll_timeout.h"
#include "measure/shared_data.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace tavimo::measure {

enum class WorkerState : int {
    Ended = 0,
    Created = 1,
    PauseRequested = 3,
    Paused = 4,
    RunRequested = 5,
    Running = 6,
};

// Polls of 50 ms that pauseWorker and resumeWorker wait for the worker at
// least; longer when one command can take longer (see handshakeWait).
inline constexpr int kHandshakePolls = 201;
inline constexpr int kHandshakePollMs = 50;
// An idle pass that nothing wakes ends after this long, so that a screen
// opened without wake() is still served.
inline constexpr std::chrono::milliseconds kDefaultIdleWait{100};

using TickSource = std::function<std::uint32_t()>;
// The system's 32-bit millisecond tick, which wraps after about 49.7 days.
std::uint32_t systemTick();

class PollingWorker {
public:
    // Starts the thread suspended (state Created). `priority` 1 (lowest) to 5
    // (highest); `statusDivider` is the INTERVAL setting.
    // `idleWait` bounds an idle pass that nothing wakes.
    PollingWorker(link::CommandSet& commands, const link::ActiveControllers& active, SharedData& shared,
                int statusDivider, int priority, TickSource tick = systemTick,
                std::chrono::milliseconds idleWait = kDefaultIdleWait);
    ~PollingWorker();
    PollingWorker(const PollingWorker&) = delete;
    PollingWorker& operator=(const PollingWorker&) = delete;

    // Accepts 3 (pause) and 5 (run) only.
    void requestState(int value);
    int currentState() const { return state_.load(); }
    bool suspended() const;

    // User-interface thread. False when the worker did not acknowledge within
    // 201 polls of 50 ms.
    bool pauseWorker();
    bool resumeWorker();
    // Ends the thread and waits for it (shutdown).
    void terminate();
    // Ends an idle wait at once: call after changing the screen mode, the
    // collect flag or the online flag.
    void wake();

    // Cycles run so far (for tests and benchmarks).
    std::uint64_t cycles() const { return cycles_.load(); }

private:
    void run();
    void measuredValueCycle();
    void waveformCycle();
    void bufferingStatusCycle();
    bool pauseRequested() const { return state_.load() == static_cast<int>(WorkerState::PauseRequested); }
    void setState(WorkerState s);
    bool waitForState(WorkerState wanted);
    std::chrono::milliseconds handshakeWait() const;
    // Blocks until wake(), a state request or termination comes after the
    // pass that read `seenWakes`, or the idle wait has passed.
    void idleWait(std::uint64_t seenWakes);
    // Records the outcome of a read in the line health; false when the port
    // reported an error (the device is gone): the worker then waits after
    // the cycle before it tries again.
    bool noteRead(bool ok);
    // Whether a controller is to be read in this cycle: it answers, or it is
    // silent and its next try is due.
    bool due(int id) const;
    // One read of a polling cycle, waiting as long as this line needs
    // (PollTimeout), not the commands' own timeout.
    template <class Command, class Value>
    bool pollRead(const Command& c, int id, Value& value);
    // The outcome of a controller's reads in one cycle, for the silent rule:
    // a controller that missed an answer is read again in the next cycle; a
    // second miss in a row makes it silent, tried again once every
    // kSilentRetryMs with the same short wait; an answer to every read makes
    // it live again.
    void noteController(int id, bool answeredAll);
    void markUnanswered(int id);
    // One controller's reads of a measured-value cycle.
    struct PolledReading {
        double value = 0;
        int out = 0, zero = 0, unit = 0;
        std::int64_t unixMs = 0;
        long long steady = 0;
    };
    // Shares a whole reading with the screens (bounded wait for the lock).
    void publishReading(int id, const PolledReading& r);

    PollTimeout pollTimeout_;
    // How long the newest measured-value cycles took (a ring).
    std::array<long long, MeasuredSnapshot::kCyclesKept> cycleMs_{};
    std::size_t cyclesTimed_ = 0;
    std::array<int, 8> misses_{};
    // Controllers whose missed answer is not yet in the shared buffers (the
    // lock was busy): marked at the next lock the worker has.
    std::array<bool, 8> unmarked_{};
    void markPendingLocked();
    link::CommandSet& commands_;
    const link::ActiveControllers& active_;
    SharedData& shared_;
    TickSource tick_;
    const int statusDivider_;
    int divideCounter_ = 0;
    bool portGone_ = false; // this cycle met a port error
    bool sent_ = false;     // this cycle sent a command
    const int priority_;

    std::atomic<int> state_{static_cast<int>(WorkerState::Created)};
    std::atomic<std::uint64_t> cycles_{0};
    mutable std::mutex mutex_;
    std::condition_variable wake_;       // resumes a suspended worker, ends idle waits
    std::condition_variable stateChanged_; // the worker acknowledged a state
    bool suspended_ = true;
    bool terminate_ = false;
    std::uint64_t wakes_ = 0; // counts wake() and state requests, under mutex_
    const std::chrono::milliseconds idleWait_;
    std::thread thread_;
};

// The priority setting (1..5) as a nice value of the calling thread; values
// outside the range take 2 (below normal). Raising above normal may need
// privileges and is then left as it is.
void applyThreadPriority(int priority);

} // namespace tavimo::measure
