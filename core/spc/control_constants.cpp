#include "spc/control_constants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace tavimo::spc {

namespace {

double normalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// The integrals run over [-kSpan, kSpan] in kSteps Simpson intervals: the
// normal tails beyond 9 sigma add nothing at double precision.
constexpr double kSpan = 9.0;
constexpr int kSteps = 720;

double simpsonWeight(int i) { return (i == 0 || i == kSteps) ? 1.0 : (i % 2 ? 4.0 : 2.0); }

// E[R] = integral of 1 - F^n - (1 - F)^n.
double meanRange(int n, const std::array<double, kSteps + 1>& F, double h)
{
    double sum = 0;
    for (int i = 0; i <= kSteps; ++i)
        sum += simpsonWeight(i) * (1 - std::pow(F[i], n) - std::pow(1 - F[i], n));
    return sum * h / 3;
}

// E[R^2] = 2 * double integral over x < y of 1 - F(y)^n - (1 - F(x))^n + (F(y) - F(x))^n.
// The inner integral (x up to y) is taken with trapezoids plus the end
// correction -h^2/12 g'(y), g'(y) = n (1 - F(y))^(n-1) f(y), which makes it as
// exact as Simpson's rule.
double meanSquaredRange(int n, const std::array<double, kSteps + 1>& F, double h)
{
    const double invRoot2Pi = 1 / std::sqrt(2 * std::acos(-1.0));
    double outer = 0;
    for (int j = 0; j <= kSteps; ++j) { // y
        const double y = -kSpan + j * h;
        const double Fy = std::pow(F[j], n);
        double inner = 0;
        for (int i = 0; i <= j; ++i) {
            const double g = 1 - Fy - std::pow(1 - F[i], n) + std::pow(F[j] - F[i], n);
            inner += (i == 0 || i == j) ? g / 2 : g;
        }
        inner *= h;
        inner -= h * h / 12 * n * std::pow(1 - F[j], n - 1) * invRoot2Pi * std::exp(-y * y / 2);
        outer += simpsonWeight(j) * inner;
    }
    return 2 * outer * h / 3;
}

ControlConstants compute(int n)
{
    std::array<double, kSteps + 1> F{};
    const double h = 2 * kSpan / kSteps;
    for (int i = 0; i <= kSteps; ++i) F[i] = normalCdf(-kSpan + i * h);
    ControlConstants k;
    k.n = n;
    k.d2 = meanRange(n, F, h);
    k.d3 = std::sqrt(std::max(0.0, meanSquaredRange(n, F, h) - k.d2 * k.d2));
    k.c4 = std::sqrt(2.0 / (n - 1)) * std::exp(std::lgamma(n / 2.0) - std::lgamma((n - 1) / 2.0));
    const double rootN = std::sqrt(static_cast<double>(n));
    k.A2 = 3 / (k.d2 * rootN);
    k.A3 = 3 / (k.c4 * rootN);
    k.D3 = std::max(0.0, 1 - 3 * k.d3 / k.d2);
    k.D4 = 1 + 3 * k.d3 / k.d2;
    const double sSpread = 3 * std::sqrt(1 - k.c4 * k.c4) / k.c4;
    k.B3 = std::max(0.0, 1 - sSpread);
    k.B4 = 1 + sSpread;
    return k;
}

} // namespace

// Each n is computed the first time it is asked for (a few milliseconds).
const ControlConstants& controlConstants(int n)
{
    static std::array<ControlConstants, kMaxSubgroup + 1> all{};
    static std::array<std::once_flag, kMaxSubgroup + 1> done;
    const auto i = static_cast<std::size_t>(std::clamp(n, kMinSubgroup, kMaxSubgroup));
    std::call_once(done[i], [i] { all[i] = compute(static_cast<int>(i)); });
    return all[i];
}

} // namespace tavimo::spc
