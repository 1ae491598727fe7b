// Sampling a stream by time, as automated gauging samples a process: one
// subgroup per period, of the first n ticks at or after each period's start,
// the rest of the period skipped. Periods are aligned to the first tick's
// time. Reading times that go back (a clock set back) never open a period
// nor reopen an earlier one: such a tick belongs to the period open, so no
// period gives two subgroups and the subgroups' times only go forward.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tavimo::spc {

using Period = std::chrono::milliseconds;

constexpr Period kShortestPeriod = std::chrono::seconds(1);
constexpr Period kLongestPeriod = std::chrono::hours(24);

// "30s", "10m", "1h": a whole number and a unit, from kShortestPeriod to
// kLongestPeriod; or none and `error` saying why not.
std::optional<Period> parsePeriod(const std::string& text, std::string& error);

class PeriodSampler {
public:
    using Time = std::chrono::system_clock::time_point;

    PeriodSampler(Period period, int n) : period_(period), n_(n < 1 ? 1 : n) {}

    enum class Step {
        Skip,      // not one of its period's first n ticks
        Take,      // one of them
        TakeFirst, // the first tick of a new period: what was gathered before is void
    };
    // A tick with its time.
    Step tick(Time t);
    // A tick without a time (a line that did not read): it takes a place
    // among the open period's first n, if any is left; never opens one.
    Step untimed();

private:
    Period period_;
    int n_;
    std::optional<Time> origin_, next_; // the first tick's time; the next period's start
    int taken_ = 0;
};

} // namespace tavimo::spc
