// The t distribution's two-sided p-values against published critical values
// (the upper critical values of Student's t printed to three decimals: the
// true value lies within 0.0005 of the printed one, so the tabled
// probability must lie between the p-values on either side of it) and
// against the closed forms of 1 and 2 degrees of freedom; the incomplete
// beta function against its closed forms.
#include "gauge/student_t.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tavimo::gauge {
namespace {

TEST(StudentT, TwoSidedPValuesMatchThePublishedTable)
{
    // Upper critical values t(alpha, df) for one-sided alpha 0.10, 0.05,
    // 0.025, 0.01, 0.005; the two-sided p-value there is 2 alpha.
    const double alphas[] = {0.10, 0.05, 0.025, 0.01, 0.005};
    const struct Row {
        int df;
        double t[5];
    } table[] = {
        {1, {3.078, 6.314, 12.706, 31.821, 63.657}},  {2, {1.886, 2.920, 4.303, 6.965, 9.925}},
        {5, {1.476, 2.015, 2.571, 3.365, 4.032}},     {10, {1.372, 1.812, 2.228, 2.764, 3.169}},
        {20, {1.325, 1.725, 2.086, 2.528, 2.845}},    {24, {1.318, 1.711, 2.064, 2.492, 2.797}},
        {30, {1.310, 1.697, 2.042, 2.457, 2.750}},    {100, {1.290, 1.660, 1.984, 2.364, 2.626}},
        // The table's last row, infinite degrees of freedom: the normal's.
        {1000000000, {1.282, 1.645, 1.960, 2.326, 2.576}},
    };
    for (const Row& row : table)
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE("df " + std::to_string(row.df) + ", t " + std::to_string(row.t[k]));
            const double want = 2 * alphas[k];
            EXPECT_GE(twoSidedP(row.t[k] - 0.0005, row.df), want);
            EXPECT_LE(twoSidedP(row.t[k] + 0.0005, row.df), want);
            // Symmetric in t.
            EXPECT_EQ(twoSidedP(-row.t[k], row.df), twoSidedP(row.t[k], row.df));
        }
}

TEST(StudentT, OneAndTwoDegreesOfFreedomFollowTheirClosedForms)
{
    for (double t : {0.0, 1e-9, 0.01, 0.5, 1.0, 2.0, 3.5, 10.0, 1e3, 1e6}) {
        SCOPED_TRACE(t);
        // df 1 (Cauchy): 1 - 2 atan(t) / pi; df 2: 1 - t / sqrt(2 + t^2).
        const double cauchy = 1 - 2 * std::atan(t) / std::numbers::pi;
        const double two = 1 - t / std::sqrt(2 + t * t);
        EXPECT_NEAR(twoSidedP(t, 1), cauchy, 1e-13 * std::max(cauchy, 1e-3));
        if (t < 1e3) {
            EXPECT_NEAR(twoSidedP(t, 2), two, 1e-13 * std::max(two, 1e-3));
        }
    }
    // Many degrees of freedom: the continued fraction still converges, and
    // meets the normal where the normal takes over.
    for (double df : {1e5, 1e6, 1e7, 1.0000001e7})
        for (double t : {0.5, 1.96, 4.0}) {
            const double normal = std::erfc(t / std::sqrt(2.0));
            EXPECT_NEAR(twoSidedP(t, df), normal, 1e-6 * normal + 10 / df) << df << " " << t;
        }
    EXPECT_DOUBLE_EQ(twoSidedP(1, 1), 0.5);
    EXPECT_DOUBLE_EQ(twoSidedP(0, 7), 1);
    EXPECT_EQ(twoSidedP(INFINITY, 7), 0);
    EXPECT_EQ(twoSidedP(1e200, 7), 0);
    EXPECT_TRUE(std::isnan(twoSidedP(NAN, 7)));
    EXPECT_TRUE(std::isnan(twoSidedP(1, 0)));
}

TEST(StudentT, TheIncompleteBetaFollowsItsClosedForms)
{
    for (double x : {0.0, 1e-12, 0.1, 0.35, 0.5, 0.8, 0.999, 1.0}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(regularizedBeta(1, 1, x), x, 1e-15);                   // uniform
        EXPECT_NEAR(regularizedBeta(3.5, 1, x), std::pow(x, 3.5), 1e-14);  // x^a
        EXPECT_NEAR(regularizedBeta(1, 4, x), 1 - std::pow(1 - x, 4), 1e-14);
        // I_x(2, 2) = 3x^2 - 2x^3.
        EXPECT_NEAR(regularizedBeta(2, 2, x), 3 * x * x - 2 * x * x * x, 1e-14);
    }
    // Symmetry; a large a loses a few digits in the log-gamma front factor.
    for (double a : {0.5, 3.0, 40.0, 1000.0}) EXPECT_NEAR(regularizedBeta(a, a, 0.5), 0.5, 1e-11) << a;
    EXPECT_TRUE(std::isnan(regularizedBeta(0, 1, 0.5)));
    EXPECT_TRUE(std::isnan(regularizedBeta(1, 1, 1.5)));
}

} // namespace
} // namespace tavimo::gauge
