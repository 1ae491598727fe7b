// The histogram of the measured values as inline SVG, with the fitted
// normal curve (mean, overall sigma) scaled to the counts and the
// specification limits as vertical lines.
#pragma once

#include "report/svg_plot.h"
#include "spc/value_tally.h"

#include <optional>
#include <string>
#include <vector>

namespace tavimo::report {

struct Histogram {
    std::string title, xName, yName;
    std::vector<spc::ValueCount> values; // each value with its count
    double mean = 0;
    std::optional<double> sigma; // no curve without one
    std::vector<Level> spec;
};

// Bins between the lowest and highest finite value: about 2 cube roots of
// the count (5 to 60). Counts per bin, in order.
struct Bins {
    Span span;
    std::vector<std::size_t> counts;
};
Bins binValues(const std::vector<spc::ValueCount>& values);

std::string histogramSvg(const Histogram& h);

} // namespace tavimo::report
