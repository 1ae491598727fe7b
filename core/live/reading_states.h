// The state of every listed controller's reading in each tick, from the
// polling worker's shared buffers: Fresh when a new reading was taken since
// the previous tick (and within that tick's period: one that reaches the
// reader late, from a cycle the line held up, is shown with its own age but
// never recorded under a later tick), Held while it answered its last poll
// and its newest reading is younger than two of the line's recent cycles
// plus a tick, Silent otherwise (no answer, being retried; and from then on
// until a new reading comes), Lost for the whole line. The newest reading of
// each controller is kept with the time it was taken, for the state views.
#pragma once

#include "link/active_list.h"
#include "measure/shared_data.h"
#include "tick/live_tick.h"

#include <array>
#include <chrono>
#include <cstdint>

namespace tavimo::live {

class ReadingStates {
public:
    explicit ReadingStates(std::chrono::milliseconds tickPeriod) : tickMs_(tickPeriod.count()) {}

    // From now on: when the ticks begin and when the line returns (before
    // the worker resumes, or before it is woken into the screen). No tick
    // comes before the worker has ended a whole cycle after this.
    void restart(measure::SharedData& shared);
    // The readings of `out.ids` now; false while the lock was not had
    // (bounded wait) or the first cycle since restart() has not ended.
    bool read(measure::SharedData& shared, const link::ActiveControllers& active, sinks::LiveTick& out);
    // Every listed controller Lost (the line is lost); their newest
    // readings' ages go on.
    void lost(const link::ActiveControllers& active, sinks::LiveTick& out);

    // How old a reading may be and still be held (ms), from the line's
    // recent cycles.
    long long heldLimitMs() const { return 2 * slowCycleMs_ + tickMs_; }

private:
    struct Newest {
        bool taken = false;
        double value = 0;
        sinks::Judgement judgement = sinks::Judgement::None;
        bool volt = false, zero = false;
        bool hi = false, go = false, lo = false;
        std::int64_t unixMs = 0;
        long long steadyMs = 0;
    };
    void fill(int id, sinks::LiveReading& r, long long nowMs) const;

    long long tickMs_;
    std::array<std::uint64_t, 8> seen_{};
    std::array<Newest, 8> newest_{};
    std::array<bool, 8> shownSilent_{}; // its newest reading was shown Silent
    std::uint64_t startCycle_ = 0;
    bool ready_ = false;
    long long previousTickMs_ = 0; // steady time of the previous tick (or the restart)
    long long slowCycleMs_ = 0;
};

// The newest record of the live waveform block, which is then consumed so
// that the worker can go on filling it: each listed controller Fresh when
// it answered for that record, else Silent. False without the lock or a
// record.
bool readWaveformTick(measure::SharedData& shared, const link::ActiveControllers& active, sinks::LiveTick& out);

} // namespace tavimo::live
