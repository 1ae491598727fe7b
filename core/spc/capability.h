// Process capability against specification limits: Cp / Cpk from the
// within-subgroup sigma (short-term), Pp / Ppk from the overall sample sigma
// (long-term); the same two formulas with a different sigma.
#pragma once

#include <optional>

namespace tavimo::spc {

struct IndexPair {
    double spread = 0;  // (upper - lower) / 6 sigma: Cp or Pp
    double centred = 0; // min(upper - mean, mean - lower) / 3 sigma: Cpk or Ppk
};

// Nothing without a spread (sigma not above 0, or not a number) or with an
// upper limit not above the lower.
std::optional<IndexPair> capabilityIndices(double mean, double sigma, double lower, double upper);

// Cpm = (upper - lower) / (6 sqrt(sigma^2 + (mean - target)^2)), with the overall sigma.
std::optional<double> cpm(double mean, double sigma, double lower, double upper, double target);

} // namespace tavimo::spc
