// The measured-value screen's logic: formatting, panel stacking, the tick.
#include "measure/measured_value_screen.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace tavimo;
using namespace tavimo::measure;

namespace {

// The cases pin the rules down. Positive values get a plus sign, and there are always four
// decimals. Halves round up: 0.00005 gives "+0.0001" and -2.50005 gives "-2.5001". A value that
// rounds to zero prints unsigned, as -0.00001 gives "0.0000". NaN and the infinities print as
// words.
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
    // The panels follow the scanned order and skip the -1 entries. Each panel sits 32 below the
    // previous one, starting at 8: 8, 40, 72.
    auto layout = stackPanels(active, 100);
    EXPECT_EQ(layout.panels, (std::vector<std::pair<int, int>>{{0, 8}, {3, 40}, {5, 72}}));
    EXPECT_EQ(layout.groupTop, 106);
    // The window height grows with the argument 100 plus the group top 106 plus 32.
    EXPECT_EQ(layout.windowHeight, 100 + 106 + 32);
}

} // namespace
