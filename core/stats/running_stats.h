// Count, mean, minimum, maximum and standard deviation of a stream of values,
// updated one value at a time (Welford's method, stable with a large offset),
// either over every value since the last reset or over the newest N only.
#pragma once

#include <cstddef>
#include <deque>

namespace tavimo::sinks {

class RunningStats {
public:
    // 0: every value since the reset; N > 0: the newest N values.
    explicit RunningStats(std::size_t window = 0) : window_(window) {}

    void add(double x);
    void reset();

    std::size_t window() const { return window_; }
    std::size_t count() const { return count_; }
    double mean() const { return mean_; }
    double min() const;
    double max() const;
    // Sample standard deviation (n - 1); 0 below two values.
    double stddev() const;

private:
    void push(double x);
    void drop(double x);
    void refresh();

    std::size_t window_;
    std::size_t count_ = 0;
    std::size_t drops_ = 0;
    double mean_ = 0;
    double m2_ = 0; // sum of squared deviations from the mean
    double min_ = 0, max_ = 0;
    std::deque<double> values_;               // window only: the values in it
    std::deque<double> mins_, maxs_;          // window only: monotonic candidates
};

} // namespace tavimo::sinks
