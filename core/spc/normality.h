// Whether values look normal, and the capability that does not assume it.
//   Anderson-Darling: A2 = -n - (1/n) sum (2i - 1) [ln F(x(i)) + ln(1 - F(x(n+1-i)))]
//   against the normal with the values' mean and sample sigma; its p-value
//   by D'Agostino and Stephens (1986) for an estimated mean and variance,
//   from A2* = A2 (1 + 0.75/n + 2.25/n^2).
//   Percentile capability (ISO 22514-2): X0.135, the median and X99.865 of
//   the data (quantiles by linear interpolation of the order statistics,
//   Hyndman and Fan's type 7), Pp = (USL - LSL) / (X99.865 - X0.135) and
//   Ppk = min((USL - X50) / (X99.865 - X50), (X50 - LSL) / (X50 - X0.135)).
// The values come as counts per value in value order (ValueTally): a value
// repeated counts as that many order statistics.
#pragma once

#include "spc/value_tally.h"

#include <optional>
#include <vector>

namespace tavimo::spc {

// Below this many values there is no Anderson-Darling statistic.
constexpr std::size_t kMinNormalityValues = 8;

// Nothing below kMinNormalityValues values or without a spread.
std::optional<double> andersonDarling(const std::vector<ValueCount>& counts, double mean, double sigma);

// The p-value of A2 from n values (in 0..1); at A2* of 10 and above, where
// the fitted curve no longer holds, 3.7e-24.
double andersonDarlingP(double a2, std::size_t n);

// The p-quantile (0 <= p <= 1) by type 7: h = (n - 1) p, x(floor h) + (h -
// floor h) (x(floor h + 1) - x(floor h)), order statistics from 0. Nothing
// without values.
std::optional<double> quantile(const std::vector<ValueCount>& counts, double p);

struct PercentileCapability {
    double low = 0, median = 0, high = 0; // X0.135, X50, X99.865
    std::optional<double> pp;             // two-sided limits only
    std::optional<double> ppk;            // the side(s) given
};

// Nothing without values, without either limit or without a spread on a
// side the index needs.
std::optional<PercentileCapability> percentileCapability(const std::vector<ValueCount>& counts,
                                                         std::optional<double> lower, std::optional<double> upper);

} // namespace tavimo::spc
