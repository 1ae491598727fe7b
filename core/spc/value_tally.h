// The values of a long series for a histogram, in bounded memory: each
// distinct value with its count while there are at most kDistinct of them
// (a recording's four-decimal values of one process rarely have more), then
// counts on a grid of equal cells (their centres stand for their values),
// twice as coarse whenever the cells would again be more than kDistinct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace tavimo::spc {

using ValueCount = std::pair<double, std::uint64_t>; // a value and how often it came

class ValueTally {
public:
    static constexpr std::size_t kDistinct = 8192;

    void add(double x); // a value that is not finite is not counted
    // In value order.
    std::vector<ValueCount> counts() const { return {counts_.begin(), counts_.end()}; }
    // 0 while every value is kept as it is.
    double cell() const { return cell_; }

private:
    void coarsen();
    double key(double x) const;

    std::map<double, std::uint64_t> counts_;
    double cell_ = 0;
};

} // namespace tavimo::spc
