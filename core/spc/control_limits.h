// Centre lines and 3-sigma control limits of the chart pairs:
//   I-MR   (n = 1):  x-bar +- 3 MR-bar / d2(2);  MR chart D3(2) MR-bar .. D4(2) MR-bar
//   X-bar/R (n >= 2): x-double-bar +- A2 R-bar; R chart D3 R-bar .. D4 R-bar
//   X-bar/S (n >= 2): x-double-bar +- A3 s-bar; S chart B3 s-bar .. B4 s-bar
// with the within sigma MR-bar / d2(2), R-bar / d2(n) or s-bar / c4(n).
#pragma once

#include <optional>
#include <string_view>

namespace tavimo::spc {

enum class ChartKind { IndividualsMovingRange, MeanRange, MeanStdDev };

// n = 1: I-MR; up to 10: X-bar/R; above: X-bar/S.
ChartKind defaultChart(int subgroupSize);

// The names the tools use: "I-MR", "Xbar-R", "Xbar-S".
const char* chartKindName(ChartKind kind);
std::optional<ChartKind> chartKindNamed(std::string_view name);

struct ChartLine {
    double lower = 0, centre = 0, upper = 0;
};

struct ChartLimits {
    ChartKind kind = ChartKind::IndividualsMovingRange;
    int n = 1;
    ChartLine location;   // I or X-bar
    ChartLine dispersion; // MR, R or S
    double sigmaWithin = 0;
};

// grandMean: the mean of the values (n = 1) or of the subgroup means;
// spread: MR-bar, R-bar or s-bar as the kind says. n is clamped to 2..25 for
// the subgroup charts.
ChartLimits controlLimits(ChartKind kind, int n, double grandMean, double spread);

} // namespace tavimo::spc
