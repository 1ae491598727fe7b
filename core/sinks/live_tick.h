// One display tick of live values, as every sink receives it: the wall-clock
// time and, per connected controller, whether it answered, its value, its
// judgement and the unit it displays. Read from the polling worker's shared
// buffers the way the screens read them.
#pragma once

#include "link/active_list.h"
#include "measure/shared_data.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace tavimo::sinks {

enum class Judgement { None, Hi, Go, Lo, Alarm };

// "HI", "GO", "LO", "ALARM"; "-" for none (no answer, no lamp).
const char* judgementText(Judgement j);

struct LiveReading {
    bool answered = false;
    double value = 0;
    Judgement judgement = Judgement::None;
    bool volt = false; // the controller displays volts, not millimetres
    // Not answered in this tick only because the controller was not read
    // again since the reader's previous tick (it answered its last poll): no
    // value, but no break in its stream either. A tick never shows an old
    // value; the statistics and SPC skip such a tick instead of counting it a gap.
    bool pending = false;
};

struct LiveTick {
    std::chrono::system_clock::time_point time;
    // The front end's count of its ticks, from 1: the same for every
    // controller of a tick, so that what servers and files show of one tick
    // can be matched.
    std::uint64_t number = 0;
    std::vector<int> ids; // the connected controllers, in list order
    std::array<LiveReading, 8> readings{};
    const LiveReading& at(int id) const { return readings[static_cast<std::size_t>(id)]; }
};

// Fresh measured-value ticks for one reader (a screen's sinks, watch): a
// controller has a value in a tick only when the worker took a new reading
// of it since this reader's previous tick; otherwise it has none (never its
// old value with a new time). No tick comes before the worker has completed
// a whole cycle after restart(), so the first tick holds every controller
// that answered, with the units it displays.
class FreshTicks {
public:
    // From now on: call when polling starts, restarts or the line returns
    // (before the worker resumes, or before it is woken into the screen).
    void restart(measure::SharedData& shared);
    // False while the lock was not had (bounded wait) or the first cycle
    // since restart() has not ended: no tick now.
    bool read(measure::SharedData& shared, const link::ActiveControllers& active, LiveTick& out);

private:
    std::array<std::uint64_t, 8> seen_{};
    std::uint64_t startCycle_ = 0;
    bool ready_ = false;
};

// The newest record of the live waveform block, which is then consumed so
// that the worker can go on filling it; false without the lock or a record.
bool readWaveformTick(measure::SharedData& shared, const link::ActiveControllers& active, LiveTick& out);

} // namespace tavimo::sinks
