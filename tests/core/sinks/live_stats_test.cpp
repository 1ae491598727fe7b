// The live statistics: Welford's running figures against a direct two-pass
// computation, the window of the newest N values, Cp / Cpk on known sets and
// the judgement counts.
#include "sinks/controller_stats.h"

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

struct Direct {
    double mean = 0, sd = 0, min = 0, max = 0;
};

Direct direct(const std::vector<double>& v)
{
    Direct d;
    long double sum = 0;
    for (double x : v) sum += x;
    const long double mean = sum / static_cast<long double>(v.size());
    long double m2 = 0;
    for (double x : v) m2 += (x - mean) * (x - mean);
    d.mean = static_cast<double>(mean);
    d.sd = static_cast<double>(std::sqrt(m2 / static_cast<long double>(v.size() - 1)));
    d.min = *std::min_element(v.begin(), v.end());
    d.max = *std::max_element(v.begin(), v.end());
    return d;
}

// A million values around a large offset: the naive sum of squares loses
// every digit of the spread there; Welford keeps it.
TEST(RunningStats, MatchesTwoPassOnAMillionValuesWithALargeOffset)
{
    std::mt19937_64 gen(7);
    std::normal_distribution<double> noise(0.0, 0.001);
    std::vector<double> v(1'000'000);
    for (double& x : v) x = 1.0e6 + noise(gen);
    RunningStats s;
    for (double x : v) s.add(x);
    const Direct d = direct(v);
    EXPECT_EQ(s.count(), v.size());
    EXPECT_NEAR(s.mean(), d.mean, 1e-13 * d.mean); // a few hundred units in the last place
    EXPECT_NEAR(s.stddev(), d.sd, d.sd * 1e-6);
    EXPECT_EQ(s.min(), d.min);
    EXPECT_EQ(s.max(), d.max);
}

TEST(RunningStats, AWindowHoldsTheNewestNValuesOnly)
{
    std::mt19937_64 gen(3);
    std::uniform_real_distribution<double> u(-5.0, 5.0);
    std::vector<double> v(20'000);
    for (double& x : v) x = 500.0 + u(gen);
    struct Case {
        std::size_t window;
        std::size_t seen; // values fed
    } cases[] = {{1, 1}, {2, 10}, {5, 3}, {100, 100}, {100, 101}, {100, 20'000}, {7'000, 20'000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.window << ", fed " << c.seen);
        RunningStats s(c.window);
        for (std::size_t i = 0; i < c.seen; ++i) s.add(v[i]);
        const std::size_t first = c.seen > c.window ? c.seen - c.window : 0;
        const std::vector<double> inside(v.begin() + static_cast<long>(first), v.begin() + static_cast<long>(c.seen));
        ASSERT_EQ(s.count(), inside.size());
        const Direct d = direct(inside);
        EXPECT_NEAR(s.mean(), d.mean, 1e-9);
        if (inside.size() > 1) EXPECT_NEAR(s.stddev(), d.sd, 1e-9);
        else EXPECT_EQ(s.stddev(), 0);
        EXPECT_EQ(s.min(), d.min);
        EXPECT_EQ(s.max(), d.max);
    }
    RunningStats s(3);
    for (double x : {1.0, 2.0, 3.0, 4.0}) s.add(x);
    s.reset();
    s.add(10);
    EXPECT_EQ(s.count(), 1u);
    EXPECT_EQ(s.mean(), 10);
    EXPECT_EQ(s.min(), 10);
    EXPECT_EQ(s.max(), 10);
}

TEST(Capability, KnownSets)
{
    struct Case {
        const char* what;
        std::vector<double> values;
        Limits limits;
        bool defined;
        double cp, cpk;
    } cases[] = {
        // mean 2, s = 1: Cp = 6 / 6 = 1, Cpk = min(3, 3) / 3 = 1
        {"centred", {1, 2, 3}, {5, -1}, true, 1.0, 1.0},
        // mean 2, s = 1: Cp = 1, Cpk = min(1, 5) / 3
        {"near the upper limit", {1, 2, 3}, {3, -3}, true, 1.0, 1.0 / 3},
        // mean 0.5, s = sqrt(1/3): Cp = 0.2 / (6 s), Cpk negative (mean above upper)
        {"mean outside", {0, 0, 1, 1}, {0.2, 0}, true, 0.2 / (6 * std::sqrt(1.0 / 3)), (0.2 - 0.5) / (3 * std::sqrt(1.0 / 3))},
        {"no spread", {2, 2, 2}, {5, -1}, false, 0, 0},
        {"upper not above lower", {1, 2, 3}, {1, 1}, false, 0, 0},
        {"one value", {1}, {5, -1}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunningStats s;
        for (double x : c.values) s.add(x);
        const auto cap = capability(s, c.limits);
        ASSERT_EQ(cap.has_value(), c.defined);
        if (!cap) continue;
        EXPECT_NEAR(cap->cp, c.cp, 1e-12);
        EXPECT_NEAR(cap->cpk, c.cpk, 1e-12);
    }
}

TEST(ControllerStats, CountsJudgementsOfAnsweredValuesInTheWindow)
{
    const LiveReading hi{true, 3, Judgement::Hi, false}, go{true, 2, Judgement::Go, false},
        lo{true, 1, Judgement::Lo, false}, silent{false, 9, Judgement::None, false},
        alarm{true, 9, Judgement::Alarm, false};
    ControllerStats all;
    for (const auto& r : {hi, go, go, lo, silent, alarm, go}) all.add(r);
    EXPECT_EQ(all.values().count(), 5u);
    EXPECT_EQ(all.values().max(), 3);
    EXPECT_EQ(all.judgements().hi, 1u);
    EXPECT_EQ(all.judgements().go, 3u);
    EXPECT_EQ(all.judgements().lo, 1u);

    ControllerStats last3(3);
    for (const auto& r : {hi, hi, go, silent, lo, go}) last3.add(r);
    EXPECT_EQ(last3.values().count(), 3u);
    EXPECT_EQ(last3.judgements().hi, 0u);
    EXPECT_EQ(last3.judgements().go, 2u);
    EXPECT_EQ(last3.judgements().lo, 1u);
    last3.reset();
    EXPECT_EQ(last3.values().count(), 0u);
    EXPECT_EQ(last3.judgements().go, 0u);
}

} // namespace
