// The SPC engine on hand-checked sets: the limits of each chart pair (worked
// with the published constants), limits frozen from the baseline, violations
// with their subgroup index and time, subgroups spoiled by a missed tick
// skipped and counted, and the capability with the counts behind it.
#include "spc/spc_engine.h"

#include "spc/control_constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace tavimo::spc;

Time at(int second) { return Time{} + std::chrono::seconds(second); }

SpcOptions options(int n, std::optional<ChartKind> chart, std::size_t baseline)
{
    SpcOptions o;
    o.subgroupSize = n;
    o.chart = chart;
    o.baseline = baseline;
    return o;
}

SpcEngine feed(SpcOptions o, const std::vector<double>& values)
{
    SpcEngine e(o);
    int t = 0;
    for (double x : values) e.add(x, at(t++));
    return e;
}

TEST(SpcEngine, LimitsOfEachChartPair)
{
    // Subgroups of 5: {1..5} mean 3 R 4 s 1.5811; {2..6} mean 4 R 4 s 1.5811;
    // {3,3,3,3,6} mean 3.6 R 3 s 1.3416. Grand mean 3.5333, R-bar 3.6667, s-bar 1.5013.
    const std::vector<double> fives{1, 2, 3, 4, 5, 2, 3, 4, 5, 6, 3, 3, 3, 3, 6};
    struct Case {
        const char* what;
        SpcOptions options;
        std::vector<double> values;
        ChartLine location, dispersion;
        double sigmaWithin;
    } cases[] = {
        // x-bar 11.6, MR-bar 1.5: 11.6 +- 2.660 * 1.5; MR up to 3.267 * 1.5
        {"I-MR", options(1, std::nullopt, 5), {10, 12, 11, 13, 12}, {7.610, 11.6, 15.590}, {0, 1.5, 4.900}, 1.5 / 1.128},
        // 3.5333 +- 0.577 * 3.6667; R: 0 .. 2.114 * 3.6667
        {"X-bar/R", options(5, std::nullopt, 3), fives, {1.418, 3.5333, 5.649}, {0, 3.6667, 7.751}, 3.6667 / 2.326},
        // 3.5333 +- 1.427 * 1.5013; S: 0 .. 2.089 * 1.5013
        {"X-bar/S", options(5, ChartKind::MeanStdDev, 3), fives, {1.391, 3.5333, 5.676}, {0, 1.5013, 3.136}, 1.5013 / 0.9400},
    };
    auto near = [](const ChartLine& got, const ChartLine& want) {
        EXPECT_NEAR(got.lower, want.lower, 0.003);
        EXPECT_NEAR(got.centre, want.centre, 0.0005);
        EXPECT_NEAR(got.upper, want.upper, 0.003);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SpcEngine e = feed(c.options, c.values);
        ASSERT_TRUE(e.limits().has_value());
        near(e.limits()->location, c.location);
        near(e.limits()->dispersion, c.dispersion);
        EXPECT_NEAR(e.limits()->sigmaWithin, c.sigmaWithin, 0.001);
    }
    EXPECT_EQ(defaultChart(1), ChartKind::IndividualsMovingRange);
    EXPECT_EQ(defaultChart(10), ChartKind::MeanRange);
    EXPECT_EQ(defaultChart(11), ChartKind::MeanStdDev);
}

TEST(SpcEngine, LimitsFreezeAfterTheBaselineAndJudgeLaterPoints)
{
    SpcOptions o;
    o.baseline = 4;
    o.rules = RuleSet::none().with(1);
    SpcEngine e(o);
    // Baseline 10, 12, 10, 12: mean 11, MR-bar 2, limits 11 +- 5.318.
    const double values[] = {10, 12, 10, 12};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(e.limits().has_value());
        e.add(values[i], at(i));
    }
    ASSERT_TRUE(e.limits().has_value());
    const ChartLimits frozen = *e.limits();
    EXPECT_NEAR(frozen.location.upper, 11 + 3 * 2 / controlConstants(2).d2, 1e-12);
    e.add(16, at(4)); // inside (16.318); its moving range 4 is inside too (6.53)
    e.add(16.4, at(5)); // beyond
    e.add(40, at(6));   // beyond, with a moving range beyond
    EXPECT_EQ(e.limits()->location.upper, frozen.location.upper); // later points change nothing
    const auto v = e.takeViolations();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].rule, 1);
    EXPECT_EQ(v[0].chart, ChartSide::Location);
    EXPECT_EQ(v[0].index, 5u);
    EXPECT_EQ(v[0].time, at(5));
    EXPECT_EQ(v[0].value, 16.4);
    EXPECT_EQ(v[1].index, 6u);
    EXPECT_EQ(v[2].chart, ChartSide::Dispersion);
    EXPECT_EQ(v[2].index, 6u);
    EXPECT_EQ(v[2].value, 40 - 16.4);
    EXPECT_TRUE(e.takeViolations().empty());
}

