/*
 * Builds one controller's statistics row as texts from LiveStats. The running values give count,
 * mean, stddev, min and max, and the ranges give the within sigma. capabilityOf gives the within
 * and overall indices, and the judgements give the HI, GO and LO counts. Values carry 4 decimals
 * and indices 3, with "-" where nothing is defined.
 */
#include "sinks/stats_cells.h"

#include "text/decimal_text.h"

namespace tavimo::sinks {

using text::fixedText;

const std::array<const char*, kStatsColumns>& statsColumnNames()
{
    // The order of these names is the order of the cells statsCells returns, so the two change
    // together.
    static const std::array<const char*, kStatsColumns> names{"count", "mean", "stddev", "s within", "min",
                                                              "max",   "Cp",   "Cpk",    "Pp",       "Ppk",
                                                              "HI",    "GO",   "LO"};
    return names;
}

std::array<std::string, kStatsColumns> statsCells(const LiveStats& stats, int id)
{
    const auto& s = stats.at(id).values();
    const auto within = stats.at(id).ranges().sigma();
    const auto& j = stats.at(id).judgements();
    const auto cap = stats.capabilityOf(id);
    // Before the first value, the mean, spread and extremes are shown as "-" instead of figures of
    // an empty series.
    const bool any = s.count() > 0;
    auto value = [any](double v) { return any ? fixedText(v, 4) : std::string("-"); };
    auto index = [](const std::optional<spc::IndexPair>& p, bool centred) {
        return p ? fixedText(centred ? p->centred : p->spread, 3) : std::string("-");
    };
    return {std::to_string(s.count()),
            value(s.mean()),
            value(s.stddev()),
            within ? fixedText(*within, 4) : "-",
            value(s.min()),
            value(s.max()),
            index(cap.within, false),
            index(cap.within, true),
            index(cap.overall, false),
            index(cap.overall, true),
            std::to_string(j.hi),
            std::to_string(j.go),
            std::to_string(j.lo)};
}

} // namespace tavimo::sinks
