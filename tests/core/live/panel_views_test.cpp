// The measured-value panels of a tick: the newest value and lamps while the
// reading is fresh or held, nothing (never a measured-looking zero) when it
// is silent or the line is lost.
#include "live/panel_views.h"

#include <gtest/gtest.h>

namespace {

using namespace tavimo;
using sinks::ReadingState;

// Each tick id gets one panel, in the order of tick.ids, so the want table below lines up with the
// panels by index.
TEST(PanelViews, TheNewestValueWhileFreshOrHeldNothingOtherwise)
{
    sinks::LiveTick tick;
    tick.ids = {1, 2, 4, 5, 6};
    // The helper starts from a fresh Go reading and then overrides the lamps, the zero flag and
    // the state. Zero is set on every reading, so the expectations show which states keep it
    // (Fresh, Held) and which clear it (Silent, Lost).
    auto reading = [](double v, bool hi, bool go, bool lo, ReadingState s) {
        sinks::LiveReading r = sinks::freshReading(v, sinks::Judgement::Go, true);
        r.hi = hi;
        r.go = go;
        r.lo = lo;
        r.zero = true;
        r.state = s;
        return r;
    };
    tick.readings[1] = reading(12.34567, true, false, false, ReadingState::Fresh);
    tick.readings[2] = reading(-0.5, false, false, true, ReadingState::Held);
    tick.readings[4] = reading(0.5, true, true, true, ReadingState::Silent);
    tick.readings[5] = reading(0.25, false, true, false, ReadingState::Lost);
    tick.readings[6] = reading(0, false, true, false, ReadingState::Fresh); // a measured zero
    const auto panels = live::panelViews(tick);
    ASSERT_EQ(panels.size(), 5u);
    struct Want {
        int id;
        const char* value;
        // Volt is expected on only for the fresh and held panels, and stale only for the lost one.
        // A silent panel is blank with every flag off.
        bool hi, go, lo, zero, volt, stale;
    } const want[] = {
        {1, "+12.3457", true, false, false, true, true, false}, {2, "-0.5000", false, false, true, true, true, false},
        {4, "", false, false, false, false, false, false},       {5, "", false, false, false, false, false, true},
        {6, "0.0000", false, true, false, true, true, false},
    };
    // The value is compared as text, so the panel carries the already formatted number: 12.34567
    // shows as "+12.3457", and a silent or lost reading shows as "".
    for (std::size_t i = 0; i < panels.size(); ++i) {
        SCOPED_TRACE(want[i].id);
        EXPECT_EQ(panels[i].id, want[i].id);
        EXPECT_EQ(panels[i].value, want[i].value);
        EXPECT_EQ(panels[i].hi, want[i].hi);
        EXPECT_EQ(panels[i].go, want[i].go);
        EXPECT_EQ(panels[i].lo, want[i].lo);
        EXPECT_EQ(panels[i].zero, want[i].zero);
        EXPECT_EQ(panels[i].volt, want[i].volt);
        EXPECT_EQ(panels[i].stale, want[i].stale);
    }
}

} // namespace
