/*
 * Builds one panel view per id of the tick, in the tick's order. A reading with a value brings its
 * formatted text and lamps; one without brings an empty value.
 */
#include "live/panel_views.h"

namespace tavimo::live {

std::vector<measure::PanelView> panelViews(const sinks::LiveTick& tick)
{
    std::vector<measure::PanelView> panels;
    for (int id : tick.ids) {
        const sinks::LiveReading& r = tick.at(id);
        measure::PanelView p;
        p.id = id;
        if (r.hasValue()) {
            p.value = measure::formatMeasuredValue(r.value);
            p.volt = r.volt;
            p.hi = r.hi;
            p.go = r.go;
            p.lo = r.lo;
            p.zero = r.zero;
        } else {
            p.value.clear();
            // Only a Lost reading marks the panel stale; any other state without a value leaves
            // stale false, and the lamps stay at their false defaults.
            p.stale = r.state == sinks::ReadingState::Lost;
        }
        panels.push_back(p);
    }
    return panels;
}

} // namespace tavimo::live
