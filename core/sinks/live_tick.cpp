/*
 * Turns the polling worker's shared data into LiveTicks. FreshTicks compares each controller's
 * reading counter with the one it saw last, to tell new values from repeats. readWaveformTick
 * takes the newest waveform record instead. Both read under a bounded lock wait, and stamp the
 * tick with the time and the active IDs only after the lock is released.
 */
#include "sinks/live_tick.h"

#include <mutex>

namespace tavimo::sinks {

namespace {

// Alarm outranks HI, HI outranks LO, and LO outranks GO: with hi and go both set, the result is
// Hi.
Judgement judgementOf(bool hi, bool go, bool lo, bool alarm)
{
    if (alarm) return Judgement::Alarm;
    if (hi) return Judgement::Hi;
    if (lo) return Judgement::Lo;
    if (go) return Judgement::Go;
    return Judgement::None;
}

void stamp(const link::ActiveControllers& active, LiveTick& out)
{
    out.time = std::chrono::system_clock::now();
    out.ids.clear();
    for (int i = 0; i < active.activeCount(); ++i) out.ids.push_back(active.activeId(i));
}

} // namespace

const char* judgementText(Judgement j)
{
    switch (j) {
    case Judgement::Hi: return "HI";
    case Judgement::Go: return "GO";
    case Judgement::Lo: return "LO";
    case Judgement::Alarm: return "ALARM";
    case Judgement::None: break;
    }
    return "-";
}

void FreshTicks::restart(measure::SharedData& shared)
{
    std::lock_guard lock(shared.measureLock);
    startCycle_ = shared.snapshot.cycles;
    // Readings taken before this point count as already seen, so they never show as fresh in the
    // first tick.
    for (std::size_t id = 0; id < seen_.size(); ++id) seen_[id] = shared.snapshot.controllers[id].reading;
    ready_ = false;
}

bool FreshTicks::read(measure::SharedData& shared, const link::ActiveControllers& active, LiveTick& out)
{
    std::unique_lock lock(shared.measureLock, std::defer_lock);
    if (!lock.try_lock_for(measure::kDataLockWait)) return false;
    // Once a cycle has ended past the restart point, ready_ stays set until the next restart.
    if (!ready_ && shared.snapshot.cycles == startCycle_) return false;
    ready_ = true;
    for (std::size_t id = 0; id < out.readings.size(); ++id) {
        const auto& m = shared.snapshot.controllers[id];
        // A reading is fresh only when the controller answered and its reading counter changed.
        // seen_ follows the counter either way. A controller that answered but was not read again
        // is marked pending.
        const bool fresh = m.answered && m.reading != seen_[id];
        seen_[id] = m.reading;
        out.readings[id] = fresh ? LiveReading{true, m.value, judgementOf(m.hi, m.go, m.lo, m.alarm), m.voltageDisplay, false}
                                 : LiveReading{false, 0, Judgement::None, m.voltageDisplay, m.answered};
    }
    lock.unlock();
    stamp(active, out);
    return true;
}

bool readWaveformTick(measure::SharedData& shared, const link::ActiveControllers& active, LiveTick& out)
{
    std::unique_lock lock(shared.waveLock, std::defer_lock);
    if (!lock.try_lock_for(measure::kDataLockWait)) return false;
    // liveCount must lie in 1..kWaveRecordsPerBlock to index a record; the newest record is at
    // liveCount - 1.
    if (shared.liveCount <= 0 || shared.liveCount > measure::kWaveRecordsPerBlock) return false;
    const auto& rec = shared.liveBlock.records[static_cast<std::size_t>(shared.liveCount - 1)];
    for (std::size_t id = 0; id < out.readings.size(); ++id) {
        const auto& s = rec.slot[id];
        out.readings[id] = {shared.newestAnswered[id], s.value, judgementOf(s.hi != 0, s.go != 0, s.lo != 0, s.alarm != 0),
                            false};
    }
    shared.liveCount = 0;
    lock.unlock();
    stamp(active, out);
    return true;
}

} // namespace tavimo::sinks
