/*
 * Fills a type 1 result from a reading summary: count, mean, sigma and bias always, the t test and
 * both indices only with two or more readings and s above zero.
 */
#include "gauge/type1_study.h"

#include "gauge/student_t.h"

#include <cmath>

namespace tavimo::gauge {

Type1Result type1Study(const spc::Welford& readings, double ref, double tol)
{
    Type1Result r;
    r.n = readings.count;
    r.mean = readings.mean;
    r.sigma = readings.stdDev();
    r.bias = r.mean - ref;
    if (r.n < 2 || !(r.sigma > 0)) return r;
    const double s = r.sigma;
    r.t = r.bias / (s / std::sqrt(static_cast<double>(r.n)));
    r.p = twoSidedP(*r.t, static_cast<double>(r.n - 1));
    // Example: tol 0.1 and s 0.001 give Cg = 0.02 / 0.006 ≈ 3.33.
    r.cg = 0.2 * tol / (6 * s);
    r.cgk = (0.1 * tol - std::abs(r.bias)) / (3 * s);
    r.capable = *r.cg >= kCapableIndex && *r.cgk >= kCapableIndex;
    return r;
}

} // namespace tavimo::gauge
