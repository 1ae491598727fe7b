/*
 * Parses a sampling period from text and decides, tick by tick, which readings a time-based
 * sampler takes. tick aligns periods to the first timed tick and opens a new period only when a
 * time reaches the next period's start. untimed fills the open period's remaining places, up to n.
 */
#include "spc/period_sampler.h"

#include <cctype>
#include <limits>

namespace tavimo::spc {

std::optional<Period> parsePeriod(const std::string& text, std::string& error)
{
    const std::string form = "a whole number and s, m or h (30s, 10m, 1h)";
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    // Only a run of digits followed by exactly one more character gets past here: "10m" has 2
    // digits and size 3, while "", "m" and "10mm" fail.
    if (digits == 0 || digits + 1 != text.size()) {
        error = "the period must be " + form + ", not \"" + text + "\"";
        return std::nullopt;
    }
    std::int64_t count = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        count = count * 10 + (text[i] - '0');
        if (count > 24 * 3600) break; // already beyond the longest in any unit
    }
    std::int64_t unitSeconds = 0;
    switch (text.back()) {
    case 's': unitSeconds = 1; break;
    case 'm': unitSeconds = 60; break;
    case 'h': unitSeconds = 3600; break;
    default: error = "the period must be " + form + ", not \"" + text + "\""; return std::nullopt;
    }
    const Period p = std::chrono::seconds(count * unitSeconds);
    if (p < kShortestPeriod || p > kLongestPeriod) {
        error = "the period must be from 1s to 24h, not " + text;
        return std::nullopt;
    }
    return p;
}

PeriodSampler::Step PeriodSampler::tick(Time t)
{
    if (!origin_) {
        origin_ = t;
        next_ = t; // the first tick opens the first period
    }
    // With origin 0, a 10 s period and t = 37 s, k is 3 and next_ becomes 40 s. A t before next_,
    // including a clock set back, falls through to untimed, so no period reopens.
    if (t >= *next_) {
        // The period holding t: its start is origin + k periods.
        const auto k = (t - *origin_) / period_;
        next_ = *origin_ + (k + 1) * period_;
        taken_ = 1;
        return Step::TakeFirst;
    }
    return untimed();
}

PeriodSampler::Step PeriodSampler::untimed()
{
    if (!origin_ || taken_ >= n_) return Step::Skip;
    ++taken_;
    return Step::Take;
}

} // namespace tavimo::spc
