/*
 * Turns one controller's capability report into table texts indexed by the kSpc row constants,
 * with "-" wherever a figure is absent. Sigmas get 6 decimals, the mean 4 and the indices 3, while
 * the counts of values, subgroups and skipped ones are plain integers.
 */
#include "sinks/spc_cells.h"

#include "text/decimal_text.h"

namespace tavimo::sinks {

using text::fixedText;

std::array<std::string, kSpcRows> spcCapabilityCells(const spc::ControllerAnalysis& a)
{
    const spc::CapabilityReport& c = a.capability;
    auto opt = [](const std::optional<double>& v, int decimals) { return v ? fixedText(*v, decimals) : std::string("-"); };
    auto index = [](const std::optional<spc::IndexPair>& p, bool centred) {
        return p ? fixedText(centred ? p->centred : p->spread, 3) : std::string("-");
    };
    std::array<std::string, kSpcRows> out;
    out[kSpcCount] = std::to_string(c.values);
    // The mean is a plain double, so the count of values, not an optional, decides whether it is
    // shown.
    out[kSpcMean] = c.values > 0 ? fixedText(c.mean, 4) : "-";
    out[kSpcSigmaWithin] = opt(c.sigmaWithin, 6);
    out[kSpcSigmaOverall] = opt(c.sigmaOverall, 6);
    out[kSpcCp] = index(c.within, false);
    out[kSpcCpk] = index(c.within, true);
    out[kSpcPp] = index(c.overall, false);
    out[kSpcPpk] = index(c.overall, true);
    out[kSpcCpm] = opt(c.cpm, 3);
    out[kSpcSubgroups] = std::to_string(a.subgroups);
    out[kSpcSkipped] = std::to_string(a.skipped);
    return out;
}

} // namespace tavimo::sinks
