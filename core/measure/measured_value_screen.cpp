/*
 * Formats measured values with a sign and four decimals, and places the panels of the active
 * controllers one below another.
 */
#include "measure/measured_value_screen.h"

#include "text/decimal_text.h"
#include "text/four_decimals.h"

#include <cmath>
#include <cstdio>

namespace tavimo::measure {

std::string formatMeasuredValue(double value)
{
    const std::string shown = text::fixedText(value, text::kFourDecimals);
    // A plus is added only when the text is a number, has no leading minus and is not exactly
    // "0.0000".
    const bool signless = !text::hasNumberText(value) || shown.front() == '-' || shown == "0.0000";
    return signless ? shown : "+" + shown;
}

PanelLayout stackPanels(const link::ActiveControllers& active, int groupHeight)
{
    PanelLayout layout;
    int y = 8;
    for (int i = 0; i < active.activeCount(); ++i) {
        layout.panels.emplace_back(active.activeId(i), y);
        y += 32;
    }
    // With two panels, y ends at 72, so groupTop is 74.
    layout.groupTop = y + 2;
    layout.windowHeight = groupHeight + layout.groupTop + 32;
    return layout;
}

} // namespace tavimo::measure
