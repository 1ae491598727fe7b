/*
 * Converts between cursor pixels and axis values. Each drawing of the chart passes the axes and
 * plot area to updateCursorScale, which derives per-pixel scales and the zero-value row.
 * cursorReadouts turns the cursor positions back into values and times with that scale.
 * WaveCursors keeps the positions, the last good scale and the area, and ignores scroll moves
 * until a usable drawing has happened.
 */
#include "waveform/wave_cursors.h"

#include "text/decimal_text.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tavimo::waveform {

CursorPositions initialCursorPositions(int chartWidth, int chartHeight)
{
    CursorPositions p;
    // A chart 200 pixels high puts L1 at row 66 and L2 at row 132; the time cursors are placed the
    // same way across the width.
    p.L1 = static_cast<int>(chartHeight * 0.33);
    p.L2 = static_cast<int>(chartHeight * 0.66);
    p.T1 = static_cast<int>(chartWidth * 0.66);
    p.T2 = static_cast<int>(chartWidth * 0.33);
    return p;
}

bool updateCursorScale(CursorScale& scale, const WaveAxes& axes, const PlotArea& area)
{
    if (area.width <= 0 || area.height <= 0) return false;
    const double valueSpan = axes.value.span();
    const double timeSpan = axes.time.span();
    // The negated comparisons also reject NaN spans; an infinite span is rejected explicitly.
    if (!(valueSpan > 0) || !(timeSpan > 0) || !std::isfinite(valueSpan) || !std::isfinite(timeSpan)) return false;
    CursorScale s;
    s.valid = true;
    s.valuePerPixel = valueSpan / area.height;
    s.msPerPixel = timeSpan / area.width;
    // This is the row of value 0. For a value axis of [-5, 5], a height of 200 and top = 10:
    // valuePerPixel is 0.05 and the row is 5 / 0.05 + 10 = 110. The result is clamped so that a
    // very small per-pixel value cannot overflow int.
    const double zero = std::trunc(axes.value.max / s.valuePerPixel + area.top);
    s.zeroLinePixel = static_cast<int>(std::clamp(zero, double(INT_MIN), double(INT_MAX)));
    s.plotLeft = area.left;
    s.plotTop = area.top;
    scale = s;
    return true;
}

CursorReadouts cursorReadouts(const CursorScale& scale, const CursorPositions& c, const WaveAxes& axes,
                              bool valueCursors, bool timeCursors)
{
    CursorReadouts out;
    if (!scale.valid) return out;
    if (valueCursors) {
        const double vpp = scale.valuePerPixel;
        // Rows grow downward, so the value is (zero row − cursor row) × valuePerPixel; with the
        // example above, row 60 reads 2.5000. The subtraction is done in long long to avoid int
        // overflow. PP is the absolute distance between the two rows.
        out.L1 = text::fixedText(double(scale.zeroLinePixel - static_cast<long long>(c.L1)) * vpp, 4);
        out.L2 = text::fixedText(double(scale.zeroLinePixel - static_cast<long long>(c.L2)) * vpp, 4);
        out.PP = text::fixedText(std::fabs(double(static_cast<long long>(c.L1) - c.L2) * vpp), 4);
    }
    if (timeCursors) {
        const double mpp = scale.msPerPixel;
        // Time = (column − plot left) × msPerPixel + the time axis minimum, with 2 decimals. RL is
        // the absolute distance between T1 and T2.
        out.T1 = text::fixedText(double(static_cast<long long>(c.T1) - scale.plotLeft) * mpp + axes.time.min, 2);
        out.T2 = text::fixedText(double(static_cast<long long>(c.T2) - scale.plotLeft) * mpp + axes.time.min, 2);
        out.RL = text::fixedText(std::fabs(double(static_cast<long long>(c.T1) - c.T2) * mpp), 2);
    }
    return out;
}

namespace {

int clampedNext(int scrollPosition, int low, int high)
{
    // Adding 1 in long long means a position of INT_MAX cannot overflow.
    const long long next = static_cast<long long>(scrollPosition) + 1;
    // std::clamp needs low ≤ high, so an inverted area returns low instead.
    if (high < low) return low;
    return static_cast<int>(std::clamp<long long>(next, low, high));
}

} // namespace

int cursorRowFromScroll(int scrollPosition, const PlotArea& area)
{
    return clampedNext(scrollPosition, area.top, area.bottom());
}

int cursorColumnFromScroll(int scrollPosition, const PlotArea& area)
{
    return clampedNext(scrollPosition, area.left, area.right());
}

void WaveCursors::chartDrawn(const WaveAxes& axes, const PlotArea& area)
{
    // The area is stored only together with a new scale, so the two always come from the same
    // drawing.
    if (updateCursorScale(scale_, axes, area)) area_ = area;
}

void WaveCursors::move(CursorLine line, int scrollPosition)
{
    // Until a drawing has produced a valid scale, area_ has no size, so the move is ignored.
    if (!scale_.valid) return;
    switch (line) {
    case CursorLine::L1: positions_.L1 = cursorRowFromScroll(scrollPosition, area_); break;
    case CursorLine::L2: positions_.L2 = cursorRowFromScroll(scrollPosition, area_); break;
    case CursorLine::T1: positions_.T1 = cursorColumnFromScroll(scrollPosition, area_); break;
    case CursorLine::T2: positions_.T2 = cursorColumnFromScroll(scrollPosition, area_); break;
    }
}

} // namespace tavimo::waveform
