#include "spc/value_tally.h"

#include <cmath>

namespace tavimo::spc {

double ValueTally::key(double x) const
{
    return cell_ > 0 ? (std::floor(x / cell_) + 0.5) * cell_ : x;
}

void ValueTally::add(double x)
{
    if (!std::isfinite(x)) return;
    ++counts_[key(x)];
    if (counts_.size() > kDistinct) coarsen();
}

void ValueTally::coarsen()
{
    do {
        if (cell_ > 0) {
            cell_ *= 2;
        } else {
            // A first grid of about a quarter as many cells as values, a power of two wide.
            const double halfSpan = counts_.rbegin()->first / 2 - counts_.begin()->first / 2; // never overflows
            cell_ = std::exp2(std::ceil(std::log2(halfSpan / static_cast<double>(kDistinct / 8))));
        }
        std::map<double, std::uint64_t> coarser;
        for (const auto& [v, n] : counts_) coarser[key(v)] += n;
        counts_.swap(coarser);
    } while (counts_.size() > kDistinct);
}

} // namespace tavimo::spc
