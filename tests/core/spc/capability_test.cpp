// The capability figures against values worked out by hand from their
// formulas (each data set's numbers computed once, independently of this
// program): Bissell's 95 % bounds on Cpk and Ppk, the expected and observed
// ppm, the Anderson-Darling statistic and its p-value (D'Agostino and
// Stephens), the percentile capability of values that are not normal, a
// one-sided specification; and the p-value against Stephens's published
// critical values.
#include "capability_data.h"

#include "spc/normality.h"
#include "spc/spc_engine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tavimo::spc;
const auto& kNormal = tavimo::spc::testing::kNormalValues;
const auto& kSkewed = tavimo::spc::testing::kSkewedValues;


CapabilityReport capabilityOf(const std::vector<double>& values, SpecLimits spec)
{
    SpcOptions o;
    o.spec = spec;
    SpcEngine e(o);
    int t = 0;
    for (double x : values) e.add(x, Time{} + std::chrono::seconds(t++));
    return e.capability();
}

constexpr double kTight = 1e-9; // relative, for figures computed in double the same way

void expectNear(const std::optional<double>& got, double want, const char* what)
{
    ASSERT_TRUE(got.has_value()) << what;
    EXPECT_NEAR(*got, want, kTight * std::max(1.0, std::abs(want))) << what;
}

TEST(Capability, NormalValuesAgainstTwoSidedLimits)
{
    const CapabilityReport r = capabilityOf(kNormal, {0.29, 0.31, std::nullopt});
    EXPECT_EQ(r.values, 30u);
    expectNear(r.mean, 0.30071666666666663, "mean");
    expectNear(r.sigmaOverall, 0.004483924030650352, "sigma overall");
    expectNear(r.sigmaWithin, 0.0037618805008011896, "sigma within (MR-bar / d2)");
    ASSERT_TRUE(r.within && r.overall);
    expectNear(r.within->spread, 0.8860816638442972, "Cp");
    expectNear(r.within->centred, 0.8225791446021247, "Cpk");
    expectNear(r.overall->spread, 0.7433964782962361, "Pp");
    expectNear(r.overall->centred, 0.6901197306850076, "Ppk");
    ASSERT_TRUE(r.cpkInterval && r.ppkInterval);
    expectNear(r.cpkInterval->lower, 0.5795877592153327, "Cpk lower bound");
    expectNear(r.cpkInterval->upper, 1.0655705299889167, "Cpk upper bound");
    expectNear(r.ppkInterval->lower, 0.47617270417373214, "Ppk lower bound");
    expectNear(r.ppkInterval->upper, 0.9040667571962832, "Ppk upper bound");
    EXPECT_NEAR(*r.ppmExpected, 27633.095215265414, 1e-6);
    EXPECT_NEAR(*r.ppmExpectedWithin, 8993.050848019939, 1e-6);
    EXPECT_NEAR(*r.ppmObserved, 2e6 / 30, 1e-6); // 0.3103 and 0.3125 above 0.31
    expectNear(r.ad, 0.3701788065675231, "A2");
    expectNear(r.adP, 0.40272417285631834, "p");
    EXPECT_FALSE(r.percentile) << "normal values: the usual indices apply";
}

TEST(Capability, SkewedValuesGetThePercentileCapability)
{
    const CapabilityReport r = capabilityOf(kSkewed, {0.245, 0.27, std::nullopt});
    expectNear(r.ad, 1.403767722347503, "A2");
    expectNear(r.adP, 0.0010660453640771875, "p");
    expectNear(r.ppmExpected, 12693.004716105248, "ppm expected");
    expectNear(r.ppmObserved, 0, "ppm observed");
    ASSERT_TRUE(r.percentile);
    // Type 7: X0.135 at h = 39 * 0.00135, X99.865 at h = 39 * 0.99865.
    EXPECT_NEAR(r.percentile->low, 0.250005265, 1e-12);
    EXPECT_NEAR(r.percentile->median, 0.25385, 1e-12);
    EXPECT_NEAR(r.percentile->high, 0.26606311, 1e-12);
    expectNear(r.percentile->pp, 1.5568714232825138, "percentile Pp");
    expectNear(r.percentile->ppk, 1.3223495080286705, "percentile Ppk");
}

