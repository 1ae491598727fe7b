// A control chart pair's points and violation marks for a drawing of a few
// hundred pixel columns, in bounded memory however long the series: the
// subgroup indices are cut into at most kBuckets buckets of equal width (a
// power of two, doubled as the series grows, neighbours merged), and per
// bucket only its lowest and highest point of each chart and its lowest and
// highest violation on each chart are kept. Up to kBuckets points nothing
// is dropped; beyond, a drawing that keeps the lowest and highest point per
// pixel column (report::thinned) shows what it would show of every point,
// except where a bucket straddles a column's edge, and every column with a
// violation shows a mark.
#pragma once

#include "spc/spc_engine.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace tavimo::spc {

class ChartSketch {
public:
    static constexpr std::size_t kBuckets = 4096;

    // Points in index order (as the engine gives them).
    void add(const ChartPoint& p);
    // A violation of a point already added.
    void mark(const Violation& v);

    // The points kept, in index order, each once.
    std::vector<ChartPoint> points() const;
    // The violations kept, in index order.
    std::vector<Violation> marks() const;

private:
    struct Extremes {
        std::optional<ChartPoint> low, high; // by the location or the dispersion
    };
    struct Marks {
        std::optional<Violation> low, high;
    };
    struct Bucket {
        Extremes location, dispersion;
        Marks locationMarks, dispersionMarks;
    };
    static void merge(Bucket& into, const Bucket& from);
    Bucket& bucketOf(std::size_t index);

    std::size_t width_ = 1; // subgroup indices per bucket
    std::vector<Bucket> buckets_;
};

} // namespace tavimo::spc
