/*
 * Keeps a bounded summary of chart points and violations. add and mark route each item by its
 * subgroup index through bucketOf. When an index would need bucket kBuckets or beyond, bucketOf
 * merges neighbouring buckets in pairs and doubles the width until the index fits. A bucket keeps
 * only extremes, so merging applies the same keep-lowest-and-highest rule to the other bucket's
 * kept items. points and marks flatten the buckets back into index order.
 */
#include "spc/chart_sketch.h"

#include <algorithm>

namespace tavimo::spc {

namespace {

void keepPoint(std::optional<ChartPoint>& low, std::optional<ChartPoint>& high, const ChartPoint& p, double v,
               double (*of)(const ChartPoint&))
{
    if (!low || v < of(*low)) low = p;
    if (!high || v > of(*high)) high = p;
}

double locationOf(const ChartPoint& p) { return p.location; }
double dispersionOf(const ChartPoint& p) { return p.dispersion.value_or(0); }

void keepMark(std::optional<Violation>& low, std::optional<Violation>& high, const Violation& v)
{
    if (!low || v.value < low->value) low = v;
    if (!high || v.value > high->value) high = v;
}

} // namespace

ChartSketch::Bucket& ChartSketch::bucketOf(std::size_t index)
{
    // Example with width 1 and 4096 buckets: index 4096 gives 4096 / 1 = 4096, so pairs merge into
    // 2048 buckets of width 2, and then 4096 / 2 = 2048 fits. Writing buckets_[i / 2] after
    // reading buckets_[i] is in order because i / 2 never exceeds i.
    while (index / width_ >= kBuckets) {
        // Twice as wide: each bucket takes in its right neighbour.
        for (std::size_t i = 0; i < buckets_.size(); i += 2) {
            Bucket b = buckets_[i];
            if (i + 1 < buckets_.size()) merge(b, buckets_[i + 1]);
            buckets_[i / 2] = b;
        }
        buckets_.resize((buckets_.size() + 1) / 2);
        width_ *= 2;
    }
    const std::size_t at = index / width_;
    // An index beyond the last bucket grows the vector; any buckets skipped over stay empty.
    if (buckets_.size() <= at) buckets_.resize(at + 1);
    return buckets_[at];
}

void ChartSketch::merge(Bucket& into, const Bucket& from)
{
    // Only the other bucket's kept extremes are compared, which is enough, since every point it
    // dropped lay between them.
    for (const auto& p : {from.location.low, from.location.high})
        if (p) keepPoint(into.location.low, into.location.high, *p, p->location, locationOf);
    for (const auto& p : {from.dispersion.low, from.dispersion.high})
        if (p) keepPoint(into.dispersion.low, into.dispersion.high, *p, *p->dispersion, dispersionOf);
    for (const auto& v : {from.locationMarks.low, from.locationMarks.high})
        if (v) keepMark(into.locationMarks.low, into.locationMarks.high, *v);
    for (const auto& v : {from.dispersionMarks.low, from.dispersionMarks.high})
        if (v) keepMark(into.dispersionMarks.low, into.dispersionMarks.high, *v);
}

void ChartSketch::add(const ChartPoint& p)
{
    Bucket& b = bucketOf(p.index);
    keepPoint(b.location.low, b.location.high, p, p.location, locationOf);
    if (p.dispersion) keepPoint(b.dispersion.low, b.dispersion.high, p, *p.dispersion, dispersionOf);
}

void ChartSketch::mark(const Violation& v)
{
    Bucket& b = bucketOf(v.index);
    keepMark(v.chart == ChartSide::Location ? b.locationMarks.low : b.dispersionMarks.low,
             v.chart == ChartSide::Location ? b.locationMarks.high : b.dispersionMarks.high, v);
}

std::vector<ChartPoint> ChartSketch::points() const
{
    std::vector<ChartPoint> out;
    for (const Bucket& b : buckets_) {
        const std::size_t from = out.size();
        // The same point can be the low or the high of both charts, so the up to four kept points
        // are sorted and duplicate indices removed. Buckets follow in index order, so the whole
        // result is ordered.
        for (const auto& p : {b.location.low, b.location.high, b.dispersion.low, b.dispersion.high})
            if (p) out.push_back(*p);
        std::sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
                  [](const ChartPoint& x, const ChartPoint& y) { return x.index < y.index; });
        out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
                              [](const ChartPoint& x, const ChartPoint& y) { return x.index == y.index; }),
                  out.end());
    }
    return out;
}

std::vector<Violation> ChartSketch::marks() const
{
    std::vector<Violation> out;
    const auto keep = [&out](const Marks& m) {
        if (m.low) out.push_back(*m.low);
        // A lone violation is both the low and the high of its marks; matching index and rule
        // keeps it from being listed twice.
        if (m.high && !(m.low && m.low->index == m.high->index && m.low->rule == m.high->rule)) out.push_back(*m.high);
    };
    for (const Bucket& b : buckets_) {
        keep(b.locationMarks);
        keep(b.dispersionMarks);
    }
    // Kept marks within a bucket are not in index order. The stable sort orders them and keeps
    // location marks ahead of dispersion marks of the same index.
    std::stable_sort(out.begin(), out.end(), [](const Violation& x, const Violation& y) { return x.index < y.index; });
    return out;
}

} // namespace tavimo::spc
