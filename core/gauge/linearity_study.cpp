#include "gauge/linearity_study.h"

#include "gauge/student_t.h"

#include <cmath>
#include <limits>

namespace tavimo::gauge {

namespace {

ReferenceBias referenceBias(const ReferenceReadings& r)
{
    ReferenceBias b;
    b.ref = r.ref;
    b.n = r.bias.count;
    b.bias = r.bias.mean;
    b.sigma = r.bias.stdDev();
    if (b.n >= 2 && b.sigma > 0) {
        b.t = b.bias / (b.sigma / std::sqrt(static_cast<double>(b.n)));
        b.p = twoSidedP(*b.t, static_cast<double>(b.n - 1));
    }
    return b;
}

void test(Coefficient& c, double standardError, double df)
{
    if (!(standardError > 0)) return;
    c.t = c.value / standardError;
    c.p = twoSidedP(*c.t, df);
}

} // namespace

LinearityResult linearityStudy(const std::vector<ReferenceReadings>& references, std::optional<double> pv)
{
    LinearityResult out;
    double sumX = 0, sumY = 0;
    for (const ReferenceReadings& r : references) {
        out.references.push_back(referenceBias(r));
        const auto n = static_cast<double>(r.bias.count);
        out.n += r.bias.count;
        sumX += n * r.ref;
        sumY += n * r.bias.mean;
    }
    const auto total = static_cast<double>(out.n);
    const double meanX = sumX / total, meanY = sumY / total;
    // Sums of squares and products about the means, group by group: within
    // a reference x does not vary, so only its mean bias meets x.
    double sxx = 0, sxy = 0, syy = 0;
    for (const ReferenceReadings& r : references) {
        const auto n = static_cast<double>(r.bias.count);
        const double dx = r.ref - meanX, dy = r.bias.mean - meanY;
        sxx += n * dx * dx;
        sxy += n * dx * dy;
        syy += r.bias.m2 + n * dy * dy;
    }
    out.slope.value = sxy / sxx;
    out.intercept.value = meanY - out.slope.value * meanX;
    // The residuals: within each reference about its mean, and its mean
    // about the line.
    double sse = 0;
    for (const ReferenceReadings& r : references) {
        const double line = out.intercept.value + out.slope.value * r.ref;
        const double off = r.bias.mean - line;
        // A mean bias on the line but for the rounding of the readings, the
        // biases and the fit is on it: rounding is no spread to test against.
        const double rounding = 64 * std::numeric_limits<double>::epsilon() *
                                (std::abs(r.ref) + std::abs(r.bias.mean) + std::abs(out.intercept.value) +
                                 std::abs(out.slope.value * r.ref));
        if (std::abs(off) > rounding) sse += static_cast<double>(r.bias.count) * off * off;
        sse += r.bias.m2;
    }
    const double df = total - 2;
    out.s = std::sqrt(sse / df);
    if (syy > 0) out.r2 = sxy * sxy / (sxx * syy);
    test(out.slope, out.s / std::sqrt(sxx), df);
    test(out.intercept, out.s * std::sqrt(1 / total + meanX * meanX / sxx), df);
    if (pv) {
        out.linearity = std::abs(out.slope.value) * *pv;
        out.percentLinearity = 100 * std::abs(out.slope.value);
    }
    return out;
}

} // namespace tavimo::gauge
