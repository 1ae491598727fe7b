#include "measure/measured_value_screen.h"

#include "text/decimal_text.h"
#include "text/four_decimals.h"

#include <cmath>
#include <cstdio>

namespace tavimo::measure {

std::string formatMeasuredValue(double value)
{
    const std::string shown = text::fixedText(value, text::kFourDecimals);
    const bool signless = !text::hasNumberText(value) || shown.front() == '-' || shown == "0.0000";
    return signless ? shown : "+" + shown;
}

std::optional<std::vector<PanelView>> displayTick(SharedData& shared, const link::ActiveControllers& active)
{
    std::unique_lock lock(shared.measureLock, std::defer_lock);
    if (!lock.try_lock_for(kDataLockWait)) return std::nullopt;
    std::vector<PanelView> panels;
    for (int i = 0; i < active.activeCount(); ++i) {
        const int id = active.activeId(i);
        const MeasuredValue& m = shared.snapshot.controllers[static_cast<std::size_t>(id)];
        PanelView p;
        p.id = id;
        p.value = formatMeasuredValue(m.value);
        p.volt = m.voltageDisplay;
        p.hi = m.hi;
        p.go = m.go;
        p.lo = m.lo;
        p.zero = m.zeroSet;
        // A controller that gave no reading in the latest cycle (silent, or
        // the whole line lost) shows no value and no lamps: a 0.0000 there
        // would read as a measured zero.
        if (shared.line.stale || !m.answered) {
            p = PanelView{};
            p.id = id;
            p.value.clear();
            p.stale = shared.line.stale;
        }
        panels.push_back(p);
    }
    return panels;
}

PanelLayout stackPanels(const link::ActiveControllers& active, int groupHeight)
{
    PanelLayout layout;
    int y = 8;
    for (int i = 0; i < active.activeCount(); ++i) {
        layout.panels.emplace_back(active.activeId(i), y);
        y += 32;
    }
    layout.groupTop = y + 2;
    layout.windowHeight = groupHeight + layout.groupTop + 32;
    return layout;
}

} // namespace tavimo::measure
