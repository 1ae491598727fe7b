// Measured values gathered into subgroups of n consecutive fresh readings.
// A tick without one (no answer, alarm) spoils the subgroup it falls in: its
// values are dropped and the subgroup counted as skipped. For n = 1 each value
// is a subgroup and its moving range is to the value before, unless a missed
// tick came between.
#pragma once

#include "spc/welford.h"

#include <chrono>
#include <cstddef>
#include <optional>

namespace tavimo::spc {

using Time = std::chrono::system_clock::time_point;

struct Subgroup {
    double mean = 0;
    double range = 0;  // n >= 2: max - min
    double stdDev = 0; // n >= 2: sample standard deviation
    std::optional<double> movingRange; // n = 1: |x - previous x|
    Time time;         // of its last value
    Time start;        // of its first value
};

class SubgroupBuilder {
public:
    explicit SubgroupBuilder(int n) : n_(n < 1 ? 1 : n) {}

    // The subgroup this value completes, if it does.
    std::optional<Subgroup> add(double x, Time t);
    void gap();
    // Drops a subgroup begun and not complete (a new sampling period
    // begins); it is not counted as skipped. The moving range's chain holds.
    void restart();

    int size() const { return n_; }
    std::size_t skipped() const { return skipped_; }

private:
    int n_;
    int filled_ = 0;
    Welford sums_;
    double min_ = 0, max_ = 0;
    Time start_;
    bool spoiled_ = false;
    std::optional<double> last_; // n = 1: the previous value, while the chain holds
    std::size_t skipped_ = 0;
};

} // namespace tavimo::spc
