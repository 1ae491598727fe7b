// A histogram of values for a chart, with the normal curve fitted to them
// (their mean and sample standard deviation) scaled to the counts.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace tavimo::spc {

struct Histogram {
    double lower = 0;  // of the first bin
    double width = 0;  // of every bin
    std::vector<std::size_t> counts;
    double mean = 0, sigma = 0; // of the values counted
    std::size_t total = 0;

    // The fitted normal density at x times total * width (0 without a spread).
    double curve(double x) const;
};

// `bins` bins from the smallest to the largest value, widened to take in
// `alsoShow` (the specification limits, so they stay in view); a value on
// the upper edge falls in the last bin. Nothing without values.
std::optional<Histogram> histogram(const std::vector<double>& values, std::size_t bins,
                                   const std::vector<double>& alsoShow = {});

} // namespace tavimo::spc
