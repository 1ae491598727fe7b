/*
 * Keeps the buffering chart's view state: the time and value axes with their full ranges, the
 * replay bar and the cursors, starting from a copy of the screen config and writing the fields
 * back into it. Field handlers clamp the entered width or limits and then rebuild the matching
 * axis. The screen calls clear and dataChanged whenever its data is replaced, so the time axis
 * restarts at 0 and the replay bar spans the new points. Zoom and scroll go through the waveform
 * helpers that constrain axes_, and the grid and the replay bar move the time window onto a chosen
 * point.
 */
#include "buffering/buffering_view.h"

#include "files/ini_values.h"
#include "catalog/catalog.h"
#include "catalog/screen_keys.h"
#include "waveform/wave_config.h"

#include <algorithm>
#include <cmath>

namespace tavimo::buffering {

namespace {

std::string screenText(std::string_view control, std::string_view property)
{
    const std::string* t = shell::Catalog::instance().screenText(shell::form::kDataBuffering, control, property);
    return t ? *t : std::string();
}

} // namespace

// Points use the catalog's data messages, and time uses the screen's own label and axis captions.
UnitTexts unitTexts(HorizontalUnit unit)
{
    const auto& c = shell::Catalog::instance();
    if (unit == HorizontalUnit::Points)
        return {c.text(shell::Msg::DataRange), c.text(shell::Msg::DataWidth), c.text(shell::Msg::DataNumber)};
    return {screenText("Label13", shell::property::kCaption), screenText("Label14", shell::property::kCaption),
            screenText("Chart1", "BottomAxis.Title")};
}

BufferingView::BufferingView(const BufferScreenConfig& config) : config_(config)
{
    // The value axis is set up once here, because clear resets only the time axis and the replay
    // bar.
    applyValueFields();
    clear();
}

void BufferingView::clear()
{
    axes_.time = {0, widthUnits()};
    axes_.timeRange = axes_.time;
    replay_ = {};
}

void BufferingView::dataChanged(const BufferedData& data)
{
    // The bar spans one step per point, and the old position is clamped into it: position 120 with
    // 50 points becomes 50.
    replay_.max = static_cast<int>(data.size());
    replay_.selEnd = replay_.max;
    replay_.position = std::clamp(replay_.position, replay_.min, replay_.max);
}

void BufferingView::widthChanged(int width)
{
    config_.HORIZONTAL = std::clamp(width, waveform::kWidthMin, waveform::kWidthMax);
    // The window keeps its start and takes the new width, while the full range restarts at 0.
    axes_.time.max = axes_.time.min + widthUnits();
    axes_.timeRange = {0, axes_.time.max};
}

void BufferingView::restoreWidth()
{
    widthChanged(waveform::kWidthDefault);
}

void BufferingView::applyValueFields()
{
    axes_.valueRange = {config_.VERTICAL_MIN, config_.VERTICAL_MAX};
    axes_.value = axes_.valueRange;
}

void BufferingView::maxFieldChanged(double value)
{
    config_.VERTICAL_MAX = std::clamp(value, waveform::kVerticalMaxLow, waveform::kVerticalMaxHigh);
    // A maximum at or below the minimum is not rejected but replaced by the highest allowed
    // maximum. For example, with a minimum of 5, an entered 3 becomes kVerticalMaxHigh.
    if (config_.VERTICAL_MIN >= config_.VERTICAL_MAX) config_.VERTICAL_MAX = waveform::kVerticalMaxHigh;
    applyValueFields();
}

void BufferingView::minFieldChanged(double value)
{
    config_.VERTICAL_MIN = std::clamp(value, waveform::kVerticalMinLow, waveform::kVerticalMinHigh);
    // Likewise, a minimum at or above the maximum becomes the lowest allowed minimum.
    if (config_.VERTICAL_MIN >= config_.VERTICAL_MAX) config_.VERTICAL_MIN = waveform::kVerticalMinLow;
    applyValueFields();
}

void BufferingView::restoreValueFields()
{
    config_.VERTICAL_MAX = waveform::kVerticalMaxDefault;
    config_.VERTICAL_MIN = waveform::kVerticalMinDefault;
    applyValueFields();
}

void BufferingView::zoomed(const waveform::AxisSpan& time, const waveform::AxisSpan& value)
{
    axes_.time = time;
    axes_.value = value;
    waveform::constrainZoom(axes_);
}

bool BufferingView::scrollTime(double newMin, double newMax)
{
    return waveform::panTime(axes_, newMin, newMax);
}

bool BufferingView::scrollValue(double newMin, double newMax)
{
    return waveform::panValue(axes_, newMin, newMax);
}

void BufferingView::replayMoved(int position, const BufferedData& data)
{
    replay_.position = position;
    // The position is stored even when it lies outside the data, but the axes then stay as they
    // are.
    if (position < 0 || static_cast<std::size_t>(position) >= data.size()) return;
    const double centre = std::trunc(data[static_cast<std::size_t>(position)].position);
    // The window is centred on the point but clamped at 0 and always keeps its full width. With a
    // width of 100 and a centre of 30, min becomes 0 and max 100.
    double min = std::trunc(centre - widthUnits() * 0.5);
    if (min < 0) min = 0;
    const double max = std::trunc(widthUnits() + min);
    axes_.time = {min, max};
    // The full range only grows to take in the window; it never shrinks here.
    if (max > axes_.timeRange.max) axes_.timeRange.max = max;
}

bool BufferingView::gridRowSelected(std::size_t row, BufferedData& data)
{
    const auto point = data.pointOfRow(row);
    if (!point) return false;
    const BufferedPoint& p = data[*point];
    // The mark carries the value as the grid cell shows it.
    const auto shown = files::parseDecimal(valueText(p.value));
    data.setMark(BufferedPoint{p.position, shown.value_or(p.value)});
    const int target = static_cast<int>(*point);
    // The replay moves only when the point lies inside the bar's selection.
    if (target >= replay_.selStart && target <= replay_.selEnd) replayMoved(target, data);
    return true;
}

void BufferingView::displaySwitched()
{
    config_.CHART_DISP_WIDTH = !config_.CHART_DISP_WIDTH;
    // The cursors are reclamped on the next drawing, once the new plot area is known.
    reclampTimeCursors_ = true;
}

void BufferingView::chartDrawn(const waveform::PlotArea& area)
{
    cursors_.chartDrawn(axes_, area);
    // Until the drawing gives a valid scale the flag stays set, so a later drawing does the
    // reclamp.
    if (reclampTimeCursors_ && cursors_.scale().valid) {
        // A move to the present column minus one is a move to the present
        // column, kept inside the new plot area.
        cursors_.move(waveform::CursorLine::T1, cursors_.positions().T1 - 1);
        cursors_.move(waveform::CursorLine::T2, cursors_.positions().T2 - 1);
        reclampTimeCursors_ = false;
    }
}

} // namespace tavimo::buffering
