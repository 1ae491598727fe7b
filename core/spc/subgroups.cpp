/*
 * Turns readings into subgroups. For n = 1 each value returns at once, with its moving range taken
 * from last_. For larger n, values accumulate until the nth one completes the subgroup, unless
 * gap() spoiled it first.
 */
#include "spc/subgroups.h"

#include <algorithm>
#include <cmath>

namespace tavimo::spc {

std::optional<Subgroup> SubgroupBuilder::add(double x, Time t)
{
    if (n_ == 1) {
        Subgroup g;
        g.mean = x;
        if (last_) g.movingRange = std::fabs(x - *last_);
        last_ = x;
        g.time = g.start = t;
        return g;
    }
    ++filled_;
    if (filled_ == 1) {
        sums_ = {};
        min_ = max_ = x;
        start_ = t;
    }
    sums_.add(x);
    min_ = std::min(min_, x);
    max_ = std::max(max_, x);
    if (filled_ < n_) return std::nullopt;
    filled_ = 0;
    // For example, with n = 3 the calls add, gap, add fill three places with spoiled_ set, so the
    // third call counts a skip and returns nothing.
    if (spoiled_) {
        spoiled_ = false;
        ++skipped_;
        return std::nullopt;
    }
    return Subgroup{sums_.mean, max_ - min_, sums_.stdDev(), std::nullopt, t, start_};
}

void SubgroupBuilder::restart()
{
    filled_ = 0;
    spoiled_ = false;
}

void SubgroupBuilder::gap()
{
    if (n_ == 1) {
        last_.reset();
        ++skipped_;
        return;
    }
    // The missed tick takes a place in the subgroup.
    spoiled_ = true;
    if (++filled_ >= n_) {
        filled_ = 0;
        spoiled_ = false;
        ++skipped_;
    }
}

} // namespace tavimo::spc
