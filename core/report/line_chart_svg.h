// One control chart as inline SVG: the plotted statistic per subgroup as a
// line (thinned to the lowest and highest point per pixel column when there
// are more points than columns, so a long series stays small and quick to
// draw), its level lines, and a mark on every point that breaks a rule.
#pragma once

#include "report/svg_plot.h"

#include <string>
#include <utility>
#include <vector>

namespace tavimo::report {

struct LineChart {
    std::string cls, title, xName, yName;
    // x: the subgroup index, or with timeX seconds since the epoch (ticks
    // of time, in local time).
    bool timeX = false;
    std::vector<std::pair<double, double>> points; // (x, value), in x order
    std::vector<Level> limits; // always inside the drawn span
    std::vector<Level> spec;   // inside when they do not squeeze the data too much
    std::vector<std::pair<double, double>> violations; // (x, value), one per rule broken
    std::vector<Level> marks; // vertical lines at an x (the end of the baseline)
};

std::string lineChartSvg(const LineChart& chart);

// The points a polyline needs: all when there are at most two per column,
// else per pixel column its lowest and highest in their order.
std::vector<std::pair<double, double>> thinned(const std::vector<std::pair<double, double>>& points,
                                                const SvgPlot& plot);

} // namespace tavimo::report
