// The statistics of one controller as the JSON keys of `watch --stats --json`
// (count, mean, sigmas, limits, capability indices, judgement counts), and
// every connected controller's as one JSON array, for the live servers.
#pragma once

#include "stats/controller_stats.h"
#include "text/json_object.h"
#include "tick/live_tick.h"

#include <string>

namespace tavimo::sinks {

// `tick`: the newest tick, for the controller's unit.
void addStatsKeys(JsonObject& object, const LiveStats& stats, const LiveTick& tick, int id);

// The tick's connected controllers, one object each, in list order.
std::string statsJson(const LiveStats& stats, const LiveTick& tick);

} // namespace tavimo::sinks
