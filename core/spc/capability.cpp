/*
 * Computes capability indices, Cpm, Bissell's 95 % bounds and the expected parts per million from
 * a mean, a sigma and the specification limits. Each returns nothing when its inputs define no
 * figure.
 */
#include "spc/capability.h"

#include <algorithm>
#include <cmath>

namespace tavimo::spc {

std::optional<IndexPair> capabilityIndices(double mean, double sigma, std::optional<double> lower,
                                           std::optional<double> upper)
{
    if (!(sigma > 0) || !std::isfinite(sigma) || (!lower && !upper)) return std::nullopt;
    if (lower && upper) {
        if (!(*upper > *lower)) return std::nullopt;
        // Example: with limits 9 and 11, mean 10.2 and sigma 0.2, Cp = 2 / 1.2 = 1.667 and Cpk =
        // min(0.8, 1.2) / 0.6 = 1.333.
        return IndexPair{(*upper - *lower) / (6 * sigma), std::min(*upper - mean, mean - *lower) / (3 * sigma)};
    }
    // One-sided: only the distance to the given limit over 3 sigma, e.g. upper 13, mean 10 and
    // sigma 1 give 1.
    return IndexPair{std::nullopt, (upper ? *upper - mean : mean - *lower) / (3 * sigma)};
}

std::optional<double> cpm(double mean, double sigma, double lower, double upper, double target)
{
    const double tau = std::sqrt(sigma * sigma + (mean - target) * (mean - target));
    if (!(tau > 0) || !std::isfinite(tau) || !(upper > lower)) return std::nullopt;
    return (upper - lower) / (6 * tau);
}

std::optional<Interval> bissell95(double index, std::size_t n)
{
    if (n < 2 || !std::isfinite(index)) return std::nullopt;
    const double m = static_cast<double>(n);
    const double half = 1.96 * std::sqrt(1 / (9 * m) + index * index / (2 * (m - 1)));
    return Interval{index - half, index + half};
}

double normalCdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

std::optional<double> expectedPpm(double mean, double sigma, std::optional<double> lower,
                                  std::optional<double> upper)
{
    if (!(sigma > 0) || !std::isfinite(sigma) || (!lower && !upper)) return std::nullopt;
    double p = 0;
    if (lower) p += normalCdf((*lower - mean) / sigma);
    // The upper tail uses symmetry, P(X > upper) = Phi((mean - upper) / sigma). Upper 13, mean 10
    // and sigma 1 give about 0.00135, which is 1350 ppm.
    if (upper) p += normalCdf((mean - *upper) / sigma);
    return 1e6 * p;
}

} // namespace tavimo::spc
