// The upper and lower judgement limits in force on each connected
// controller, read for the statistics' Cp / Cpk with the polling worker
// paused (once when going online, and again after each send).
#pragma once

#include "settings/operation_context.h"
#include "stats/controller_stats.h"

namespace tavimo::sinks {

// Reads WT of every connected controller into `stats`; a controller whose
// read fails has no limits (its Cp / Cpk stay empty). False when the worker
// could not be paused (nothing read).
bool readJudgementLimits(settings::OperationContext& ctx, LiveStats& stats);

} // namespace tavimo::sinks
