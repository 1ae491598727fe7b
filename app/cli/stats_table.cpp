#include "cli/stats_table.h"

#include "sinks/json_object.h"
#include "sinks/stats_cells.h"

#include <cstdio>
#include <string>

namespace tavimo::cli {

namespace {

void jsonLine(std::ostream& out, const sinks::LiveStats& stats, const sinks::LiveTick& tick, int id)
{
    const auto& s = stats.at(id).values();
    const auto& j = stats.at(id).judgements();
    const auto cap = stats.capabilityOf(id);
    const auto& limits = stats.limits(id);
    sinks::JsonObject o;
    o.add("id", id).add("unit", tick.at(id).volt ? "V" : "mm").add("count", static_cast<std::uint64_t>(s.count()));
    auto opt = [&o](const char* key, bool has, double v) {
        if (has) o.add(key, v);
        else o.addNull(key);
    };
    const bool any = s.count() > 0;
    opt("mean", any, s.mean());
    opt("stddev", any, s.stddev());
    opt("min", any, s.min());
    opt("max", any, s.max());
    opt("upper_limit", limits.has_value(), limits ? limits->upper : 0);
    opt("lower_limit", limits.has_value(), limits ? limits->lower : 0);
    opt("cp", cap.has_value(), cap ? cap->cp : 0);
    opt("cpk", cap.has_value(), cap ? cap->cpk : 0);
    o.add("hi", static_cast<std::uint64_t>(j.hi))
        .add("go", static_cast<std::uint64_t>(j.go))
        .add("lo", static_cast<std::uint64_t>(j.lo));
    out << o.text() << "\n";
}

} // namespace

void printStatsTable(std::ostream& out, const sinks::LiveStats& stats, const sinks::LiveTick& tick, bool json)
{
    if (json) {
        for (int id : tick.ids) jsonLine(out, stats, tick, id);
        out << std::flush;
        return;
    }
    // Widths of: ID, unit, then the statistics columns.
    constexpr int kWidths[sinks::kStatsColumns] = {8, 10, 10, 10, 10, 7, 7, 7, 7, 7};
    char cell[64];
    std::snprintf(cell, sizeof cell, "%-4s %-4s", "ID", "unit");
    out << cell;
    for (int c = 0; c < sinks::kStatsColumns; ++c) {
        std::snprintf(cell, sizeof cell, " %*s", kWidths[c], sinks::statsColumnNames()[static_cast<std::size_t>(c)]);
        out << cell;
    }
    out << "\n";
    for (int id : tick.ids) {
        std::snprintf(cell, sizeof cell, "%-4d %-4s", id, tick.at(id).volt ? "V" : "mm");
        out << cell;
        const auto cells = sinks::statsCells(stats, id);
        for (int c = 0; c < sinks::kStatsColumns; ++c) {
            std::snprintf(cell, sizeof cell, " %*s", kWidths[c], cells[static_cast<std::size_t>(c)].c_str());
            out << cell;
        }
        out << "\n";
    }
    out << std::flush;
}

} // namespace tavimo::cli
