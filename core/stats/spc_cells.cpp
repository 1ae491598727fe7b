/*
 * Formats one controller's capability report and subgroup counts as table texts, indexed by
 * SpcRow.
 */
#include "stats/spc_cells.h"

#include "text/quantity_text.h"

namespace tavimo::sinks {

using text::Quantity;
using text::quantityText;

std::array<std::string, kSpcRows> spcCapabilityCells(const spc::ControllerAnalysis& a)
{
    const spc::CapabilityReport& c = a.capability;
    auto opt = [](const std::optional<double>& v, Quantity q) { return v ? quantityText(*v, q) : std::string("-"); };
    // Within each pair, spread is the Cp or Pp figure and centred the Cpk or Ppk one; a missing
    // pair or figure shows as a dash.
    auto index = [](const std::optional<spc::IndexPair>& p, bool centred) {
        const std::optional<double> v = p ? (centred ? std::optional<double>(p->centred) : p->spread) : std::nullopt;
        return v ? quantityText(*v, Quantity::Index) : std::string("-");
    };
    std::array<std::string, kSpcRows> out;
    out[kSpcCount] = std::to_string(c.values);
    // The mean is written only once a value has been counted, so an empty report shows a dash
    // rather than 0.
    out[kSpcMean] = c.values > 0 ? quantityText(c.mean, Quantity::Mean) : "-";
    out[kSpcSigmaWithin] = opt(c.sigmaWithin, Quantity::Sigma);
    out[kSpcSigmaOverall] = opt(c.sigmaOverall, Quantity::Sigma);
    out[kSpcCp] = index(c.within, false);
    out[kSpcCpk] = index(c.within, true);
    out[kSpcPp] = index(c.overall, false);
    out[kSpcPpk] = index(c.overall, true);
    out[kSpcCpm] = opt(c.cpm, Quantity::Index);
    out[kSpcSubgroups] = std::to_string(a.subgroups);
    out[kSpcSkipped] = std::to_string(a.skipped);
    return out;
}

} // namespace tavimo::sinks
