// What the SPC screen keeps of the live sink: the newest points and values
// only, no value for a tick without one; and the histogram with its fitted
// curve equal to a direct computation.
#include "stats/spc_history.h"
#include "spc/histogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace tavimo;
using sinks::Judgement;
using sinks::LiveTick;

LiveTick tickOf(int second, std::optional<double> v0)
{
    LiveTick t;
    t.time = std::chrono::system_clock::time_point{} + std::chrono::seconds(second);
    t.ids = {0};
    if (v0) t.readings[0] = tavimo::sinks::freshReading(*v0, Judgement::Go, false);
    return t;
}

TEST(SpcHistory, KeepsTheNewestPointsAndValuesAndNothingForAGap)
{
    spc::SpcOptions o;
    o.keepPoints = true;
    o.baseline = 5;
    sinks::SpcSink sink(o);
    sinks::SpcHistory history;
    const int n = static_cast<int>(sinks::SpcHistory::kValues) + 10;
    for (int i = 0; i < n; ++i) {
        const auto t = i == 3 ? tickOf(i, std::nullopt) : tickOf(i, i * 0.001);
        sink.tick(t);
        history.take(sink, t);
    }
    const auto& values = history.values(0);
    ASSERT_EQ(values.size(), sinks::SpcHistory::kValues);
    EXPECT_DOUBLE_EQ(values.back(), (n - 1) * 0.001);
    EXPECT_DOUBLE_EQ(values.front(), (n - static_cast<int>(sinks::SpcHistory::kValues)) * 0.001);
    const auto& points = history.points(0);
    ASSERT_EQ(points.size(), sinks::SpcHistory::kPoints);
    EXPECT_DOUBLE_EQ(points.back().location, (n - 1) * 0.001);
    // The gap broke nothing into an old value: the points are numbered
    // without it (n - 1 values used, numbered from 0).
    EXPECT_EQ(points.back().index, static_cast<std::size_t>(n - 2));

    const auto a = history.analysis(sink, {0});
    ASSERT_EQ(a.controllers.size(), 1u);
    EXPECT_EQ(a.controllers[0].points.size(), points.size());
    EXPECT_EQ(a.controllers[0].values.size(), values.size());
    history.clear();
    EXPECT_TRUE(history.values(0).empty());
}

TEST(Histogram, CountsAndCurveAsComputed)
{
    const std::vector<double> values = {1, 2, 2, 3, 3, 3, 4, 4, 5};
    const auto h = spc::histogram(values, 4, {0.0, 6.0});
    ASSERT_TRUE(h);
    EXPECT_DOUBLE_EQ(h->lower, 0);
    EXPECT_DOUBLE_EQ(h->width, 1.5);
    // [0,1.5) [1.5,3) [3,4.5) [4.5,6]
    EXPECT_EQ(h->counts, (std::vector<std::size_t>{1, 2, 5, 1}));
    double mean = 0;
    for (double v : values) mean += v;
    mean /= 9;
    double ss = 0;
    for (double v : values) ss += (v - mean) * (v - mean);
    const double sigma = std::sqrt(ss / 8);
    const double x = 2.2;
    const double expected = 9 * 1.5 * std::exp(-0.5 * std::pow((x - mean) / sigma, 2)) / (sigma * std::sqrt(2 * std::numbers::pi));
    EXPECT_NEAR(h->curve(x), expected, 1e-12);
    EXPECT_FALSE(spc::histogram({}, 4));
    const auto one = spc::histogram({2.0}, 3);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->counts[0] + one->counts[1] + one->counts[2], 1u);
    EXPECT_EQ(one->curve(2.0), 0); // no spread, no curve
}

} // namespace
