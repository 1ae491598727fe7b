// watch --stats: the statistics per connected controller as a text table, or
// with --json one JSON object per controller.
#pragma once

#include "sinks/controller_stats.h"
#include "sinks/live_tick.h"

#include <ostream>

namespace tavimo::cli {

// `tick`: the newest tick, for the connected controllers and their units.
void printStatsTable(std::ostream& out, const sinks::LiveStats& stats, const sinks::LiveTick& tick, bool json);

} // namespace tavimo::cli
