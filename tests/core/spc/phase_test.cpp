// Limits that last: whether the baseline was in control, the phase I
// iteration that leaves its out-of-control subgroups out and freezes again
// (worked by hand), and limits kept from earlier judging new points from
// the first one.
#include "spc/spc_engine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tavimo::spc;

Time at(int second) { return Time{} + std::chrono::seconds(second); }

SpcEngine feed(SpcOptions o, const std::vector<double>& values)
{
    SpcEngine e(o);
    int t = 0;
    for (double x : values) e.add(x, at(t++));
    return e;
}

// An I-MR baseline of 10 with one point far out: 30 at index 5.
const std::vector<double> kOutlier{10, 12, 10, 12, 10, 30, 10, 12, 10, 12};

SpcOptions ruleOne(bool exclude)
{
    SpcOptions o;
    o.baseline = 10;
    o.rules = RuleSet::none().with(1);
    o.excludeViolations = exclude;
    return o;
}

TEST(Phase, ABaselineWithViolationsIsNotInControl)
{
    const SpcEngine e = feed(ruleOne(false), kOutlier);
    ASSERT_TRUE(e.limits());
    // Mean 12.8; MR-bar (2 * 7 + 20 * 2) / 9 = 6: UCL 12.8 + 3 * 6 / d2(2) = 28.757 < 30.
    EXPECT_NEAR(e.limits()->location.centre, 12.8, 1e-12);
    EXPECT_NEAR(e.limits()->location.upper, 12.8 + 3 * 6 / 1.1283791670955126, 1e-9);
    EXPECT_EQ(e.inControl(), false);
    EXPECT_TRUE(e.excluded().empty());

    const SpcEngine clean = feed(ruleOne(false), {10, 12, 10, 12, 10, 12, 10, 12, 10, 12});
    EXPECT_EQ(clean.inControl(), true);
    EXPECT_EQ(SpcEngine(SpcOptions{}).inControl(), std::nullopt) << "nothing judged yet";
}

TEST(Phase, ExcludingViolationsFreezesAgainFromTheRest)
{
    SpcEngine e = feed(ruleOne(true), kOutlier);
    ASSERT_TRUE(e.limits());
    // Round 1 finds 30 beyond UCL 28.757 (index 5) and the moving ranges of
    // 20 beyond D4 MR-bar = 19.6 (indices 5 and 6). Without them: values
    // 10, 12, 10, 12, 10, 12, 10, 12, mean 11, MR-bar 2 (index 7's range
    // spans the left-out point 6 and is 2 all the same); round 2 finds none.
    EXPECT_EQ(e.excluded(), (std::vector<std::size_t>{5, 6}));
    EXPECT_NEAR(e.limits()->location.centre, 11, 1e-12);
    EXPECT_NEAR(e.limits()->location.upper, 11 + 3 * 2 / 1.1283791670955126, 1e-9);
    EXPECT_NEAR(e.limits()->dispersion.centre, 2, 1e-12);
    EXPECT_EQ(e.baselineUsed(), 10u);
    EXPECT_EQ(e.inControl(), true) << "the subgroups the limits came from are in control";
    // Every baseline point is then judged against the final limits: 30 and
    // both ranges of 20 break rule 1.
    EXPECT_EQ(e.violationCounts().total, 3u);
    EXPECT_EQ(e.violationCounts().location[0], 1u);
    EXPECT_EQ(e.violationCounts().dispersion[0], 2u);

    // A clean baseline is left whole.
    const SpcEngine clean = feed(ruleOne(true), {10, 12, 10, 12, 10, 12, 10, 12, 10, 12});
    EXPECT_TRUE(clean.excluded().empty());
    EXPECT_NEAR(clean.limits()->location.centre, 11, 1e-12);
}

TEST(Phase, FixedLimitsJudgeFromTheFirstPoint)
{
    SpcOptions o = ruleOne(false);
    o.fixed = FixedLimits{controlLimits(ChartKind::IndividualsMovingRange, 1, 11, 2), 8};
    SpcEngine e(o);
    ASSERT_TRUE(e.limits());
    EXPECT_EQ(e.baselineUsed(), 8u);
    e.add(10, at(0));
    e.add(12, at(1));
    EXPECT_EQ(e.inControl(), true);
    e.add(17, at(2)); // beyond 11 + 5.317
    const auto found = e.takeViolations();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].index, 2u);
    EXPECT_EQ(found[0].rule, 1);
    EXPECT_EQ(e.inControl(), false);
    EXPECT_NEAR(e.limits()->location.centre, 11, 0) << "the limits stay as given";
    EXPECT_EQ(e.subgroups(), 3u);

    // The chart and subgroup size are the limits' own.
    SpcOptions x;
    x.fixed = FixedLimits{controlLimits(ChartKind::MeanRange, 5, 1, 0.5), 25};
    const SpcEngine five(x);
    EXPECT_EQ(five.options().subgroupSize, 5);
    EXPECT_EQ(five.chart(), ChartKind::MeanRange);
}

} // namespace
