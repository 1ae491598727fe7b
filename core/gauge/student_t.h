// The Student t distribution for the gauge studies' significance tests: the
// two-sided p-value of a t statistic, through the regularized incomplete
// beta function (a continued fraction, evaluated where it converges fast).
#pragma once

namespace tavimo::gauge {

// I_x(a, b) for a, b > 0 and 0 <= x <= 1, given also y = 1 - x (passed
// apart so that an x near 1 keeps its precision); NaN outside.
double regularizedBeta(double a, double b, double x, double y);
inline double regularizedBeta(double a, double b, double x) { return regularizedBeta(a, b, x, 1 - x); }

// P(|T| >= |t|) for T with `df` degrees of freedom (df > 0): 1 at t = 0,
// 0 for an infinite t; NaN for a t that is NaN or df <= 0. Above 10^7
// degrees of freedom the normal distribution's.
double twoSidedP(double t, double df);

} // namespace tavimo::gauge
