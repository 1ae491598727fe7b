// The within sigma of individual values, streamed: the average moving range
// |x_i - x_(i-1)| between consecutive fresh readings divided by d2 for n = 2
// (about 1.128). A missed reading breaks the chain: the next value starts anew
// (no range across the gap) and the gap is counted. Either over every value
// since the reset or over the newest N values (the ranges between them).
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

namespace tavimo::sinks {

class MovingRange {
public:
    explicit MovingRange(std::size_t window = 0) : window_(window) {}

    void add(double x);
    // A tick without a fresh value: the chain breaks here.
    void gap();
    void reset();

    std::size_t ranges() const { return ranges_; }
    // Missed readings since the reset.
    std::size_t gaps() const { return gaps_; }
    // Nothing before the first range.
    std::optional<double> meanRange() const;
    std::optional<double> sigma() const;

private:
    void drop();

    std::size_t window_;
    std::optional<double> last_; // the previous value, while the chain holds
    std::size_t ranges_ = 0;
    std::size_t gaps_ = 0;
    double sum_ = 0;
    std::size_t adds_ = 0;
    // Window only: per value in it, the range to the value before (none at a
    // chain's start or for the oldest value in the window).
    std::deque<std::optional<double>> window_ranges_;
};

} // namespace tavimo::sinks
