// The computed control-chart constants against the published table (ASTM
// E2587 / MNL7), to its 3 or 4 decimals.
#include "spc/control_constants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using tavimo::spc::controlConstants;

TEST(ControlConstants, MatchThePublishedTable)
{
    struct Row {
        int n;
        double d2, d3, c4, A2, A3, D3, D4, B3, B4;
    } table[] = {
        {2, 1.128, 0.853, 0.7979, 1.880, 2.659, 0, 3.267, 0, 3.267},
        {3, 1.693, 0.888, 0.8862, 1.023, 1.954, 0, 2.574, 0, 2.568},
        {5, 2.326, 0.864, 0.9400, 0.577, 1.427, 0, 2.114, 0, 2.089},
        {7, 2.704, 0.833, 0.9594, 0.419, 1.182, 0.076, 1.924, 0.118, 1.882},
        {10, 3.078, 0.797, 0.9727, 0.308, 0.975, 0.223, 1.777, 0.284, 1.716},
        {15, 3.472, 0.756, 0.9823, 0.223, 0.789, 0.347, 1.653, 0.428, 1.572},
        {20, 3.735, 0.729, 0.9869, 0.180, 0.680, 0.415, 1.585, 0.510, 1.490},
        {25, 3.931, 0.708, 0.9896, 0.153, 0.606, 0.459, 1.541, 0.565, 1.435},
    };
    // The table's factors were rounded from rounded d2 / d3: allow one unit
    // in the third decimal beyond the rounding.
    constexpr double kTol = 0.0015;
    for (const Row& r : table) {
        SCOPED_TRACE(r.n);
        const auto& k = controlConstants(r.n);
        EXPECT_EQ(k.n, r.n);
        EXPECT_NEAR(k.d2, r.d2, 0.0005);
        EXPECT_NEAR(k.d3, r.d3, 0.0005);
        EXPECT_NEAR(k.c4, r.c4, 0.00005);
        EXPECT_NEAR(k.A2, r.A2, kTol);
        EXPECT_NEAR(k.A3, r.A3, kTol);
        EXPECT_NEAR(k.D3, r.D3, kTol);
        EXPECT_NEAR(k.D4, r.D4, kTol);
        EXPECT_NEAR(k.B3, r.B3, kTol);
        EXPECT_NEAR(k.B4, r.B4, kTol);
    }
}

TEST(ControlConstants, ExactFormsForTwo)
{
    // Two normal values: E|x1 - x2| = 2 / sqrt(pi), sd of the range sqrt(2 - 4 / pi).
    const double pi = std::acos(-1.0);
    EXPECT_NEAR(controlConstants(2).d2, 2 / std::sqrt(pi), 1e-9);
    EXPECT_NEAR(controlConstants(2).d3, std::sqrt(2 - 4 / pi), 1e-6);
    EXPECT_NEAR(controlConstants(2).c4, std::sqrt(2 / pi), 1e-12);
}

} // namespace
