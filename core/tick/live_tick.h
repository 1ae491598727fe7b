// One display tick of live values, as every output receives it: the
// wall-clock time and, per listed controller, the state of its reading, the
// newest value with its judgement, unit and age. Made by the live pump
// (core/live) from the polling worker's shared buffers.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace tavimo::sinks {

enum class Judgement { None, Hi, Go, Lo, Alarm };

// "HI", "GO", "LO", "ALARM"; "-" for none (no answer, no lamp).
const char* judgementText(Judgement j);

// What a controller's reading is in a tick. Streams (the recording, watch,
// the WebSocket stream, MQTT) carry a value only when it is Fresh; state
// views (REST values, Modbus registers, metrics, the window's panels) show
// the newest value while Fresh or Held.
enum class ReadingState {
    Off = 0,    // not on the active list
    Fresh = 1,  // read since the previous tick
    Held = 2,   // answered its last poll, not read again since
    Silent = 3, // no answer (being retried), or its newest reading too old to be live
    Lost = 4,   // the line is lost
};

// "off", "fresh", "held", "silent", "lost".
const char* readingStateText(ReadingState s);

struct LiveReading {
    ReadingState state = ReadingState::Off;
    // The newest reading, while Fresh or Held.
    double value = 0;
    Judgement judgement = Judgement::None;
    bool volt = false; // the controller displays volts, not millimetres
    bool zero = false; // zero set
    // The output lamps as the controller reported them (the judgement
    // above is what they mean).
    bool hi = false, go = false, lo = false;
    // When the newest reading was taken (Unix milliseconds; 0: none yet)
    // and how old it was at the tick's time (-1: none).
    std::int64_t readUnixMs = 0;
    std::int64_t ageMs = -1;

    bool fresh() const { return state == ReadingState::Fresh; }
    // A state view shows the value.
    bool hasValue() const { return state == ReadingState::Fresh || state == ReadingState::Held; }
};

// A reading taken just now, and one of a controller that did not answer.
LiveReading freshReading(double value, Judgement judgement, bool volt = false);
LiveReading silentReading(bool volt = false);

struct LiveTick {
    std::chrono::system_clock::time_point time;
    // The front end's count of its ticks, from 1: the same for every
    // controller of a tick, so that what servers and files show of one tick
    // can be matched.
    std::uint64_t number = 0;
    std::vector<int> ids; // the columns: the controllers listed when the ticks began, in list order
    std::array<LiveReading, 8> readings{};
    const LiveReading& at(int id) const { return readings[static_cast<std::size_t>(id)]; }
};

// A stream's judgement cell of a reading: the judgement when fresh; empty
// when held (answered, not read again: no value and no missing answer);
// "-" for no answer or a lost line.
const char* streamJudgement(const LiveReading& r);

// The judgement of a controller's output lamps (alarm first).
Judgement judgementOf(bool hi, bool go, bool lo, bool alarm);

} // namespace tavimo::sinks
