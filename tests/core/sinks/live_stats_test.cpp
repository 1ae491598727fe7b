// The live statistics: Welford's running figures against a direct two-pass
// computation, the window of the newest N values, Cp / Cpk (within sigma) and
// Pp / Ppk (overall sigma) on known sets and the judgement counts.
#include "stats/controller_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace {

using tavimo::sinks::capability;
using tavimo::sinks::ControllerStats;
using tavimo::sinks::Judgement;
using tavimo::sinks::Limits;
using tavimo::sinks::LiveReading;
using tavimo::sinks::RunningStats;

// Reference figures from a plain two-pass computation, against which RunningStats is checked.
struct Direct {
    double mean = 0, sd = 0, min = 0, max = 0;
};

// It needs at least one value, since min_element and max_element are dereferenced. The mean comes
// first, and the squared deviations around it follow in a second pass. This avoids the
// cancellation a sum of squares suffers at a large offset. With one value, the divisor for sd is
// zero, so callers compare sd only for two or more values.
Direct direct(const std::vector<double>& v)
{
    Direct d;
    // The sums are kept in long double, so this reference is at least as exact as the figures it
    // checks.
    long double sum = 0;
    for (double x : v) sum += x;
    const long double mean = sum / static_cast<long double>(v.size());
    long double m2 = 0;
    for (double x : v) m2 += (x - mean) * (x - mean);
    d.mean = static_cast<double>(mean);
    // Sample standard deviation with divisor n - 1. For example, {1, 2, 3} gives a mean of 2,
    // squared deviations summing to 2, and sd = sqrt(2 / 2) = 1.
    d.sd = static_cast<double>(std::sqrt(m2 / static_cast<long double>(v.size() - 1)));
    d.min = *std::min_element(v.begin(), v.end());
    d.max = *std::max_element(v.begin(), v.end());
    return d;
}

// A million values around a large offset: the naive sum of squares loses
// every digit of the spread there; Welford keeps it.
TEST(RunningStats, MatchesTwoPassOnAMillionValuesWithALargeOffset)
{
    // A fixed seed gives the same million values on every run.
    std::mt19937_64 gen(7);
    std::normal_distribution<double> noise(0.0, 0.001);
    std::vector<double> v(1'000'000);
    // The spread, a standard deviation of 0.001, is nine orders of magnitude below the level of
    // 1e6.
    for (double& x : v) x = 1.0e6 + noise(gen);
    RunningStats s;
    for (double x : v) s.add(x);
    const Direct d = direct(v);
    EXPECT_EQ(s.count(), v.size());
    EXPECT_NEAR(s.mean(), d.mean, 1e-13 * d.mean); // a few hundred units in the last place
    // The tolerance is relative to the spread itself, about 1e-9 in absolute terms, not to the
    // level.
    EXPECT_NEAR(s.stddev(), d.sd, d.sd * 1e-6);
    // Min and max are values that were fed, so they must match exactly.
    EXPECT_EQ(s.min(), d.min);
    EXPECT_EQ(s.max(), d.max);
}

