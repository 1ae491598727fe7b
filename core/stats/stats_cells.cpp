/*
 * Formats one controller's live statistics as the thirteen cells of a table row, in the order of
 * StatsColumn, which statsColumnNames follows as well.
 */
#include "stats/stats_cells.h"

#include "text/quantity_text.h"

namespace tavimo::sinks {

using text::Quantity;
using text::quantityText;

const std::array<const char*, kStatsColumns>& statsColumnNames()
{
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
    const bool any = s.count() > 0;
    // With no values yet, mean, stddev, min and max read "-" rather than figures of an empty set.
    auto shown = [any](double v, Quantity q) { return any ? quantityText(v, q) : std::string("-"); };
    // Cp and Pp come from the pair's optional spread, Cpk and Ppk from its centred index; an
    // absent pair or spread reads "-".
    auto index = [](const std::optional<spc::IndexPair>& p, bool centred) {
        const std::optional<double> v = p ? (centred ? std::optional<double>(p->centred) : p->spread) : std::nullopt;
        return v ? quantityText(*v, Quantity::Index) : std::string("-");
    };
    // cap.within feeds the Cp and Cpk cells and cap.overall the Pp and Ppk ones; the judgement
    // counts print as plain integers.
    return {std::to_string(s.count()),
            shown(s.mean(), Quantity::Mean),
            shown(s.stddev(), Quantity::Sigma),
            within ? quantityText(*within, Quantity::Sigma) : "-",
            shown(s.min(), Quantity::Value),
            shown(s.max(), Quantity::Value),
            index(cap.within, false),
            index(cap.within, true),
            index(cap.overall, false),
            index(cap.overall, true),
            std::to_string(j.hi),
            std::to_string(j.go),
            std::to_string(j.lo)};
}

} // namespace tavimo::sinks
