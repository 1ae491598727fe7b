#include "stats/moving_range.h"

#include "spc/control_constants.h"

#include <cmath>

namespace tavimo::sinks {

void MovingRange::add(double x)
{
    std::optional<double> range;
    if (last_) range = std::fabs(x - *last_);
    last_ = x;
    if (range) {
        ++ranges_;
        sum_ += *range;
    }
    if (window_ == 0) return;
    window_ranges_.push_back(range);
    if (window_ranges_.size() > window_) drop();
}

// The oldest value leaves the window, and with it the range that led to the
// value now oldest. Once per window the sum is taken afresh.
void MovingRange::drop()
{
    window_ranges_.pop_front();
    auto& first = window_ranges_.front();
    if (first) {
        --ranges_;
        sum_ -= *first;
        first.reset();
    }
    if (++adds_ >= window_) {
        adds_ = 0;
        sum_ = 0;
        for (const auto& r : window_ranges_)
            if (r) sum_ += *r;
    }
}

void MovingRange::gap()
{
    last_.reset();
    ++gaps_;
}

void MovingRange::reset()
{
    last_.reset();
    ranges_ = gaps_ = adds_ = 0;
    sum_ = 0;
    window_ranges_.clear();
}

std::optional<double> MovingRange::meanRange() const
{
    if (ranges_ == 0) return std::nullopt;
    return sum_ / static_cast<double>(ranges_);
}

std::optional<double> MovingRange::sigma() const
{
    const auto mr = meanRange();
    if (!mr) return std::nullopt;
    return *mr / spc::controlConstants(2).d2;
}

} // namespace tavimo::sinks
