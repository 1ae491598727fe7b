// One display tick of live values, as every sink receives it: the wall-clock
// time and, per connected controller, whether it answered, its value, its
// judgement and the unit it displays. Read from the polling worker's shared
// buffers the way the screens read them.
#pragma once

#include "link/active_list.h"
#include "measure/shared_data.h"

#include <array>
#include <chrono>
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
};

struct LiveTick {
    std::chrono::system_clock::time_point time;
    std::vector<int> ids; // the connected controllers, in list order
    std::array<LiveReading, 8> readings{};
    const LiveReading& at(int id) const { return readings[static_cast<std::size_t>(id)]; }
};

// The measured-value snapshot under its lock (bounded wait); false when the
// lock was not had (the tick shows nothing).
bool readMeasuredTick(measure::SharedData& shared, const link::ActiveControllers& active, LiveTick& out);

// The newest record of the live waveform block, which is then consumed so
// that the worker can go on filling it; false without the lock or a record.
bool readWaveformTick(measure::SharedData& shared, const link::ActiveControllers& active, LiveTick& out);

} // namespace tavimo::sinks