TEST(SpcEngine, LimitsWithoutWidthJudgeNothing)
{
    SpcOptions o;
    o.baseline = 3;
    SpcEngine e = feed(o, std::vector<double>(20, 0.25));
    ASSERT_TRUE(e.limits().has_value());
    EXPECT_EQ(e.limits()->sigmaWithin, 0);
    e.add(0.3, at(20));
    EXPECT_TRUE(e.takeViolations().empty());
}

TEST(SpcEngine, BaselinePointsAreJudgedWhenTheLimitsFreeze)
{
    SpcOptions o;
    o.baseline = 20;
    o.rules = RuleSet::none().with(1);
    std::vector<double> v(20, 10.0);
    for (std::size_t i = 0; i < v.size(); i += 2) v[i] = 10.1; // moving ranges 0.1
    v[7] = 11; // far out, inside the baseline: mean 10.1, MR-bar 0.184, upper limit 10.59
    SpcEngine e = feed(o, v);
    const auto found = e.takeViolations();
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].index, 7u);
    EXPECT_EQ(found[0].time, at(7));
}

TEST(SpcEngine, AStreamShorterThanTheBaselineFreezesAtItsEnd)
{
    // The same 20 values: frozen by a baseline of 20, or by freezeNow at the
    // end of a stream whose baseline would have been 100.
    std::vector<double> v(20, 10.0);
    for (std::size_t i = 0; i < v.size(); i += 2) v[i] = 10.1;
    v[7] = 11;
    SpcOptions full;
    full.baseline = 20;
    SpcEngine reference = feed(full, v);
    SpcOptions longer = full;
    longer.baseline = 100;
    SpcEngine e = feed(longer, v);
    EXPECT_FALSE(e.limits().has_value());
    EXPECT_TRUE(e.takeViolations().empty());
    ASSERT_TRUE(e.freezeNow());
    ASSERT_TRUE(reference.limits().has_value());
    EXPECT_EQ(e.limits()->location.upper, reference.limits()->location.upper);
    EXPECT_EQ(e.limits()->location.centre, reference.limits()->location.centre);
    EXPECT_EQ(e.limits()->dispersion.upper, reference.limits()->dispersion.upper);
    const auto found = e.takeViolations(), want = reference.takeViolations();
    ASSERT_FALSE(want.empty());
    ASSERT_EQ(found.size(), want.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].rule, want[i].rule);
        EXPECT_EQ(found[i].index, want[i].index);
    }
    // Later values are judged against the frozen limits, which stay.
    e.add(13, at(20));
    EXPECT_EQ(e.takeViolations().size(), 2u); // rule 1 on both charts
    EXPECT_TRUE(e.freezeNow());
    EXPECT_EQ(e.limits()->location.upper, reference.limits()->location.upper);

    // One value, or values without a moving range: no limits.
    SpcEngine one = feed(longer, {10.0});
    EXPECT_FALSE(one.freezeNow());
    SpcEngine broken(longer);
    broken.add(10, at(0));
    broken.gap();
    broken.add(11, at(2));
    EXPECT_EQ(broken.subgroups(), 2u);
    EXPECT_FALSE(broken.freezeNow());
    EXPECT_FALSE(broken.limits().has_value());
}

