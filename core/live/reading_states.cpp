/*
 * Turns the polling worker's shared snapshot into a state for each controller's reading in every
 * tick. restart() records the cycle count and each controller's reading counter. read() compares
 * those counters to find new readings, copies them into newest_, and classifies each listed id as
 * Off, Fresh, Held or Silent. lost() marks the whole line Lost, and fill() copies a kept newest
 * reading into a tick's reading together with its age. readWaveformTick() takes the latest
 * waveform record instead and consumes the live block.
 */
#include "live/reading_states.h"

#include <algorithm>
#include <mutex>

namespace tavimo::live {

using sinks::ReadingState;

void ReadingStates::restart(measure::SharedData& shared)
{
    std::lock_guard lock(shared.measureLock);
    // read() refuses ticks until the snapshot's cycle count moves past this value.
    startCycle_ = shared.snapshot.cycles;
    // The current counters are taken as already seen, so a reading published before the restart is
    // not Fresh in the first tick.
    for (std::size_t id = 0; id < seen_.size(); ++id) seen_[id] = shared.snapshot.controllers[id].reading;
    // Clearing the sticky Silent marks lets kept readings be Held again after the restart.
    shownSilent_ = {};
    ready_ = false;
    previousTickMs_ = measure::steadyMs();
}

void ReadingStates::fill(int id, sinks::LiveReading& r, long long nowMs) const
{
    const Newest& n = newest_[static_cast<std::size_t>(id)];
    // Before any reading is taken, the value, lamps and read time are zero and the age is -1.
    r.value = n.taken ? n.value : 0;
    r.judgement = n.taken ? n.judgement : sinks::Judgement::None;
    r.volt = n.volt;
    r.zero = n.taken && n.zero;
    r.hi = n.taken && n.hi;
    r.go = n.taken && n.go;
    r.lo = n.taken && n.lo;
    r.readUnixMs = n.taken ? n.unixMs : 0;
    // A negative difference is clamped to zero. For example, a reading taken at steady 5000 with
    // now at 5250 gives an age of 250.
    r.ageMs = n.taken ? std::max(0LL, nowMs - n.steadyMs) : -1;
}

bool ReadingStates::read(measure::SharedData& shared, const link::ActiveControllers& active, sinks::LiveTick& out)
{
    std::unique_lock lock(shared.measureLock, std::defer_lock);
    // The wait for the lock is bounded; on failure the caller simply gets no tick this time.
    if (!lock.try_lock_for(measure::kDataLockWait)) return false;
    // Once ready_ is set, this check is skipped, so a cycle counter that stands still no longer
    // holds ticks back.
    if (!ready_ && shared.snapshot.cycles == startCycle_) return false;
    ready_ = true;
    const long long now = measure::steadyMs();
    slowCycleMs_ = shared.snapshot.slowCycleMs;
    std::array<bool, 8> taken{};
    std::array<bool, 8> answered{};
    for (std::size_t id = 0; id < seen_.size(); ++id) {
        const measure::MeasuredValue& m = shared.snapshot.controllers[id];
        answered[id] = m.answered;
        // An unchanged counter leaves the kept newest reading as it is.
        if (m.reading == seen_[id]) continue;
        seen_[id] = m.reading;
        taken[id] = true;
        const measure::MeasuredValue::Reading& n = m.newest;
        newest_[id] = {true,      n.value, sinks::judgementOf(n.hi, n.go, n.lo, n.alarm), n.voltageDisplay, n.zeroSet,
                       n.hi,      n.go,    n.lo,                                             n.unixMs,
                       n.steadyMs};
    }
    lock.unlock();
    // A reading taken a little before the previous tick may reach the
    // reader after it (its controller's other reads come first): a tick's
    // period reaches back one tick before the previous one.
    const long long periodFrom = previousTickMs_ - tickMs_;
    for (int id : out.ids) {
        const auto i = static_cast<std::size_t>(id);
        sinks::LiveReading& r = out.readings[i];
        fill(id, r, now);
        // A new reading clears the sticky Silent mark before it is classified.
        if (taken[i]) shownSilent_[i] = false;
        // Checks run in order: an inactive controller is Off; a new reading inside the period is
        // Fresh; a kept, answered, not-yet-Silent reading on a line not silent for it is Held when
        // within the limit; anything else is Silent. For example, a 500 ms tick with a 300 ms
        // slowest cycle gives a limit of 1100 ms.
        if (!active.isActive(id)) r.state = ReadingState::Off;
        else if (taken[i] && newest_[i].steadyMs >= periodFrom) r.state = ReadingState::Fresh;
        else if (newest_[i].taken && answered[i] && !shownSilent_[i] && !shared.line.silent(id) &&
                 r.ageMs <= heldLimitMs())
            r.state = ReadingState::Held;
        else r.state = ReadingState::Silent;
        // A reading once shown silent stays so until a new one comes: the
        // limit grows with a slow cycle (the very wait for a silent
        // controller), which must not make an old reading held again.
        if (r.state == ReadingState::Silent) shownSilent_[i] = true;
    }
    // This becomes the base of the next period. With a 500 ms tick and this tick at 10000, the
    // next period starts at 9500.
    previousTickMs_ = now;
    out.time = std::chrono::system_clock::now();
    return true;
}

void ReadingStates::lost(const link::ActiveControllers& active, sinks::LiveTick& out)
{
    const long long now = measure::steadyMs();
    for (int id : out.ids) {
        sinks::LiveReading& r = out.readings[static_cast<std::size_t>(id)];
        fill(id, r, now);
        // The ages keep advancing through fill(), because newest_ is kept.
        r.state = active.isActive(id) ? ReadingState::Lost : ReadingState::Off;
    }
    previousTickMs_ = now;
    out.time = std::chrono::system_clock::now();
}

bool readWaveformTick(measure::SharedData& shared, const link::ActiveControllers& active, sinks::LiveTick& out)
{
    std::unique_lock lock(shared.waveLock, std::defer_lock);
    if (!lock.try_lock_for(measure::kDataLockWait)) return false;
    // A count of zero means nothing is new since the last consume; a count beyond the block size
    // is refused rather than indexed.
    if (shared.liveCount <= 0 || shared.liveCount > measure::kWaveRecordsPerBlock) return false;
    const auto& rec = shared.liveBlock.records[static_cast<std::size_t>(shared.liveCount - 1)];
    const std::int64_t nowUnix = measure::unixMs();
    // This runs over every slot of readings, not only the listed ids.
    for (std::size_t id = 0; id < out.readings.size(); ++id) {
        const auto& s = rec.slot[id];
        const bool answered = shared.newestAnswered[id];
        sinks::LiveReading r;
        r.state = !active.isActive(static_cast<int>(id)) ? ReadingState::Off
                  : answered                              ? ReadingState::Fresh
                                                          : ReadingState::Silent;
        r.value = s.value;
        r.judgement = sinks::judgementOf(s.hi != 0, s.go != 0, s.lo != 0, s.alarm != 0);
        // An answered slot is stamped with the current time and an age of 0.
        r.readUnixMs = answered ? nowUnix : 0;
        r.ageMs = answered ? 0 : -1;
        out.readings[id] = r;
    }
    // Resetting the count lets waveformCycle fill from record 0 again; any earlier records are not
    // read.
    shared.liveCount = 0;
    lock.unlock();
    out.time = std::chrono::system_clock::now();
    return true;
}

} // namespace tavimo::live
