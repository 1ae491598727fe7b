#include "gauge/student_t.h"

#include <cmath>
#include <limits>

namespace tavimo::gauge {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The continued fraction of I_x(a, b) (modified Lentz), converging fast
// where x < (a + 1) / (a + b + 2).
double betaFraction(double a, double b, double x)
{
    constexpr double tiny = 1e-300, epsilon = 1e-16;
    constexpr int maxTerms = 10000;
    double c = 1, d = 1 - (a + b) * x / (a + 1);
    if (std::abs(d) < tiny) d = tiny;
    d = 1 / d;
    double f = d;
    for (int m = 1; m <= maxTerms; ++m) {
        // The even step, then the odd one.
        const double even = m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m));
        d = 1 + even * d;
        if (std::abs(d) < tiny) d = tiny;
        c = 1 + even / c;
        if (std::abs(c) < tiny) c = tiny;
        d = 1 / d;
        f *= d * c;
        const double odd = -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
        d = 1 + odd * d;
        if (std::abs(d) < tiny) d = tiny;
        c = 1 + odd / c;
        if (std::abs(c) < tiny) c = tiny;
        d = 1 / d;
        const double step = d * c;
        f *= step;
        if (std::abs(step - 1) < epsilon) break;
    }
    return f;
}

} // namespace

double regularizedBeta(double a, double b, double x, double y)
{
    if (!(a > 0) || !(b > 0) || !(x >= 0) || !(y >= 0) || std::isinf(a) || std::isinf(b)) return kNaN;
    if (x == 0) return 0;
    if (y == 0) return 1;
    // x^a y^b / B(a, b), in logarithms.
    const double front = std::exp(a * std::log(x) + b * std::log(y) + std::lgamma(a + b) - std::lgamma(a) -
                                  std::lgamma(b));
    if (x < (a + 1) / (a + b + 2)) return front * betaFraction(a, b, x) / a;
    return 1 - front * betaFraction(b, a, y) / b;
}

double twoSidedP(double t, double df)
{
    if (std::isnan(t) || !(df > 0)) return kNaN;
    if (std::isinf(t)) return 0;
    // Past this the continued fraction needs too many terms, and the t
    // distribution differs from the normal by less than the data can tell.
    constexpr double normalFrom = 1e7;
    if (df > normalFrom) return std::erfc(std::abs(t) / std::sqrt(2.0));
    // P(|T| >= |t|) = I_x(df / 2, 1 / 2) with x = df / (df + t^2).
    const double t2 = t * t, sum = df + t2;
    if (std::isinf(t2)) return 0;
    return regularizedBeta(df / 2, 0.5, df / sum, t2 / sum);
}

} // namespace tavimo::gauge
