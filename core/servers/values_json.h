// What the live servers say of one tick: {"time", "tick", "line" ("online" or
// "lost"), "controllers": the readings as reading_json writes them}: the
// REST values are a state view (the newest reading while fresh or held),
// the WebSocket stream a stream (a reading sent once, as `watch --json`).
#pragma once

#include "tick/live_tick.h"
#include "tick/reading_json.h"

#include <string>

namespace tavimo::plant {

std::string valuesJson(const sinks::LiveTick& tick, bool lineUp, sinks::ReadingView view);

} // namespace tavimo::plant
