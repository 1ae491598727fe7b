/*
 * Sets and moves the chart's axes in place from the screen's fields. The time window is HORIZONTAL
 * × 100 ms wide. The shown axes and their pan ranges are kept together, so that panning checks
 * against the ranges these functions maintain.
 */
#include "waveform/wave_axes.h"

#include <cmath>

namespace tavimo::waveform {

void resetTimeAxis(WaveAxes& axes, const WaveScreenConfig& config)
{
    axes.time = {0, timeWidthMs(config)};
    // The pan range starts equal to the visible window.
    axes.timeRange = axes.time;
}

void applyValueFields(WaveAxes& axes, const WaveScreenConfig& config)
{
    axes.valueRange = {config.VERTICAL_MIN, config.VERTICAL_MAX};
    axes.value = axes.valueRange;
}

void resetForRun(WaveAxes& axes, const WaveScreenConfig& config)
{
    // The value range alone is reset here, so a zoomed value axis keeps its span for the new run.
    axes.valueRange = {config.VERTICAL_MIN, config.VERTICAL_MAX};
    resetTimeAxis(axes, config);
}

void resetAxes(WaveAxes& axes, const WaveScreenConfig& config)
{
    applyValueFields(axes, config);
    resetTimeAxis(axes, config);
}

void placeTimeAxisAt(WaveAxes& axes, std::uint32_t e0, const WaveScreenConfig& config)
{
    const double e = e0;
    // A sample already inside the window, bounds included, leaves the axis unchanged.
    if (e >= axes.time.min && e <= axes.time.max) return;
    // With e0 = 1234, an increment of 20 and a width of 5000, the minimum is 61 × 20 = 1220 and
    // the axis becomes [1220, 6220]. Only the range's maximum follows; its minimum stays put.
    const double min = std::floor(e / kTimeLabelIncrementMs) * kTimeLabelIncrementMs;
    axes.time = {min, std::trunc(min + timeWidthMs(config))};
    axes.timeRange.max = axes.time.max;
}

bool followSample(WaveAxes& axes, std::uint32_t elapsed, std::int32_t step, const WaveScreenConfig& config)
{
    // With a width of 5000 and max = 5000, the window shifts only for samples later than 4500 ms,
    // and then by the sample's own step.
    if (static_cast<double>(elapsed) <= axes.time.max - 0.1 * timeWidthMs(config)) return false;
    axes.time.min += step;
    axes.time.max += step;
    axes.timeRange.max = axes.time.max;
    return true;
}

void constrainZoom(WaveAxes& axes)
{
    if (axes.value.span() < kMinZoomValueSpan) axes.value.max = axes.value.min + kMinZoomValueSpan;
    if (axes.time.span() < kMinZoomTimeSpanMs) axes.time.max = axes.time.min + kMinZoomTimeSpanMs;
}

namespace {

bool panWithin(AxisSpan& axis, const AxisSpan& range, double newMin, double newMax)
{
    // Both bounds are inclusive. A NaN fails the comparison, so such a pan is rejected.
    if (!(newMin >= range.min && newMax <= range.max)) return false;
    axis = {newMin, newMax};
    return true;
}

} // namespace

bool panTime(WaveAxes& axes, double newMin, double newMax)
{
    return panWithin(axes.time, axes.timeRange, newMin, newMax);
}

bool panValue(WaveAxes& axes, double newMin, double newMax)
{
    return panWithin(axes.value, axes.valueRange, newMin, newMax);
}

void centreTimeAxisOn(WaveAxes& axes, std::uint32_t elapsed, const WaveScreenConfig& config)
{
    // The centre uses the current span, but the new window takes the configured width. For elapsed
    // = 1000 and a span of 5000 the start is -1500, which is raised to 0, giving [0, 5000].
    double min = std::trunc(static_cast<double>(elapsed) - axes.time.span() / 2);
    if (min < 0) min = 0;
    axes.time = {min, std::trunc(min + timeWidthMs(config))};
    // The pan range only ever grows here, so earlier data can still be panned to.
    if (axes.time.max > axes.timeRange.max) axes.timeRange.max = axes.time.max;
}

void applyWidthChange(WaveAxes& axes, const WaveScreenConfig& config)
{
    // With minimum 1220 and width 5000, the range becomes [0, 6220] and the axis [1220, 6220].
    const double max = timeWidthMs(config) + axes.time.min;
    axes.timeRange = {0, max};
    axes.time.max = max;
}

} // namespace tavimo::waveform
