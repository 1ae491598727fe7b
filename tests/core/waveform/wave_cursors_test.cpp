// Cursor arithmetic: scale from the last drawing, read-outs, scroll limits,
// and the plot areas without size that must leave everything as it was.
#include "waveform/wave_cursors.h"

#include <gtest/gtest.h>

#include <climits>

using namespace tavimo::waveform;

namespace {

WaveAxes axes(double tMin, double tMax, double vMin, double vMax)
{
    WaveAxes a;
    a.time = {tMin, tMax};
    a.value = {vMin, vMax};
    a.timeRange = a.time;
    a.valueRange = a.value;
    // The ranges are set equal to the visible spans, as if nothing were zoomed.
    return a;
}

TEST(CursorScale, ReadOutsOfBothPairs)
{
    const WaveAxes ax = axes(1000, 6000, 0, 5);
    CursorScale s;
    // The area is left, top, width, height. That gives 5/100 = 0.05 value per pixel and 5000/500 =
    // 10 ms per pixel, with the zero line at top + max / valuePerPixel = 10 + 100 = 110.
    ASSERT_TRUE(updateCursorScale(s, ax, {50, 10, 500, 100}));
    EXPECT_DOUBLE_EQ(s.valuePerPixel, 0.05);
    EXPECT_DOUBLE_EQ(s.msPerPixel, 10);
    EXPECT_EQ(s.zeroLinePixel, 110);
    const CursorReadouts r = cursorReadouts(s, {43, 76, 380, 215}, ax, true, true);
    // Rows give values counted up from the zero line: (110 - 43) * 0.05 = 3.35. Columns give times
    // from the left edge plus the axis start: (380 - 50) * 10 + 1000 = 4300. The third text of
    // each pair is the difference. Values have four decimals and times two.
    EXPECT_EQ(r, (CursorReadouts{"3.3500", "1.7000", "1.6500", "4300.00", "2650.00", "1650.00"}));

    const CursorReadouts onlyTime = cursorReadouts(s, {43, 76, 380, 215}, ax, false, true);
    // With the value pair off, its texts read as zero.
    EXPECT_EQ(onlyTime.L1, "0.0000");
    EXPECT_EQ(onlyTime.PP, "0.0000");
    EXPECT_EQ(onlyTime.T1, "4300.00");
}

TEST(CursorScale, NegativeValueAxis)
{
    const WaveAxes ax = axes(0, 100, -10, -2);
    CursorScale s;
    ASSERT_TRUE(updateCursorScale(s, ax, {0, 0, 100, 100}));
    // 8 units over 100 pixels is 0.08 per pixel, so the zero line sits at 0 + (-2) / 0.08 = -25,
    // above the plot area.
    EXPECT_EQ(s.zeroLinePixel, -25);
    const auto r = cursorReadouts(s, {0, 100, 0, 0}, ax, true, false);
    EXPECT_EQ(r.L1, "-2.0000");
    EXPECT_EQ(r.L2, "-10.0000");
    // The top row reads -2 and the bottom row -10, and the difference is reported as a positive 8.
    EXPECT_EQ(r.PP, "8.0000");
}

TEST(CursorScale, PlotWithoutSizeOrAxisWithoutExtentKeepsThePreviousScale)
{
    const WaveAxes good = axes(0, 5000, 0, 5);
    CursorScale s;
    EXPECT_FALSE(updateCursorScale(s, good, {0, 0, 0, 0}));
    EXPECT_FALSE(s.valid);
    // Before any valid scale, the readouts equal a default-constructed CursorReadouts.
    EXPECT_EQ(cursorReadouts(s, {1, 2, 3, 4}, good, true, true), CursorReadouts{}); // never drawn: zero texts
    ASSERT_TRUE(updateCursorScale(s, good, {10, 10, 200, 100}));
    const CursorScale before = s;
    struct Case {
        WaveAxes axes;
        PlotArea area;
    };
    // Each case has a width or height that is not positive, or an axis with no extent or reversed
    // ends. The update returns false and the earlier scale stays.
    const Case skipped[] = {
        {good, {10, 10, 0, 100}},   // minimised: no width
        {good, {10, 10, 200, 0}},   // no height
        {good, {10, 10, -5, 100}},  // nonsense from a toolkit
        {axes(0, 5000, 2, 2), {10, 10, 200, 100}}, // value axis without extent
        {axes(300, 300, 0, 5), {10, 10, 200, 100}},
        {axes(0, 5000, 5, 0), {10, 10, 200, 100}},
    };
    for (const Case& c : skipped) {
        EXPECT_FALSE(updateCursorScale(s, c.axes, c.area));
        EXPECT_EQ(s.valuePerPixel, before.valuePerPixel);
        EXPECT_EQ(s.msPerPixel, before.msPerPixel);
        EXPECT_EQ(s.zeroLinePixel, before.zeroLinePixel);
    }
}

TEST(CursorScale, ZeroLineFarOutsideTheIntegerRangeIsBounded)
{
    CursorScale s;
    // A value extent of 1e-7 over 100 pixels gives 1e-9 per pixel. The zero line would then be
    // near 1e15 pixels away, so it is bounded at INT_MAX.
    ASSERT_TRUE(updateCursorScale(s, axes(0, 100, 1e6 - 1e-7, 1e6), {0, 0, 100, 100}));
    EXPECT_EQ(s.zeroLinePixel, INT_MAX);
}

TEST(CursorScroll, PositionPlusOneInsideThePlotArea)
{
    const PlotArea area{40, 10, 300, 100}; // rows 10..110, columns 40..340
    struct Case {
        int scroll, row, column;
    };
    // The row is scroll + 1 kept within 10..110, and the column is scroll + 1 kept within 40..340.
    // For example, 50 gives 51, 9 gives 10 and 110 gives row 110 but column 111. INT_MAX must not
    // overflow.
    const Case cases[] = {{0, 10, 40}, {9, 10, 40}, {50, 51, 51}, {109, 110, 110}, {110, 110, 111},
                          {339, 110, 340}, {5000, 110, 340}, {-7, 10, 40}, {INT_MAX, 110, 340}};
    for (const Case& c : cases) {
        EXPECT_EQ(cursorRowFromScroll(c.scroll, area), c.row) << c.scroll;
        EXPECT_EQ(cursorColumnFromScroll(c.scroll, area), c.column) << c.scroll;
    }
}

TEST(WaveCursorsState, PlacedMovedAndSkippedBeforeTheFirstDrawing)
{
    WaveCursors c;
    c.place(400, 300);
    EXPECT_EQ(c.positions(), (CursorPositions{99, 198, 264, 132}));
    c.move(CursorLine::L1, 20); // the chart was never drawn with a size
    // A move before any drawing with a size is ignored.
    EXPECT_EQ(c.positions().L1, 99);
    const WaveAxes ax = axes(0, 5000, 0, 5);
    c.chartDrawn(ax, {40, 10, 300, 100});
    // A drawing with no size keeps the area from the earlier drawing.
    c.chartDrawn(ax, {0, 0, 0, 0}); // minimised afterwards: the area stays
    c.move(CursorLine::L1, 20);
    c.move(CursorLine::L2, 500);
    c.move(CursorLine::T1, 0);
    c.move(CursorLine::T2, 100);
    // Each move is limited to the area: L1 20 gives 21, L2 500 gives the bottom row 110, T1 0
    // gives the left column 40, and T2 100 gives 101.
    EXPECT_EQ(c.positions(), (CursorPositions{21, 110, 40, 101}));
    EXPECT_EQ(c.readouts(ax, true, false).L2, "0.0000"); // the bottom row is value 0
}

} // namespace
