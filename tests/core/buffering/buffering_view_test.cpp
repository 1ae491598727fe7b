/*
 * Exercises BufferingView, which holds the data-buffering screen's replay bar, time and value
 * axes, entry fields and time cursors. Each test builds a view from a default BufferScreenConfig
 * and sends it events in screen order, such as dataChanged, replayMoved, zoomed or a field change.
 * It then reads the results back through axes(), fields(), replay() and cursors(). pointsEvery
 * supplies evenly spaced points, so each expected axis span can be worked out by hand from the
 * point times.
 */
#include "buffering/buffering_view.h"

#include "catalog/catalog.h"

#include <gtest/gtest.h>

namespace tavimo::buffering {
namespace {

using waveform::AxisSpan;

// Points every `stepMs` from one step on.
BufferedData pointsEvery(double stepMs, int count)
{
    // Point i sits at stepMs * i with value i * 0.001. With a step of 1.0, index k holds time k +
    // 1, so replay index 11999 is the point at 12000 ms.
    BufferedData d;
    for (int i = 1; i <= count; ++i) d.append(stepMs * i, i * 0.001);
    return d;
}

TEST(BufferingView, ReplayBarCentresThePointButNotBeforeZero)
{
    BufferingView v{BufferScreenConfig{}}; // width 50: 5000 ms
    const BufferedData d = pointsEvery(1.0, 20000);
    v.dataChanged(d);
    // dataChanged sizes the replay bar from the 20000 points and leaves the bar at 0.
    EXPECT_EQ(v.replay(), (ReplayBar{0, 20000, 0, 20000, 0}));
    v.replayMoved(11999, d); // the point at 12000 ms
    // The 5000 ms window is centred on 12000, so it runs from 12000 - 2500 = 9500 to 12000 + 2500
    // = 14500.
    EXPECT_EQ(v.axes().time, (AxisSpan{9500, 14500}));
    EXPECT_EQ(v.axes().timeRange.max, 14500); // the right end grows with it
    v.replayMoved(999, d); // 1000 ms
    // Centring on 1000 would start at -1500, so the window is pinned to start at 0 and keeps its
    // 5000 ms width.
    EXPECT_EQ(v.axes().time, (AxisSpan{0, 5000}));
    // Moving the window left does not shrink the time range: its right end stays at the 14500
    // reached earlier.
    EXPECT_EQ(v.axes().timeRange.max, 14500);
    v.replayMoved(20000, d); // no such point: the axis stays
    EXPECT_EQ(v.axes().time, (AxisSpan{0, 5000}));
}

// Both zoom spans come out wider than asked: 200..250 becomes 200..300 and 1.0..1.5 becomes
// 1.0..2.0. A scroll returns true when it is accepted.
TEST(BufferingView, ZoomLimitsAndScrollRanges)
{
    BufferingView v{BufferScreenConfig{}};
    v.zoomed({200, 250}, {1.0, 1.5});
    EXPECT_EQ(v.axes().time, (AxisSpan{200, 300}));
    EXPECT_EQ(v.axes().value, (AxisSpan{1.0, 2.0}));
    EXPECT_TRUE(v.scrollTime(4000, 5000));
    EXPECT_FALSE(v.scrollTime(4500, 5500)); // past the right end reached
    // A time span that starts below 0 is refused.
    EXPECT_FALSE(v.scrollTime(-1, 99));
    EXPECT_TRUE(v.scrollValue(4.0, 5.0));
    EXPECT_FALSE(v.scrollValue(4.5, 5.5)); // outside the two fields
}

TEST(BufferingView, ValueFieldsNeverCross)
{
    BufferingView v{BufferScreenConfig{}};
    // -2 is below the minimum field's 0, so the maximum keeps 1000 and the value axis does not
    // move.
    v.maxFieldChanged(-2); // not above the minimum 0
    EXPECT_EQ(v.fields().VERTICAL_MAX, 1000);
    EXPECT_EQ(v.axes().value, (AxisSpan{0, 1000}));
    v.maxFieldChanged(5);
    v.minFieldChanged(5); // not below the maximum
    EXPECT_EQ(v.fields().VERTICAL_MIN, -1000);
    EXPECT_EQ(v.axes().value, (AxisSpan{-1000, 5}));
    v.minFieldChanged(-3);
    // valueRange takes both accepted fields, -3 and 5.
    EXPECT_EQ(v.axes().valueRange, (AxisSpan{-3, 5}));
    v.restoreValueFields();
    // After restoring, the axis minimum is back at 0 and the maximum keeps the 5 entered earlier.
    EXPECT_EQ(v.axes().value, (AxisSpan{0, 5}));
}

TEST(BufferingView, WidthSetsTheWindowFromItsMinimum)
{
    BufferingView v{BufferScreenConfig{}};
    const BufferedData d = pointsEvery(1.0, 20000);
    // The replay moves without any dataChanged call and still centres the window on 12000, at
    // 9500..14500.
    v.replayMoved(11999, d);
    // Width 50 gave 5000 ms, so width 10 gives 1000 ms. The window keeps its minimum of 9500, and
    // the range's right end shrinks to the new 10500.
    v.widthChanged(10);
    EXPECT_EQ(v.axes().time, (AxisSpan{9500, 10500}));
    EXPECT_EQ(v.axes().timeRange, (AxisSpan{0, 10500}));
    v.restoreWidth();
    EXPECT_EQ(v.fields().HORIZONTAL, 50);
    // clear returns the axis to the default 0..5000 window and empties the replay bar.
    v.clear();
    EXPECT_EQ(v.axes().time, (AxisSpan{0, 5000}));
    EXPECT_EQ(v.replay(), ReplayBar{});
}

TEST(BufferingView, GridSelectionMarksThePointAndMovesTheReplayBar)
{
    BufferingView v{BufferScreenConfig{}};
    BufferedData d = pointsEvery(1.0, 20000);
    v.dataChanged(d);
    // Grid row 0 is the header and row 20001 lies past the last point. Neither selection sets a
    // mark.
    EXPECT_FALSE(v.gridRowSelected(0, d)); // the header
    EXPECT_FALSE(v.gridRowSelected(20001, d));
    EXPECT_FALSE(d.mark());
    // Grid row 12000 is point i = 12000, at 12000 ms with value 12.0. The replay position is that
    // point's index, 11999.
    ASSERT_TRUE(v.gridRowSelected(12000, d));
    ASSERT_TRUE(d.mark());
    EXPECT_EQ(d.mark()->position, 12000);
    EXPECT_EQ(d.mark()->value, 12.0);
    EXPECT_EQ(v.replay().position, 11999);
    EXPECT_EQ(v.axes().time, (AxisSpan{9500, 14500}));
}

TEST(BufferingView, AnEmptyGridRowMarksNothingAndTheRowsAfterItTheirOwnPoint)
{
    BufferingView v{BufferScreenConfig{}};
    BufferedData d;
    d.append(0.1, 1.0);
    // The empty row takes up a grid row but holds no point. From here on, grid row r maps to point
    // r - 2.
    d.appendEmptyRow(); // grid row 2: a skipped file line
    d.append(0.2, 3.0);
    v.dataChanged(d);
    EXPECT_FALSE(v.gridRowSelected(2, d));
    EXPECT_FALSE(d.mark());
    ASSERT_TRUE(v.gridRowSelected(3, d));
    EXPECT_EQ(d.mark(), (BufferedPoint{0.2, 3.0}));
    // Grid row 3 is the second point, index 1, which is the replay position.
    EXPECT_EQ(v.replay().position, 1);
    // Row 4 lies past the two points plus the empty row, so it is refused.
    EXPECT_FALSE(v.gridRowSelected(4, d));
}

TEST(BufferingView, DisplaySwitchKeepsTheTimeCursorsInTheNewPlotArea)
{
    BufferScreenConfig c;
    c.TIME_CURSOR = true;
    BufferingView v{c};
    v.placeCursors(1000, 400); // T1 660, T2 330
    // The plot area is given as left 40, top 10, width 900 and height 380, so its right edge is
    // 940. T1 at 660 fits inside.
    v.chartDrawn({40, 10, 900, 380});
    EXPECT_EQ(v.cursors().positions().T1, 660);
    v.displaySwitched();
    EXPECT_TRUE(v.wide());
    v.chartDrawn({40, 10, 500, 380}); // narrower: right edge 540
    // T1 at 660 lies past the new right edge of 40 + 500 = 540, so it is clamped to that edge. T2
    // at 330 is inside and stays.
    EXPECT_EQ(v.cursors().positions().T1, 540);
    EXPECT_EQ(v.cursors().positions().T2, 330);
    v.displaySwitched();
    // displaySwitched toggles wide(), so a second call turns it off again.
    EXPECT_FALSE(v.wide());
}

TEST(BufferingView, UnitTextsFollowTheHoldMode)
{
    // unitTexts reads the catalog's current language, so the language is set first.
    shell::Catalog::instance().setLanguage(shell::Language::English);
    EXPECT_EQ(unitTexts(HorizontalUnit::Time).widthLabel, "00 ms");
    EXPECT_EQ(unitTexts(HorizontalUnit::Time).axisTitle, "ms");
    EXPECT_EQ(unitTexts(HorizontalUnit::Points).rangeLabel, "Data range");
    EXPECT_EQ(unitTexts(HorizontalUnit::Points).axisTitle, "Data number");
}

} // namespace
} // namespace tavimo::buffering