TEST(RunningStats, AWindowHoldsTheNewestNValuesOnly)
{
    std::mt19937_64 gen(3);
    std::uniform_real_distribution<double> u(-5.0, 5.0);
    std::vector<double> v(20'000);
    // Values lie in [495, 505), an offset large against their spread.
    for (double& x : v) x = 500.0 + u(gen);
    struct Case {
        std::size_t window;
        std::size_t seen; // values fed
    } cases[] = {{1, 1}, {2, 10}, {5, 3}, {100, 100}, {100, 101}, {100, 20'000}, {7'000, 20'000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.window << ", fed " << c.seen);
        RunningStats s(c.window);
        for (std::size_t i = 0; i < c.seen; ++i) s.add(v[i]);
        // Index of the oldest value still inside the window. For example, window 100 and 101 fed
        // gives first = 1, so inside holds v[1] to v[100].
        const std::size_t first = c.seen > c.window ? c.seen - c.window : 0;
        const std::vector<double> inside(v.begin() + static_cast<long>(first), v.begin() + static_cast<long>(c.seen));
        // ASSERT stops the case before direct() is given a set of a different size than the stats
        // hold.
        ASSERT_EQ(s.count(), inside.size());
        const Direct d = direct(inside);
        EXPECT_NEAR(s.mean(), d.mean, 1e-9);
        // With one value the sample sd has no divisor, so RunningStats is expected to report 0
        // rather than match direct().
        if (inside.size() > 1) EXPECT_NEAR(s.stddev(), d.sd, 1e-9);
        else EXPECT_EQ(s.stddev(), 0);
        EXPECT_EQ(s.min(), d.min);
        EXPECT_EQ(s.max(), d.max);
    }
    RunningStats s(3);
    for (double x : {1.0, 2.0, 3.0, 4.0}) s.add(x);
    // Reset must clear the window and the extremes. The single 10 added afterwards must then be
    // the count, mean, min and max, with nothing left of 1 to 4.
    s.reset();
    s.add(10);
    EXPECT_EQ(s.count(), 1u);
    EXPECT_EQ(s.mean(), 10);
    EXPECT_EQ(s.min(), 10);
    EXPECT_EQ(s.max(), 10);
}

// A tick of one controller: a value, or nothing (no answer), or an alarm, or
// nothing new yet (not read again since the tick before).
struct Tick {
    // Value is a fresh answered reading, Silent is no answer, Alarm is a value judged Alarm, and
    // Pending is the newest reading held but not read again.
    enum Kind { Value, Silent, Alarm, Pending } kind = Value;
    double value = 0;
    // Both constructors are implicit, so a brace list can mix plain numbers and Kind values, as in
    // {1, Tick::Silent, 3}.
    Tick(double v) : value(v) {}
    Tick(Kind k) : kind(k) {}
};

// Maps a Tick to the LiveReading a controller would give. Silent maps to silentReading. Pending
// maps to a Go reading of 7.5 marked Held. Any other kind maps to a fresh reading, judged Alarm
// for Alarm and Go otherwise.
LiveReading reading(const Tick& t)
{
    if (t.kind == Tick::Silent) return tavimo::sinks::silentReading();
    if (t.kind == Tick::Pending) {
        // Its newest reading stands, but is no new one.
        LiveReading held = tavimo::sinks::freshReading(7.5, Judgement::Go);
        // The held 7.5 must not enter the stats. The Pending case expects ranges 2, 7 and 1, which
        // come from 1, 3, 10 and 11 alone.
        held.state = tavimo::sinks::ReadingState::Held;
        return held;
    }
    return tavimo::sinks::freshReading(t.value, t.kind == Tick::Alarm ? Judgement::Alarm : Judgement::Go);
}

// 100 values from 0.001 to 0.1 in steps of 0.001, so every moving range is exactly 0.001.
std::vector<Tick> drifting()
{
    std::vector<Tick> v;
    for (int i = 1; i <= 100; ++i) v.emplace_back(0.001 * i);
    return v;
}

TEST(Capability, WithinAndOverallOnKnownSets)
{
    // d2 = 2 / sqrt(pi), about 1.128. Sigma within is the mean moving range divided by d2.
    const double d2 = 2 / std::sqrt(std::acos(-1.0)); // mean range of two normal values, in sigma
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::vector<Tick> ticks;
        Limits limits;
        double cp, cpk, pp, ppk; // NaN: not defined
        // Expected count of ticks without a value. Each Silent or Alarm tick counts once, so the
        // three Silent ticks of "no two consecutive values" give 3.
        std::size_t gaps;
    } cases[] = {
        // Drift 0.001 per value: moving range 0.001, sigma within 0.001 / d2;
        // overall s = 0.001 sqrt(100 * 101 / 12), mean 0.0505.
        {"drifting", drifting(), {0.15, -0.05}, 0.2 * d2 / 0.006, 0.0995 * d2 / 0.003,
         0.2 / (6 * 0.001 * std::sqrt(10100.0 / 12)), 0.0995 / (3 * 0.001 * std::sqrt(10100.0 / 12)), 0},
        // mean 2, s = 1, moving ranges 1, 1
        {"centred", {1, 2, 3}, {5, -1}, d2, d2, 1.0, 1.0, 0},
        {"near the upper limit", {1, 2, 3}, {3, -3}, d2, d2 / 3, 1.0, 1.0 / 3, 0},
        // The gap breaks the chain: ranges 2 and 1 (not 7), mean 6.25.
        {"a gap", {1, 3, Tick::Silent, 10, 11}, {20, 0}, 20 / (6 * 1.5 / d2), 6.25 / (3 * 1.5 / d2), 20 / (6 * std::sqrt(74.75 / 3)),
         6.25 / (3 * std::sqrt(74.75 / 3)), 1},
        {"an alarm is a gap", {1, 3, Tick::Alarm, 10, 11}, {20, 0}, 20 / (6 * 1.5 / d2), 6.25 / (3 * 1.5 / d2),
         20 / (6 * std::sqrt(74.75 / 3)), 6.25 / (3 * std::sqrt(74.75 / 3)), 1},
        // Not read again between two values: no break, ranges 2, 7, 1.
        {"a tick without a new reading is no gap", {1, 3, Tick::Pending, 10, 11}, {20, 0}, 20 / (6 * (10.0 / 3) / d2),
         6.25 / (3 * (10.0 / 3) / d2), 20 / (6 * std::sqrt(74.75 / 3)), 6.25 / (3 * std::sqrt(74.75 / 3)), 0},
        {"no two consecutive values", {1, Tick::Silent, 2, Tick::Silent, Tick::Silent, 3}, {5, -1}, nan, nan, 1.0, 1.0,
         3},
        {"no spread", {2, 2, 2}, {5, -1}, nan, nan, nan, nan, 0},
        {"upper not above lower", {1, 2, 3}, {1, 1}, nan, nan, nan, nan, 0},
        {"one value", {1}, {5, -1}, nan, nan, nan, nan, 0},
    };
    // An index must be present exactly when its expected spread is not NaN. Both the spread and
    // the centred figure are compared to a relative 1e-9.
    auto expectIndex = [](const std::optional<tavimo::spc::IndexPair>& got, double spread, double centred) {
        ASSERT_EQ(got.has_value(), !std::isnan(spread));
        if (!got) return;
        EXPECT_NEAR(*got->spread, spread, 1e-9 * std::fabs(spread));
        EXPECT_NEAR(got->centred, centred, 1e-9 * std::fabs(centred));
    };
    // Worked example for "a gap": the values 1, 3, 10 and 11 have mean 6.25 and squared deviations
    // summing to 74.75, so overall s = sqrt(74.75 / 3). Lower limit 0 is nearer than upper limit
    // 20 (6.25 against 13.75), so the centred index uses 6.25.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerStats s;
        for (const Tick& t : c.ticks) s.add(reading(t));
        // Capability is computed from the value stats and the chain of moving ranges kept by
        // ControllerStats.
        const auto cap = capability(s.values(), s.ranges(), c.limits);
        expectIndex(cap.within, c.cp, c.cpk);
        expectIndex(cap.overall, c.pp, c.ppk);
        EXPECT_EQ(s.ranges().gaps(), c.gaps);
    }
    // The figures as a quality engineer quotes them for the drifting set.
    ControllerStats s;
    // The drifting set again. Pp = 0.2 / (6 * 0.02901), about 1.149. Cp = 0.2 * 1.128 / 0.006,
    // about 37.6.
    for (const Tick& t : drifting()) s.add(reading(t));
    const auto cap = capability(s.values(), s.ranges(), {0.15, -0.05});
    EXPECT_NEAR(*cap.overall->spread, 1.149, 0.0005);
    EXPECT_NEAR(*cap.within->spread, 37.6, 0.05);
}

