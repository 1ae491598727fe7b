// What the live servers say of one tick: {"time", "tick", "line" ("online" or
// "lost"), "controllers": the array of `watch --json`}.
#pragma once

#include "sinks/live_tick.h"

#include <string>

namespace tavimo::plant {

std::string valuesJson(const sinks::LiveTick& tick, bool lineUp);

} // namespace tavimo::plant
