/*
 * Gives the buffered points their grid form: pointOfRow maps a grid row to a point index by
 * skipping the empty rows before it, and gridCell builds each cell from that mapping, taking row
 * 0's header from the catalog. clear drops the points, empty rows and mark but keeps the rate.
 */
#include "buffering/buffered_data.h"

#include "catalog/catalog.h"
#include "text/decimal_text.h"
#include "waveform/wave_cursors.h"

#include <algorithm>

namespace tavimo::buffering {

void BufferedData::clear()
{
    points_.clear();
    emptyRows_.clear();
    mark_.reset();
}

void BufferedData::reserve(std::size_t n)
{
    points_.reserve(n);
}

std::string valueText(double value)
{
    return text::fixedText(value, 4);
}

std::string BufferedData::gridCell(std::size_t row, int column) const
{
    if (row == 0) {
        const auto& c = shell::Catalog::instance();
        if (column == 0) return c.text(shell::Msg::LineNumber);
        if (column == 1) return c.text(shell::Msg::MeasuredValue);
        return {};
    }
    const auto point = pointOfRow(row);
    if (!point) return {};
    // Shows the grid row, not the point index, so empty rows above still count in the numbering.
    if (column == 0) return std::to_string(row);
    if (column == 1) return valueText(points_[*point].value);
    return {};
}

std::optional<std::size_t> BufferedData::pointOfRow(std::size_t row) const
{
    if (row == 0) return std::nullopt;
    const auto empty = std::lower_bound(emptyRows_.begin(), emptyRows_.end(), row);
    if (empty != emptyRows_.end() && *empty == row) return std::nullopt;
    // The distance counts the empty rows before this row. With emptyRows_ {2}, row 3 gets 1 and
    // maps to point 3 - 1 - 1 = 1.
    const std::size_t point = row - 1 - static_cast<std::size_t>(empty - emptyRows_.begin());
    if (point >= points_.size()) return std::nullopt;
    return point;
}

} // namespace tavimo::buffering
