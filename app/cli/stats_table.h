// watch --stats: the statistics per connected controller as a text table
// (a heading, then a row each), or with --json one JSON object per controller.
#pragma once

#include "cli/command_output.h"

#include "stats/controller_stats.h"
#include "tick/live_tick.h"

namespace tavimo::cli {

// `tick`: the newest tick, for the connected controllers and their units.
void reportStats(CommandOutput& out, const sinks::LiveStats& stats, const sinks::LiveTick& tick);

} // namespace tavimo::cli
