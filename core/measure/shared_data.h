// The buffers the polling worker shares with the screens, each guarded by its
// own lock. Every wait for a lock is bounded (kDataLockWaitMs); a wait that
// times out skips the step.
#pragma once

#include "measure/wave_block.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace tavimo::measure {

inline constexpr int kDataLockWaitMs = 50;
inline constexpr auto kDataLockWait = std::chrono::milliseconds(kDataLockWaitMs);

enum class ScreenMode : int { None = 0, MeasuredValues = 1, Waveform = 2, Buffering = 3 };

struct MeasuredValue {
    double value = 0;
    bool hi = false, go = false, lo = false, alarm = false;
    bool zeroSet = false;
    bool voltageDisplay = false;
    bool answered = false; // the controller answered MD in the worker's latest cycle
    // Counts the readings taken of this controller: a reader that saw the same
    // count before has no new reading to take.
    std::uint64_t reading = 0;
    // The newest whole reading, kept as it was while later polls fail (the
    // fields above then show 0 and dark lamps): what the live pump takes.
    // When it was taken (its MD answer): Unix milliseconds for what is shown
    // and sent, steady-clock milliseconds for its age.
    struct Reading {
        double value = 0;
        bool hi = false, go = false, lo = false, alarm = false;
        bool zeroSet = false, voltageDisplay = false;
        std::int64_t unixMs = 0;
        long long steadyMs = 0;
    };
    Reading newest;
};

struct MeasuredSnapshot {
    std::array<MeasuredValue, 8> controllers{};
    // Measured-value cycles completed (every active controller tried once).
    std::uint64_t cycles = 0;
    // The longest of the newest kCyclesKept cycles, in milliseconds: a
    // reading older than about two of them is no longer live.
    long long slowCycleMs = 0;
    static constexpr std::size_t kCyclesKept = 8;
    // The values go, the counts stay: a reader never takes an old reading
    // for a new one.
    void clear()
    {
        for (auto& m : controllers) {
            const std::uint64_t n = m.reading;
            m = MeasuredValue{};
            m.reading = n;
        }
    }
};

// One flag per controller ID, mirroring the main window's check boxes.
struct ControllerChecks {
    std::array<bool, 8> checked{};
    bool isChecked(int id) const { return id >= 0 && id < 8 && checked[static_cast<std::size_t>(id)]; }
};

// What the buffering screen asks the worker to poll, and what it found.
struct BufferPollRequest {
    int controllerId = 0;
    int holdMode = 0;
};

struct BufferStatus {
    int runState = 0;     // BR: 1 running
    int triggerState = 0; // BC: 1 trigger detected
    int storedCount = 0;  // BN
};

// Whether the line is alive, as the worker last found it.
struct LineHealth {
    // Steady-clock milliseconds of the newest answer of any controller; 0 none yet.
    std::atomic<long long> lastAnswerMs{0};
    // The port reported an error (the device is gone); cleared by an answer.
    std::atomic<bool> portGone{false};
    // The line is lost and being reopened: what the screens hold is stale.
    std::atomic<bool> stale{false};
    // Per controller ID: 0 while it answers; else it went silent and is tried
    // again at this steady-clock millisecond (and then every
    // kSilentRetryMs), so that the others keep their rate.
    std::array<std::atomic<long long>, 8> silentRetryMs{};
    bool silent(int id) const { return id >= 0 && id < 8 && silentRetryMs[static_cast<std::size_t>(id)].load() != 0; }
};

// How often a silent controller is tried again.
inline constexpr long long kSilentRetryMs = 3000;
// Cycles in a row in which a controller missed an answer before it is silent.
inline constexpr int kMissesBeforeSilent = 2;

// Milliseconds of the steady clock, the time base of LineHealth.
inline long long steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Milliseconds since the Unix epoch, the time a reading was taken.
inline std::int64_t unixMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct SharedData {
    std::atomic<int> screenMode{0};
    LineHealth line;

    std::timed_mutex measureLock;
    MeasuredSnapshot snapshot;
    ControllerChecks checks;

    // Re-entrant for the user-interface thread.
    std::recursive_timed_mutex waveLock;
    bool collect = false;
    bool replay = false;
    int liveCount = 0;
    WaveBlock liveBlock;
    // Per controller ID: it answered MD for the newest live record.
    std::array<bool, kWaveSlots> newestAnswered{};

    std::timed_mutex bufferLock;
    BufferPollRequest bufferRequest;
    BufferStatus bufferStatus;
};

} // namespace tavimo::measure
