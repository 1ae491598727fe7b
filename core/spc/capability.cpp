#include "spc/capability.h"

#include <algorithm>
#include <cmath>

namespace tavimo::spc {

std::optional<IndexPair> capabilityIndices(double mean, double sigma, double lower, double upper)
{
    if (!(sigma > 0) || !std::isfinite(sigma) || !(upper > lower)) return std::nullopt;
    return IndexPair{(upper - lower) / (6 * sigma), std::min(upper - mean, mean - lower) / (3 * sigma)};
}

std::optional<double> cpm(double mean, double sigma, double lower, double upper, double target)
{
    const double tau = std::sqrt(sigma * sigma + (mean - target) * (mean - target));
    if (!(tau > 0) || !std::isfinite(tau) || !(upper > lower)) return std::nullopt;
    return (upper - lower) / (6 * tau);
}

} // namespace tavimo::spc