// Window 0 keeps every value. For 1, 4, 6, 7 the ranges are 3, 2 and 1, with a mean of 2. The
// newest three (4, 6, 7) give ranges 2 and 1, so 1.5. A gap between 4 and 6 leaves only the range
// 1. A window of one holds no range at all.
TEST(MovingRange, AWindowHoldsTheRangesBetweenItsNewestNValues)
{
    struct Case {
        const char* what;
        std::vector<Tick> ticks;
        std::size_t window;
        double meanRange; // NaN: none
    } cases[] = {
        {"every value", {1, 4, 6, 7}, 0, 2.0},
        {"newest three", {1, 4, 6, 7}, 3, 1.5},
        {"a gap before the window", {1, Tick::Silent, 4, 6, 7}, 3, 1.5},
        {"a gap inside the window", {1, 4, Tick::Silent, 6, 7}, 3, 1.0},
        {"a window of one", {1, 4, 6, 7}, 1, std::nan("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerStats s(c.window);
        for (const Tick& t : c.ticks) s.add(reading(t));
        // meanRange is empty when the window holds no two consecutive values.
        const auto mr = s.ranges().meanRange();
        ASSERT_EQ(mr.has_value(), !std::isnan(c.meanRange));
        if (mr) {
            EXPECT_DOUBLE_EQ(*mr, c.meanRange);
        }
    }
}

// Silent and Alarm readings are neither values nor counted judgements. Of the seven readings here,
// five are values, and go is counted 3 times.
TEST(ControllerStats, CountsJudgementsOfAnsweredValuesInTheWindow)
{
    using tavimo::sinks::freshReading;
    LiveReading silent = tavimo::sinks::silentReading();
    // A silent reading given the value 9 must not reach the values. Max stays at 3.
    silent.value = 9;
    const LiveReading hi = freshReading(3, Judgement::Hi), go = freshReading(2, Judgement::Go),
                      lo = freshReading(1, Judgement::Lo), alarm = freshReading(9, Judgement::Alarm);
    ControllerStats all;
    for (const auto& r : {hi, go, go, lo, silent, alarm, go}) all.add(r);
    EXPECT_EQ(all.values().count(), 5u);
    EXPECT_EQ(all.values().max(), 3);
    EXPECT_EQ(all.judgements().hi, 1u);
    EXPECT_EQ(all.judgements().go, 3u);
    EXPECT_EQ(all.judgements().lo, 1u);

    // The window counts answered values, not ticks. Of hi, hi, go, silent, lo and go, the newest
    // three values are go, lo and go, so hi drops to 0.
    ControllerStats last3(3);
    for (const auto& r : {hi, hi, go, silent, lo, go}) last3.add(r);
    EXPECT_EQ(last3.values().count(), 3u);
    EXPECT_EQ(last3.judgements().hi, 0u);
    EXPECT_EQ(last3.judgements().go, 2u);
    EXPECT_EQ(last3.judgements().lo, 1u);
    // Reset empties both the values and the judgement counts.
    last3.reset();
    EXPECT_EQ(last3.values().count(), 0u);
    EXPECT_EQ(last3.judgements().go, 0u);
}

} // namespace
