/*
 * Bins the values over their range, widened to take in the given finite limits, and counts them.
 * It also fits a normal curve from the Welford mean and sample sigma of the same values, so the
 * curve can be drawn over the bars.
 */
#include "spc/histogram.h"

#include "spc/welford.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavimo::spc {

double Histogram::curve(double x) const
{
    if (!(sigma > 0)) return 0;
    const double z = (x - mean) / sigma;
    // Multiplying the density by total * width scales the curve to bar heights, so its area
    // matches the counts.
    return static_cast<double>(total) * width * std::exp(-0.5 * z * z) / (sigma * std::sqrt(2 * std::numbers::pi));
}

std::optional<Histogram> histogram(const std::vector<double>& values, std::size_t bins,
                                   const std::vector<double>& alsoShow)
{
    if (values.empty() || bins == 0) return std::nullopt;
    auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    double lower = *lo, upper = *hi;
    for (double x : alsoShow)
        if (std::isfinite(x)) {
            lower = std::min(lower, x);
            upper = std::max(upper, x);
        }
    // One value (or equal ones): a bin around it.
    if (!(upper > lower)) {
        // A single value 10 gives bounds 9.99 and 10.01. A value of 0 gets 0.5 on each side,
        // because a relative margin would be zero.
        const double half = lower == 0 ? 0.5 : std::abs(lower) * 1e-3;
        lower -= half;
        upper += half;
    }
    Histogram h;
    h.lower = lower;
    h.width = (upper - lower) / static_cast<double>(bins);
    h.counts.assign(bins, 0);
    Welford w;
    for (double x : values) {
        // The clamp puts x == upper, where the quotient equals bins, into the last bin: with range
        // 0..1 in 10 bins, 1 goes to bin 9.
        const auto bin = static_cast<std::size_t>(std::clamp((x - lower) / h.width, 0.0, static_cast<double>(bins - 1)));
        ++h.counts[bin];
        w.add(x);
    }
    h.total = w.count;
    h.mean = w.mean;
    h.sigma = w.stdDev();
    return h;
}

} // namespace tavimo::spc
