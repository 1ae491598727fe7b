/*
 * Tests normality and estimates spread from values given as (value, count) pairs. andersonDarling
 * computes A-squared against a normal with the given mean and sigma, and andersonDarlingP turns it
 * into an approximate p-value. quantile interpolates between order statistics, and
 * percentileCapability builds percentile Pp and Ppk from the 0.135 % and 99.865 % quantiles. The
 * pairs are walked in their given order and treated as ascending values.
 */
#include "spc/normality.h"

#include "spc/capability.h"

#include <algorithm>
#include <cmath>

namespace tavimo::spc {

namespace {

// ln(0.5 erfc(x / sqrt 2)), the log of the upper tail beyond x sigma, also
// far out where erfc underflows (its asymptotic form).
double logUpperTail(double x)
{
    const double t = 0.5 * std::erfc(x / std::sqrt(2.0));
    if (t > 0) return std::log(t);
    // Reached only far in the upper tail, where erfc underflows to 0 and its log would be minus
    // infinity.
    return -x * x / 2 - std::log(x * std::sqrt(2 * M_PI));
}

std::uint64_t total(const std::vector<ValueCount>& counts)
{
    std::uint64_t n = 0;
    for (const auto& c : counts) n += c.second;
    return n;
}

} // namespace

std::optional<double> andersonDarling(const std::vector<ValueCount>& counts, double mean, double sigma)
{
    const std::uint64_t n = total(counts);
    if (n < kMinNormalityValues || !(sigma > 0) || !std::isfinite(sigma)) return std::nullopt;
    // Written per order statistic j (from 1): (2j - 1) ln F(x(j)) + (2n + 1 -
    // 2j) ln(1 - F(x(j))); a value of count c at j = k+1..k+c sums the
    // weights to c (2k + c) and c (2n - 2k - c).
    const double m = static_cast<double>(n);
    double sum = 0, k = 0;
    for (const auto& [x, count] : counts) {
        const double c = static_cast<double>(count);
        const double z = (x - mean) / sigma;
        // k counts the values before this pair, so the pairs must come in ascending value order.
        // logUpperTail(-z) is ln F(x) and logUpperTail(z) is ln(1 - F(x)).
        sum += c * (2 * k + c) * logUpperTail(-z) + c * (2 * m - 2 * k - c) * logUpperTail(z);
        k += c;
    }
    return -m - sum / m;
}

double andersonDarlingP(double a2, std::size_t n)
{
    const double m = static_cast<double>(n);
    // The statistic is first corrected for small n, then read off a piecewise approximation whose
    // pieces change at 0.2, 0.34, 0.6 and 10. The result is clamped to 0..1.
    const double a = a2 * (1 + 0.75 / m + 2.25 / (m * m));
    double p;
    if (a >= 10) p = 3.7e-24;
    else if (a >= 0.6) p = std::exp(1.2937 - 5.709 * a + 0.0186 * a * a);
    else if (a > 0.34) p = std::exp(0.9177 - 4.279 * a - 1.38 * a * a);
    else if (a > 0.2) p = 1 - std::exp(-8.318 + 42.796 * a - 59.938 * a * a);
    else p = 1 - std::exp(-13.436 + 101.14 * a - 223.73 * a * a);
    return std::clamp(p, 0.0, 1.0);
}

std::optional<double> quantile(const std::vector<ValueCount>& counts, double p)
{
    const std::uint64_t n = total(counts);
    if (n == 0) return std::nullopt;
    const double h = static_cast<double>(n - 1) * std::clamp(p, 0.0, 1.0);
    const auto j = static_cast<std::uint64_t>(std::floor(h));
    const double frac = h - static_cast<double>(j);
    // The order statistics j and j + 1 (from 0).
    std::optional<double> at, next;
    std::uint64_t seen = 0;
    for (const auto& [x, c] : counts) {
        if (!at && j < seen + c) at = x;
        if (at && j + 1 < seen + c) {
            next = x;
            break;
        }
        seen += c;
    }
    // Example: pairs (1, 2), (5, 1) with p = 0.5 give h = 1, j = 1, frac = 0 and at = 1, so the
    // median is 1. When j is the last order statistic, next stays empty and at is returned.
    if (!next || frac == 0) return *at;
    return *at + frac * (*next - *at);
}

std::optional<PercentileCapability> percentileCapability(const std::vector<ValueCount>& counts,
                                                         std::optional<double> lower, std::optional<double> upper)
{
    if (!lower && !upper) return std::nullopt;
    const auto low = quantile(counts, 0.00135), median = quantile(counts, 0.5), high = quantile(counts, 0.99865);
    if (!low || !median || !high) return std::nullopt;
    PercentileCapability r{*low, *median, *high, std::nullopt, std::nullopt};
    // The 0.135 % and 99.865 % quantiles bound the middle six normal sigmas, so high - low stands
    // for 6 sigma. A two-sided Ppk needs the ratios of both sides; with one limit, the ratio of
    // that side is used.
    if (lower && upper && *high > *low) r.pp = (*upper - *lower) / (*high - *low);
    std::optional<double> up, down;
    if (upper && *high > *median) up = (*upper - *median) / (*high - *median);
    if (lower && *median > *low) down = (*median - *lower) / (*median - *low);
    if (up && down) r.ppk = std::min(*up, *down);
    else if ((upper && !lower) || (lower && !upper)) r.ppk = up ? up : down;
    return r;
}

} // namespace tavimo::spc
