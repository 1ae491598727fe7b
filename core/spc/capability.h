// Process capability against specification limits: Cp / Cpk from the
// within-subgroup sigma (short-term), Pp / Ppk from the overall sample sigma
// (long-term); the same two formulas with a different sigma. A one-sided
// specification (only an upper or only a lower limit) has no Cp / Pp and its
// Cpk / Ppk is Cpu / Ppu (or Cpl / Ppl).
#pragma once

#include <cstddef>
#include <optional>

namespace tavimo::spc {

struct IndexPair {
    std::optional<double> spread; // (upper - lower) / 6 sigma: Cp or Pp; none when one-sided
    double centred = 0;           // min(upper - mean, mean - lower) / 3 sigma: Cpk or Ppk
};

// Nothing without a spread (sigma not above 0, or not a number), without
// either limit or with an upper limit not above the lower.
std::optional<IndexPair> capabilityIndices(double mean, double sigma, std::optional<double> lower,
                                           std::optional<double> upper);

// Cpm = (upper - lower) / (6 sqrt(sigma^2 + (mean - target)^2)), with the overall sigma.
std::optional<double> cpm(double mean, double sigma, double lower, double upper, double target);

struct Interval {
    double lower = 0, upper = 0;
};

// Bissell's approximate 95 % confidence bounds on Cpk or Ppk from n values:
// C -/+ 1.96 sqrt(1 / (9 n) + C^2 / (2 (n - 1))); nothing below 2 values.
std::optional<Interval> bissell95(double index, std::size_t n);

// The standard normal distribution function.
double normalCdf(double z);

// Parts per million expected beyond the limits of a normal process with this
// mean and sigma: 1e6 (P(X < lower) + P(X > upper)); nothing without a spread
// or without either limit.
std::optional<double> expectedPpm(double mean, double sigma, std::optional<double> lower,
                                  std::optional<double> upper);

} // namespace tavimo::spc
