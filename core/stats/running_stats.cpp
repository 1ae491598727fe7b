/*
 * Keeps Welford sums over all values or, with a window, over a deque of the newest values. The
 * oldest value is removed by reversing the Welford step, and the extremes are tracked with two
 * monotonic deques.
 */
#include "stats/running_stats.h"

#include <cmath>

namespace tavimo::sinks {

void RunningStats::push(double x)
{
    ++count_;
    const double delta = x - mean_;
    mean_ += delta / static_cast<double>(count_);
    m2_ += delta * (x - mean_);
}

// The inverse of push: the value leaves the mean and the squared deviations.
void RunningStats::drop(double x)
{
    // Removing the last value empties the statistics outright instead of dividing by zero.
    if (count_ <= 1) {
        count_ = 0;
        mean_ = 0;
        m2_ = 0;
        return;
    }
    const double oldMean = mean_;
    --count_;
    // Example: for values 2 and 4 (mean 3, m2 2), dropping 2 gives mean 3 - (2 - 3) / 1 = 4 and m2
    // 2 - (-1)(-2) = 0.
    mean_ = oldMean - (x - oldMean) / static_cast<double>(count_);
    m2_ -= (x - oldMean) * (x - mean_);
    if (m2_ < 0) m2_ = 0;
}

void RunningStats::add(double x)
{
    if (window_ == 0) {
        if (count_ == 0) min_ = max_ = x;
        if (x < min_) min_ = x;
        if (x > max_) max_ = x;
        push(x);
        return;
    }
    values_.push_back(x);
    push(x);
    while (!mins_.empty() && mins_.back() > x) mins_.pop_back();
    mins_.push_back(x);
    while (!maxs_.empty() && maxs_.back() < x) maxs_.pop_back();
    maxs_.push_back(x);
    if (values_.size() > window_) {
        const double old = values_.front();
        values_.pop_front();
        drop(old);
        if (mins_.front() == old) mins_.pop_front();
        if (maxs_.front() == old) maxs_.pop_front();
        // Removing values lets rounding errors add up: once per window the
        // sums are taken afresh from the values themselves.
        if (++drops_ >= window_) refresh();
    }
}

void RunningStats::refresh()
{
    drops_ = 0;
    double sum = 0;
    for (double v : values_) sum += v;
    mean_ = sum / static_cast<double>(values_.size());
    double m2 = 0;
    for (double v : values_) m2 += (v - mean_) * (v - mean_);
    m2_ = m2;
    count_ = values_.size();
}

void RunningStats::reset()
{
    count_ = drops_ = 0;
    mean_ = m2_ = min_ = max_ = 0;
    values_.clear();
    mins_.clear();
    maxs_.clear();
}

double RunningStats::min() const
{
    if (window_ == 0) return min_;
    return mins_.empty() ? 0 : mins_.front();
}

double RunningStats::max() const
{
    if (window_ == 0) return max_;
    return maxs_.empty() ? 0 : maxs_.front();
}

double RunningStats::stddev() const
{
    return count_ < 2 ? 0 : std::sqrt(m2_ / static_cast<double>(count_ - 1));
}

} // namespace tavimo::sinks
