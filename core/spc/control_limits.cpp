/*
 * Chooses the chart pair for a subgroup size and maps chart kinds to and from their names. It also
 * turns a grand mean and a mean spread into centre lines and limits, using the constants from
 * controlConstants.
 */
#include "spc/control_limits.h"

#include "spc/control_constants.h"

namespace tavimo::spc {

ChartKind defaultChart(int subgroupSize)
{
    // Sizes 2 to 10 get X-bar/R and 11 and above X-bar/S; zero or negative sizes fall to I-MR like
    // 1.
    if (subgroupSize <= 1) return ChartKind::IndividualsMovingRange;
    return subgroupSize <= 10 ? ChartKind::MeanRange : ChartKind::MeanStdDev;
}

const char* chartKindName(ChartKind kind)
{
    switch (kind) {
    case ChartKind::MeanRange: return "Xbar-R";
    case ChartKind::MeanStdDev: return "Xbar-S";
    case ChartKind::IndividualsMovingRange: break;
    }
    // Reached for I-MR and for any value outside the enumerators.
    return "I-MR";
}

std::optional<ChartKind> chartKindNamed(std::string_view name)
{
    // Matching is exact and case-sensitive: "xbar-r" gives nothing.
    for (const auto kind : {ChartKind::IndividualsMovingRange, ChartKind::MeanRange, ChartKind::MeanStdDev})
        if (name == chartKindName(kind)) return kind;
    return std::nullopt;
}

ChartLimits controlLimits(ChartKind kind, int n, double grandMean, double spread)
{
    ChartLimits l;
    l.kind = kind;
    l.n = kind == ChartKind::IndividualsMovingRange ? 1 : n;
    // Moving ranges span two values, so I-MR takes the constants of n = 2 while the chart reports
    // n = 1. Example: MR-bar 0.5 with d2(2) about 1.128 gives a sigma of about 0.443 and limits of
    // the mean +- 1.33.
    const auto& k = controlConstants(kind == ChartKind::IndividualsMovingRange ? 2 : n);
    double halfWidth = 0; // of the location chart
    switch (kind) {
    case ChartKind::IndividualsMovingRange:
        l.sigmaWithin = spread / k.d2;
        halfWidth = 3 * l.sigmaWithin;
        l.dispersion = {k.D3 * spread, spread, k.D4 * spread};
        break;
    case ChartKind::MeanRange:
        l.sigmaWithin = spread / k.d2;
        halfWidth = k.A2 * spread;
        l.dispersion = {k.D3 * spread, spread, k.D4 * spread};
        break;
    case ChartKind::MeanStdDev:
        l.sigmaWithin = spread / k.c4;
        halfWidth = k.A3 * spread;
        l.dispersion = {k.B3 * spread, spread, k.B4 * spread};
        break;
    }
    l.location = {grandMean - halfWidth, grandMean, grandMean + halfWidth};
    return l;
}

} // namespace tavimo::spc
