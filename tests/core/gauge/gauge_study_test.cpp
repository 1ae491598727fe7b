// The type 1 and the linearity study against values computed apart from
// this code, once, in exact rational arithmetic for the sums and by
// numerical integration of the t density for the p-values (40 digits);
// only the numbers are kept here.
#include "gauge/linearity_study.h"
#include "gauge/type1_study.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tavimo::gauge {
namespace {

// 25 readings of a reference part, as a recording holds them.
const std::vector<double> kType1Readings = {5.0025, 5.0015, 5.003,  5.0005, 5.0035, 5.002,  5.004,
                                            5.001,  5.002,  5.0025, 5.0,    5.003,  5.0015, 5.0025,
                                            5.0035, 5.002,  5.001,  5.0025, 5.0015, 5.003,  5.002,
                                            5.0005, 5.0025, 5.002,  5.0015};

void expectClose(const std::optional<double>& got, double want, double relative, const char* what)
{
    SCOPED_TRACE(what);
    ASSERT_TRUE(got.has_value());
    EXPECT_NEAR(*got, want, relative * std::abs(want));
}

TEST(Type1Study, GivesTheExpectedFigures)
{
    spc::Welford w;
    for (double v : kType1Readings) w.add(v);
    const struct Case {
        const char* what;
        double ref, tol;
        double bias, t, p, cg, cgk;
        bool capable;
    } cases[] = {
        {"a clear bias, capable", 5.0, 0.1, 0.00206, 10.265837385159724, 2.9374021402944668e-10, 3.3222774709254771,
         2.6378883119148288, true},
        {"no significant bias", 5.002, 0.1, 6.0e-5, 0.29900497238329294, 0.76751010540533603, 3.3222774709254771,
         3.3023438060999243, true},
        {"a bias below the reference", 5.004, 0.1, -0.00194, -9.6678274403931385, 9.4687789962992445e-10,
         3.3222774709254771, 2.6777556415659346, true},
        {"a tolerance too narrow", 5.0, 0.03, 0.00206, 10.265837385159724, 2.9374021402944668e-10,
         0.99668324127764314, 0.31229408226699485, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Type1Result r = type1Study(w, c.ref, c.tol);
        EXPECT_EQ(r.n, 25u);
        EXPECT_NEAR(r.mean, 5.00206, 1e-13);
        EXPECT_NEAR(r.sigma, 0.0010033277962194941, 1e-12 * 0.001);
        // The bias is a difference of numbers near 5: good to about 1e-15 absolute.
        EXPECT_NEAR(r.bias, c.bias, 1e-14);
        expectClose(r.t, c.t, 1e-9, "t");
        expectClose(r.p, c.p, 1e-7, "p");
        expectClose(r.cg, c.cg, 1e-11, "cg");
        expectClose(r.cgk, c.cgk, 1e-9, "cgk");
        ASSERT_TRUE(r.capable.has_value());
        EXPECT_EQ(*r.capable, c.capable);
    }
}

TEST(Type1Study, ReadingsWithoutSpreadAreNotJudged)
{
    spc::Welford w;
    for (int i = 0; i < 30; ++i) w.add(2.5);
    const Type1Result r = type1Study(w, 2.5001, 0.1);
    EXPECT_EQ(r.n, 30u);
    EXPECT_EQ(r.sigma, 0);
    EXPECT_NEAR(r.bias, -0.0001, 1e-15);
    EXPECT_FALSE(r.t || r.p || r.cg || r.cgk || r.capable);
}

// The verdict against 1.33: both indices must reach it (here, without
// bias, Cg = Cgk = 0.2 T / (6 s) with s = sqrt(2)).
TEST(Type1Study, TheVerdictNeedsBothIndicesAtTheLimit)
{
    spc::Welford w;
    w.add(-1);
    w.add(1);
    const double perIndex = 6 * std::sqrt(2.0) / 0.2; // the tolerance per unit of Cg
    for (const auto& [index, capable] : {std::pair{1.3301, true}, std::pair{1.3299, false}}) {
        const Type1Result r = type1Study(w, 0, index * perIndex);
        ASSERT_TRUE(r.cg && r.cgk && r.capable);
        EXPECT_NEAR(*r.cg, index, 1e-12);
        EXPECT_NEAR(*r.cgk, index, 1e-12);
        EXPECT_EQ(*r.capable, capable) << index;
    }
    // Cg capable, Cgk not (a bias of 0.02 T).
    const Type1Result biased = type1Study(w, -0.02 * 1.5 * perIndex, 1.5 * perIndex);
    EXPECT_NEAR(*biased.cg, 1.5, 1e-12);
    EXPECT_NEAR(*biased.cgk, 1.2, 1e-12);
    EXPECT_FALSE(*biased.capable);
}

std::vector<ReferenceReadings> linearityReadings()
{
    const std::vector<std::pair<double, std::vector<double>>> data = {
        {1, {1.0018, 1.0009, 1.0012, 1.0015, 1.0006}}, {2, {1.9995, 2.0007, 2.0010, 2.0004, 2.0007}},
        {3, {2.9996, 3.0002, 2.9990, 2.9999, 2.9993}}, {4, {3.9991, 3.9982, 3.9997, 3.9988, 3.9985}},
        {5, {4.9977, 4.9980, 4.9986, 4.9971, 4.9983}},
    };
    std::vector<ReferenceReadings> out;
    for (const auto& [ref, readings] : data) {
        ReferenceReadings r;
        r.ref = ref;
        for (double v : readings) r.bias.add(v - ref);
        out.push_back(r);
    }
    return out;
}

TEST(LinearityStudy, GivesTheExpectedRegressionAndBiases)
{
    const LinearityResult r = linearityStudy(linearityReadings(), 0.5);
    EXPECT_EQ(r.n, 25u);
    EXPECT_NEAR(r.slope.value, -0.000812, 1e-12 * 0.000812);
    EXPECT_NEAR(r.intercept.value, 0.002048, 1e-12 * 0.002048);
    expectClose(r.r2, 0.84952997443720623, 1e-10, "r2");
    EXPECT_NEAR(r.s, 0.00050386333550831541, 1e-10 * 0.0005);
    expectClose(r.slope.t, -11.395365883176091, 1e-9, "slope t");
    expectClose(r.slope.p, 6.1576350433801124e-11, 1e-7, "slope p");
    expectClose(r.intercept.t, 8.6657439890083896, 1e-9, "intercept t");
    expectClose(r.intercept.p, 1.0595480935250404e-8, 1e-7, "intercept p");
    expectClose(r.linearity, 0.000406, 1e-11, "linearity");
    expectClose(r.percentLinearity, 0.0812, 1e-11, "%linearity");

    const struct {
        double ref, bias, sigma, t, p;
    } want[] = {
        {1, 0.0012, 0.0004743416490252569, 5.6568542494923802, 0.0048126783300442249},
        {2, 0.00046, 0.00057706152185014034, 1.7824637940718956, 0.14925514301635048},
        {3, -0.0004, 0.0004743416490252569, -1.8856180831641267, 0.13241892222024941},
        {4, -0.00114, 0.00057706152185014034, -4.4174102722651327, 0.011534048799787358},
        {5, -0.00206, 0.00057706152185014034, -7.9823378604089239, 0.0013350717603433405},
    };
    ASSERT_EQ(r.references.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE("reference " + std::to_string(want[i].ref));
        const ReferenceBias& b = r.references[i];
        EXPECT_EQ(b.ref, want[i].ref);
        EXPECT_EQ(b.n, 5u);
        // Biases of readings near the reference: good to about 1e-15 absolute.
        EXPECT_NEAR(b.bias, want[i].bias, 1e-14);
        EXPECT_NEAR(b.sigma, want[i].sigma, 1e-10 * want[i].sigma);
        expectClose(b.t, want[i].t, 1e-9, "t");
        expectClose(b.p, want[i].p, 1e-7, "p");
    }
}

TEST(LinearityStudy, WithoutAProcessVariationNoLinearityAndAnExactFitNoTest)
{
    const LinearityResult r = linearityStudy(linearityReadings(), std::nullopt);
    EXPECT_FALSE(r.linearity || r.percentLinearity);

    // Biases exactly on a line, no spread: slope and intercept, r2 1, no t.
    std::vector<ReferenceReadings> exact(2);
    exact[0].ref = 1;
    exact[1].ref = 3;
    for (int i = 0; i < 3; ++i) {
        exact[0].bias.add(0.5);
        exact[1].bias.add(1.5);
    }
    const LinearityResult e = linearityStudy(exact, std::nullopt);
    EXPECT_DOUBLE_EQ(e.slope.value, 0.5);
    EXPECT_DOUBLE_EQ(e.intercept.value, 0);
    EXPECT_DOUBLE_EQ(*e.r2, 1);
    EXPECT_EQ(e.s, 0);
    EXPECT_FALSE(e.slope.t || e.slope.p || e.intercept.t || e.references[0].t);
}

// Readings as a sensor gives them (decimal, not exact in binary), each part
// read the same every time and the mean biases on a line: the fit is exact
// but for rounding, and a residual of rounding is no spread to test
// against (it gave t near 1e16 and p 0).
TEST(LinearityStudy, AFitExactButForRoundingHasNoTest)
{
    const struct Case {
        const char* what;
        std::vector<std::pair<double, double>> parts; // reference, its reading
    } cases[] = {
        {"three parts on a line", {{0.2, 0.2010}, {0.4, 0.4030}, {0.6, 0.6050}}},
        {"two parts", {{0.1, 0.1003}, {0.7, 0.7009}}},
        {"no bias", {{1.1, 1.1}, {2.2, 2.2}, {3.3, 3.3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ReferenceReadings> refs;
        for (const auto& [ref, reading] : c.parts) {
            refs.push_back(ReferenceReadings{ref, {}, {}});
            for (int i = 0; i < 25; ++i) refs.back().add(reading);
        }
        const LinearityResult e = linearityStudy(refs, 0.5);
        EXPECT_EQ(e.s, 0);
        EXPECT_FALSE(e.slope.t || e.slope.p || e.intercept.t || e.intercept.p);
    }
}

} // namespace
} // namespace tavimo::gauge
