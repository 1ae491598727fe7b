#include "sinks/stats_cells.h"

#include "text/decimal_text.h"

namespace tavimo::sinks {

using text::fixedText;

const std::array<const char*, kStatsColumns>& statsColumnNames()
{
    static const std::array<const char*, kStatsColumns> names{"count", "mean", "stddev", "min", "max",
                                                              "Cp",    "Cpk",  "HI",     "GO",  "LO"};
    return names;
}

std::array<std::string, kStatsColumns> statsCells(const LiveStats& stats, int id)
{
    const auto& s = stats.at(id).values();
    const auto& j = stats.at(id).judgements();
    const auto cap = stats.capabilityOf(id);
    const bool any = s.count() > 0;
    auto value = [any](double v) { return any ? fixedText(v, 4) : std::string("-"); };
    return {std::to_string(s.count()),
            value(s.mean()),
            value(s.stddev()),
            value(s.min()),
            value(s.max()),
            cap ? fixedText(cap->cp, 3) : "-",
            cap ? fixedText(cap->cpk, 3) : "-",
            std::to_string(j.hi),
            std::to_string(j.go),
            std::to_string(j.lo)};
}

} // namespace tavimo::sinks
