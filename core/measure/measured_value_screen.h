// What the measured-value screen shows, without a window: the value text
// and lamps of each panel, the stacking of the panels of the connected
// controllers. Its six actions on the checked controllers are
// settings/measure_actions.h.
#pragma once

#include "link/active_list.h"
#include "measure/shared_data.h"

#include <optional>
#include <string>
#include <vector>

namespace tavimo::measure {

// "+12.3457", "-1.5000", "+100.0000"; "0.0000" for a value that shows as
// zero; "nan", "inf", "-inf" for what is no number (text/decimal_text).
std::string formatMeasuredValue(double value);

struct PanelView {
    int id = 0;
    std::string value = "0.0000";
    bool volt = false; // "V" shown
    bool hi = false, go = false, lo = false, zero = false;
    // The line is lost: no value is live; the value is empty, the lamps off.
    bool stale = false;
    // The panels of one tick are made by the live pump (core/live).
};

struct PanelLayout {
    std::vector<std::pair<int, int>> panels; // (controller ID, y)
    int groupTop = 0;                        // top of the button group
    int windowHeight = 0;
};

// The first panel at y = 8, each next one 32 below; the button group 2 below
// the place after the last panel; the window 32 taller than the group's bottom.
PanelLayout stackPanels(const link::ActiveControllers& active, int groupHeight);

} // namespace tavimo::measure