TEST(Capability, AnUpperLimitAloneGivesCpuAndPpu)
{
    const CapabilityReport r = capabilityOf(kSkewed, {std::nullopt, 0.27, std::nullopt});
    ASSERT_TRUE(r.within && r.overall);
    EXPECT_FALSE(r.within->spread) << "no Cp without both limits";
    EXPECT_FALSE(r.overall->spread) << "no Pp without both limits";
    expectNear(r.within->centred, 1.0756976555679387, "Cpu");
    expectNear(r.overall->centred, 1.1332895085582657, "Ppu");
    expectNear(r.cpkInterval->lower, 0.8155803304426309, "Cpu lower bound");
    expectNear(r.ppkInterval->upper, 1.4051842572849778, "Ppu upper bound");
    EXPECT_NEAR(*r.ppmExpected, 337.0913070747106, 1e-6);
    EXPECT_NEAR(*r.ppmExpectedWithin, 625.2741103840442, 1e-6);
    ASSERT_TRUE(r.percentile);
    EXPECT_FALSE(r.percentile->pp);
    expectNear(r.percentile->ppk, 1.3223495080286705, "percentile Ppu");
    EXPECT_FALSE(r.cpm);

    const CapabilityReport low = capabilityOf(kNormal, {0.29, std::nullopt, std::nullopt});
    // Cpl = (mean - LSL) / 3 sigma, computed by hand from the mean and sigmas above.
    expectNear(low.within->centred, (0.30071666666666663 - 0.29) / (3 * 0.0037618805008011896), "Cpl");
    expectNear(low.overall->centred, (0.30071666666666663 - 0.29) / (3 * 0.004483924030650352), "Ppl");
    EXPECT_NEAR(*low.ppmObserved, 0, 0);
}

TEST(Capability, AndersonDarlingPValue)
{
    // Stephens's critical values of A2* for an estimated mean and variance:
    // 0.752 at 5 %, 1.035 at 1 %; the fitted curve gives about those levels.
    const std::size_t many = 1000000000;
    EXPECT_NEAR(andersonDarlingP(0.752, many), 0.05, 0.001);
    EXPECT_NEAR(andersonDarlingP(1.035, many), 0.01, 0.0002);
    // Each of the four pieces, worked by hand.
    struct Case {
        double a2;
        std::size_t n;
        double p;
    } cases[] = {
        {0.1, many, 0.9961485285157409}, {0.3, many, 0.5825623136156668}, {0.5, many, 0.20871199326901024},
        {1.0, many, 0.012317922048460184}, {0.5, 10, 0.15787433567310424}, // A2* = 0.54875
        {40, 100, 3.7e-24},
    };
    for (const Case& c : cases) EXPECT_NEAR(andersonDarlingP(c.a2, c.n), c.p, 1e-7 * c.p) << c.a2 << " n " << c.n;
    EXPECT_FALSE(andersonDarling({{1.0, 7}}, 1.0, 0.1)) << "fewer than 8 values";
    EXPECT_FALSE(andersonDarling({{1.0, 8}, {2.0, 8}}, 1.5, 0)) << "no spread";
}

TEST(Capability, QuantilesOfRepeatedValuesCountEachRepeat)
{
    // 1, 1, 1, 2, 5: type 7 median is the third order statistic; 0.9 lies
    // at h = 3.6 between 2 and 5.
    const std::vector<ValueCount> counts{{1.0, 3}, {2.0, 1}, {5.0, 1}};
    EXPECT_DOUBLE_EQ(*quantile(counts, 0.5), 1.0);
    EXPECT_DOUBLE_EQ(*quantile(counts, 0.9), 2.0 + 0.6 * 3.0);
    EXPECT_DOUBLE_EQ(*quantile(counts, 1.0), 5.0);
    EXPECT_DOUBLE_EQ(*quantile(counts, 0.0), 1.0);
    EXPECT_FALSE(quantile({}, 0.5));
    // Far out in the tail the statistic stays finite (no log of 0).
    std::vector<ValueCount> outlier{{0.0, 999}, {1.0, 1}};
    const auto a2 = andersonDarling(outlier, 0.001, 0.0316);
    ASSERT_TRUE(a2);
    EXPECT_TRUE(std::isfinite(*a2));
    EXPECT_LT(andersonDarlingP(*a2, 1000), 1e-6);
}

} // namespace
