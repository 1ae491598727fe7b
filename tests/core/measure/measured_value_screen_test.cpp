// The measured-value screen's logic: formatting, panel stacking, the tick.
#include "measure/measured_value_screen.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace tavimo;
using namespace tavimo::measure;

namespace {

TEST(MeasuredValueText, SignFourDecimalsAndAPlainZero)
{
    struct Case {
        double value;
        std::string text;
    } cases[] = {{12.34567, "+12.3457"},
                 {-1.5, "-1.5000"},
                 {100, "+100.0000"},
                 {0, "0.0000"},
                 {-0.0, "0.0000"},
                 {-0.00001, "0.0000"},
                 {0.00005, "+0.0001"},
                 {-999.9999, "-999.9999"},
                 {0.5, "+0.5000"},
                 {0.16005, "+0.1601"},
                 {-2.50005, "-2.5001"},
                 {1e300, "+1" + std::string(300, '0') + ".0000"},
                 {std::numeric_limits<double>::quiet_NaN(), "nan"},
                 {std::numeric_limits<double>::infinity(), "inf"},
                 {-std::numeric_limits<double>::infinity(), "-inf"}};
    for (const auto& c : cases) EXPECT_EQ(formatMeasuredValue(c.value), c.text) << c.value;
}

TEST(MeasuredValuePanels, ConnectedControllersStackFromTheTop)
{
    link::ActiveControllers active;
    active.setScanned({0, 3, 5, -1, -1, -1, -1, -1}, 3);
    active.setOnline(true);
    auto layout = stackPanels(active, 100);
    EXPECT_EQ(layout.panels, (std::vector<std::pair<int, int>>{{0, 8}, {3, 40}, {5, 72}}));
    EXPECT_EQ(layout.groupTop, 106);
    EXPECT_EQ(layout.windowHeight, 100 + 106 + 32);
}

TEST(MeasuredValuePanels, TickShowsTheSnapshotOfConnectedControllers)
{
    link::ActiveControllers active;
    active.setScanned({1, 4, 6, -1, -1, -1, -1, -1}, 3);
    active.setOnline(true);
    SharedData shared;
    shared.snapshot.controllers[1] = {12.34567, true, false, false, false, true, true};
    shared.snapshot.controllers[1].answered = true;
    // Stopped answering: the worker leaves its flags on and its value; no
    // value and no lamp is shown for it, never a measured-looking zero.
    shared.snapshot.controllers[4] = {0.5, true, true, true, false, true, true};
    shared.snapshot.controllers[4].answered = false;
    shared.snapshot.controllers[6] = {}; // a measured zero
    shared.snapshot.controllers[6].answered = true;
    auto panels = displayTick(shared, active);
    ASSERT_TRUE(panels);
    ASSERT_EQ(panels->size(), 3u);
    EXPECT_EQ((*panels)[0].value, "+12.3457");
    EXPECT_TRUE((*panels)[0].hi && (*panels)[0].zero && (*panels)[0].volt);
    EXPECT_EQ((*panels)[1].value, "");
    EXPECT_FALSE((*panels)[1].hi || (*panels)[1].go || (*panels)[1].lo || (*panels)[1].zero || (*panels)[1].volt);
    EXPECT_EQ((*panels)[2].value, "0.0000");

    // A busy lock skips the tick.
    std::thread holder([&] {
        std::lock_guard lk(shared.measureLock);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(displayTick(shared, active));
    holder.join();
}

} // namespace
