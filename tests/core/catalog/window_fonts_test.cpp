// The English font step and the drop-down width rule.
#include "catalog/window_fonts.h"

#include <gtest/gtest.h>

namespace tavimo::shell {
namespace {

// A designed font size and unit, the language, the DPI the window was designed at, the screen's
// DPI, and the value expected.
struct FontCase {
    FontSize designed;
    Language language;
    int designDpi;
    int screenDpi;
    int expected;
};

// English shrinks by one step only when the screen DPI is above the design DPI; 12 px designed at
// 96 and shown at 120 gives 11. Equal or lower density and Japanese keep the size, 0 stays 0, 1 is
// not lowered, and the unit is passed through in every case.
TEST(WindowFonts, EnglishIsOneStepSmallerOnDenserScreens)
{
    const FontCase cases[] = {
        {{9, FontUnit::Points}, Language::English, 96, 144, 8},
        {{12, FontUnit::Pixels}, Language::English, 96, 120, 11},
        {{9, FontUnit::Points}, Language::English, 96, 96, 9},   // same density
        {{9, FontUnit::Points}, Language::English, 144, 96, 9},  // screen less dense
        {{9, FontUnit::Points}, Language::Japanese, 96, 144, 9}, // Japanese unchanged
        {{0, FontUnit::Points}, Language::English, 96, 144, 0},  // toolkit default
        {{1, FontUnit::Pixels}, Language::English, 96, 144, 1},  // never below 1
    };
    for (const FontCase& c : cases) {
        FontSize got = windowFontSize(c.designed, c.language, c.designDpi, c.screenDpi);
        EXPECT_EQ(got.value, c.expected);
        EXPECT_EQ(got.unit, c.designed.unit);
    }
}

TEST(WindowFonts, ModeDropDownWidth)
{
    // English gets a mode drop-down 1.5 times the designed width; Japanese keeps the designed
    // width.
    EXPECT_DOUBLE_EQ(modeDropDownWidthFactor(Language::English), 1.5);
    EXPECT_DOUBLE_EQ(modeDropDownWidthFactor(Language::Japanese), 1.0);
}

} // namespace
} // namespace tavimo::shell