TEST(SpcEngine, SubgroupsWithAMissedTickAreSkippedAndCounted)
{
    SpcOptions o;
    o.subgroupSize = 3;
    o.baseline = 2;
    SpcEngine e(o);
    e.add(1, at(0));
    e.add(2, at(1));
    e.add(3, at(2)); // subgroup 0: mean 2, R 2
    e.add(100, at(3));
    e.gap(); // spoils the second subgroup: its 100 counts nowhere
    e.add(100, at(5));
    e.add(4, at(6));
    e.add(5, at(7));
    e.add(6, at(8)); // subgroup 1: mean 5, R 2
    EXPECT_EQ(e.subgroups(), 2u);
    EXPECT_EQ(e.skipped(), 1u);
    ASSERT_TRUE(e.limits().has_value());
    EXPECT_DOUBLE_EQ(e.limits()->location.centre, 3.5);
    EXPECT_DOUBLE_EQ(e.limits()->dispersion.centre, 2);
    const auto c = e.capability();
    EXPECT_EQ(c.values, 6u);
    EXPECT_DOUBLE_EQ(c.mean, 3.5);

    // Individuals: a gap breaks the moving-range chain.
    SpcEngine i(SpcOptions{});
    i.add(1, at(0));
    i.add(3, at(1));
    i.gap();
    i.add(10, at(3));
    i.add(11, at(4));
    EXPECT_EQ(i.skipped(), 1u);
    EXPECT_EQ(i.capability().subgroups, 2u); // moving ranges 2 and 1, not 7
    EXPECT_NEAR(*i.capability().sigmaWithin, 1.5 / controlConstants(2).d2, 1e-12);
}

TEST(SpcEngine, PointsAreKeptOnlyWhenAskedFor)
{
    SpcOptions o;
    o.subgroupSize = 2;
    o.baseline = 2;
    o.keepPoints = true;
    SpcEngine e(o);
    e.add(1, at(0));
    e.add(3, at(1)); // subgroup 0: mean 2, R 2
    e.add(7, at(2));
    e.gap();         // spoiled: no point
    e.add(4, at(4));
    e.add(8, at(5)); // subgroup 1: mean 6, R 4
    const auto points = e.takePoints();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].index, 0u);
    EXPECT_DOUBLE_EQ(points[0].location, 2);
    EXPECT_DOUBLE_EQ(points[0].dispersion.value(), 2);
    EXPECT_EQ(points[0].time, at(1));
    EXPECT_EQ(points[1].index, 1u);
    EXPECT_DOUBLE_EQ(points[1].location, 6);
    EXPECT_DOUBLE_EQ(points[1].dispersion.value(), 4);
    EXPECT_EQ(points[1].time, at(5));
    EXPECT_TRUE(e.takePoints().empty()); // taken once

    SpcEngine quiet(SpcOptions{});
    quiet.add(1, at(0));
    quiet.add(2, at(1));
    EXPECT_TRUE(quiet.takePoints().empty());
}

TEST(SpcEngine, CapabilityOfTheDriftingProcess)
{
    SpcOptions o;
    o.spec = SpecLimits{-0.05, 0.15, 0.05};
    std::vector<double> v;
    for (int i = 1; i <= 100; ++i) v.push_back(0.001 * i);
    const auto c = feed(o, v).capability();
    EXPECT_EQ(c.values, 100u);
    EXPECT_EQ(c.subgroups, 99u);
    ASSERT_TRUE(c.overall && c.within && c.cpm);
    EXPECT_NEAR(*c.overall->spread, 1.149, 0.0005);   // Pp
    EXPECT_NEAR(*c.within->spread, 37.6, 0.05);       // Cp
    EXPECT_NEAR(c.overall->centred, 1.143, 0.0005);  // Ppk: (0.15 - 0.0505) / 3s
    // Cpm: 0.2 / (6 sqrt(s^2 + 0.0005^2)), s = 0.029011
    EXPECT_NEAR(*c.cpm, 0.2 / (6 * std::sqrt(0.029011 * 0.029011 + 0.0005 * 0.0005)), 0.0005);
    // Without limits: the sigmas only.
    const auto bare = feed(SpcOptions{}, v).capability();
    EXPECT_FALSE(bare.within || bare.overall || bare.cpm);
    EXPECT_NEAR(*bare.sigmaOverall, 0.029011, 0.000001);
}

} // namespace
