/*
 * Writes the statistics as a heading record and then one record per controller id of the tick.
 * Each row's text cells come from statsCells in the order of statsColumnNames, padded
 * right-aligned to the widths below, while its JSON keys come from addStatsKeys.
 */
#include "cli/stats_table.h"

#include "stats/stats_json.h"
#include "stats/stats_cells.h"

#include <cstdio>
#include <string>

namespace tavimo::cli {

void reportStats(CommandOutput& out, const sinks::LiveStats& stats, const sinks::LiveTick& tick)
{
    // Widths of: ID, unit, then the statistics columns.
    constexpr int kWidths[sinks::kStatsColumns] = {8, 10, 10, 10, 10, 10, 7, 7, 7, 7, 7, 7, 7};
    // One buffer is reused for every cell. Each width is a minimum: a longer value widens its own
    // cell and shifts the rest of that row.
    char cell[64];
    std::snprintf(cell, sizeof cell, "%-4s %-4s", "ID", "unit");
    std::string heading = cell;
    for (int c = 0; c < sinks::kStatsColumns; ++c) {
        std::snprintf(cell, sizeof cell, " %*s", kWidths[c], sinks::statsColumnNames()[static_cast<std::size_t>(c)]);
        heading += cell;
    }
    CommandRecord head;
    head.text = heading;
    out.record(head);
    for (int id : tick.ids) {
        std::snprintf(cell, sizeof cell, "%-4d %-4s", id, tick.at(id).volt ? "V" : "mm");
        std::string row = cell;
        const auto cells = sinks::statsCells(stats, id);
        for (int c = 0; c < sinks::kStatsColumns; ++c) {
            std::snprintf(cell, sizeof cell, " %*s", kWidths[c], cells[static_cast<std::size_t>(c)].c_str());
            row += cell;
        }
        CommandRecord r;
        r.text = row;
        sinks::addStatsKeys(r.keys(), stats, tick, id);
        out.record(r);
    }
}

} // namespace tavimo::cli
