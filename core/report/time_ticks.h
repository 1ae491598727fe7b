// Round ticks on an axis of time (seconds since the epoch): steps of 1, 2,
// 5, 10, 15 and 30 seconds or minutes, 1, 2, 3, 6 and 12 hours, days and
// weeks, aligned in local time, labelled HH:MM:SS, HH:MM or with the date
// (MM-DD) where the day changes.
#pragma once

#include "report/svg_plot.h"

#include <chrono>
#include <vector>

namespace tavimo::report {

// Seconds since the epoch, as a chart's x.
double axisSeconds(std::chrono::system_clock::time_point t);

// At most `wanted` + 2 ticks inside the span (none when it is not finite).
std::vector<Tick> timeTicks(Span seconds, int wanted = 6);

} // namespace tavimo::report
