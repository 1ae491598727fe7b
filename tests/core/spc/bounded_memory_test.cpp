// What keeps a long series in bounded memory: the violations kept (the first
// or the newest), the chart points per bucket of indices (every bucket's
// lowest and highest point and violation, whatever the length), and the
// values as counts (exact while few are distinct).
#include "spc/chart_sketch.h"
#include "spc/value_tally.h"
#include "spc/violation_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace {

using namespace tavimo::spc;

Violation violation(std::size_t index, double value = 0, int rule = 1, ChartSide side = ChartSide::Location)
{
    return {rule, side, index, Time{} + std::chrono::seconds(static_cast<long long>(index)), value};
}

TEST(ViolationList, KeepsTheFirstOrTheNewest)
{
    struct Case {
        ViolationList::Keep keep;
        std::size_t limit, added;
        std::size_t firstKept;
    } cases[] = {
        {ViolationList::Keep::First, 1000, 5000, 0},
        {ViolationList::Keep::Newest, 1000, 5000, 4000},
        {ViolationList::Keep::First, 1000, 10, 0},
        {ViolationList::Keep::Newest, 1000, 10, 0},
        {ViolationList::Keep::First, 0, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        ViolationList list(c.keep, c.limit);
        for (std::size_t i = 0; i < c.added; ++i) list.add(violation(i));
        const auto kept = list.kept();
        ASSERT_EQ(kept.size(), std::min(c.limit, c.added));
        for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i].index, c.firstKept + i);
    }
}

// Every aligned block of `width` indices (the sketch's bucket once the
// series is this long) keeps its lowest and highest point of each chart and
// its lowest and highest violation of each chart; up to kBuckets points every
// one is kept.
TEST(ChartSketch, KeepsEachBucketsExtremesInBoundedMemory)
{
    for (std::size_t count : {std::size_t{1000}, ChartSketch::kBuckets, std::size_t{1'000'003}}) {
        SCOPED_TRACE(count);
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.3, 0.002);
        ChartSketch sketch;
        std::vector<ChartPoint> all;
        std::vector<Violation> marks;
        for (std::size_t i = 0; i < count; ++i) {
            ChartPoint p{i, Time{}, noise(random), std::nullopt};
            if (i > 0) p.dispersion = std::fabs(p.location - all.back().location);
            all.push_back(p);
            sketch.add(p);
            if (i % 997 == 5) {
                marks.push_back(violation(i, p.location, 1 + static_cast<int>(i % 4)));
                sketch.mark(marks.back());
            }
        }
        std::size_t width = 1;
        while ((count - 1) / width >= ChartSketch::kBuckets) width *= 2;
        const auto kept = sketch.points();
        const auto keptMarks = sketch.marks();
        EXPECT_LE(kept.size(), 4 * ChartSketch::kBuckets);
        if (width == 1) {
            EXPECT_EQ(kept.size(), count);
            EXPECT_EQ(keptMarks.size(), marks.size());
        }
        EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end(),
                                   [](const ChartPoint& a, const ChartPoint& b) { return a.index < b.index; }));
        // Per block: the extremes of every point against those of the kept ones.
        struct Extremes {
            double lo = INFINITY, hi = -INFINITY, dlo = INFINITY, dhi = -INFINITY, mlo = INFINITY, mhi = -INFINITY;
            void point(const ChartPoint& p)
            {
                lo = std::min(lo, p.location);
                hi = std::max(hi, p.location);
                if (p.dispersion) {
                    dlo = std::min(dlo, *p.dispersion);
                    dhi = std::max(dhi, *p.dispersion);
                }
            }
            void mark(const Violation& v)
            {
                mlo = std::min(mlo, v.value);
                mhi = std::max(mhi, v.value);
            }
            bool operator==(const Extremes& o) const
            {
                return lo == o.lo && hi == o.hi && dlo == o.dlo && dhi == o.dhi && mlo == o.mlo && mhi == o.mhi;
            }
        };
        std::map<std::size_t, Extremes> want, got;
        for (const auto& p : all) want[p.index / width].point(p);
        for (const auto& v : marks) want[v.index / width].mark(v);
        for (const auto& p : kept) got[p.index / width].point(p);
        for (const auto& v : keptMarks) got[v.index / width].mark(v);
        ASSERT_EQ(got.size(), want.size());
        std::size_t differing = 0;
        for (const auto& [block, e] : want) differing += !(got[block] == e);
        EXPECT_EQ(differing, 0u);
    }
}

TEST(ValueTally, ExactWhileFewAreDistinctThenCountsOnAGrid)
{
    // Four-decimal values of one process: a few hundred distinct ones.
    ValueTally exact;
    std::map<double, std::uint64_t> want;
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0.3, 0.002);
    for (int i = 0; i < 200000; ++i) {
        const double v = std::round(noise(random) * 1e4) / 1e4;
        exact.add(v);
        ++want[v];
    }
    exact.add(NAN);
    EXPECT_EQ(exact.cell(), 0);
    const auto counts = exact.counts();
    EXPECT_EQ(counts, std::vector<ValueCount>(want.begin(), want.end()));

    // Every value distinct: a grid, bounded, every value counted once in the
    // cell that holds it.
    ValueTally grid;
    std::vector<double> values;
    std::uniform_real_distribution<double> any(-5, 5);
    for (int i = 0; i < 100000; ++i) {
        values.push_back(any(random));
        grid.add(values.back());
    }
    const double cell = grid.cell();
    ASSERT_GT(cell, 0);
    const auto cells = grid.counts();
    EXPECT_LE(cells.size(), ValueTally::kDistinct);
    std::map<double, std::uint64_t> byCell;
    for (double v : values) ++byCell[(std::floor(v / cell) + 0.5) * cell];
    EXPECT_EQ(cells, std::vector<ValueCount>(byCell.begin(), byCell.end()));
}

} // namespace
