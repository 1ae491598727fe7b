// The measured-value screen's panels of one tick, in the columns' order:
// the newest value with its lamps steadily while the reading is fresh or
// held; no value and the lamps off when it is silent (or too old to be
// live) or the line is lost (a 0.0000 there would read as a measured zero).
#pragma once

#include "measure/measured_value_screen.h"
#include "tick/live_tick.h"

#include <vector>

namespace tavimo::live {

std::vector<measure::PanelView> panelViews(const sinks::LiveTick& tick);

} // namespace tavimo::live
