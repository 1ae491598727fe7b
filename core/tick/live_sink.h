// One live sink: something done with every display tick besides showing it
// (a recording, statistics, publishing). It is fed the ticks, told when the
// line changes state, asked now and then what the user should be told, and
// finished once at its end. All of it on the thread that reads the ticks.
#pragma once

#include "tick/live_tick.h"
#include "spc/spc_engine.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tavimo::sinks {

// The line as the front end sees it: online (polling), lost (no controller
// answers; ticks hold no values meanwhile), back (polling again).
enum class LineStatus { Online, Lost, Back };

// What a sink did, told at its end: one line for the user (empty: nothing to
// tell) and whether data was lost on the way.
struct SinkSummary {
    std::string text;
    bool lostData = false;
};

// A process-control violation of one controller, found by one output (the
// process control) and handed by the pump to every output (a publisher
// sends it on).
struct SpcEvent {
    int id = 0;
    spc::Violation violation;
};

class LiveSink {
public:
    virtual ~LiveSink() = default;

    // What the sink is called in what the user is told ("recording", "MQTT").
    virtual const char* name() const = 0;
    virtual void tick(const LiveTick& tick) = 0;
    virtual void status(LineStatus) {}
    // What to tell the user now, or nothing; the sink decides how often.
    virtual std::optional<std::string> takeNotice(std::chrono::steady_clock::time_point) { return std::nullopt; }
    // The events this output found in the latest tick, taken once.
    virtual std::vector<SpcEvent> takeEvents() { return {}; }
    // An event another output found.
    virtual void event(const SpcEvent&) {}
    // Flushes and closes (it may wait a little, see LiveSinks::retire); no
    // tick comes after it.
    virtual SinkSummary finish() = 0;
};

} // namespace tavimo::sinks
