#include "measure/poll_timeout.h"

#include <algorithm>

namespace tavimo::measure {

namespace {

// Added to twice the slowest answer: a loaded machine's scheduling slack.
constexpr int kMarginMs = 50;
// Consecutive misses of the whole line that double the wait once more.
constexpr int kMissesPerDoubling = 2;

} // namespace

int PollTimeout::waitMs(int commandTimeoutMs) const
{
    if (count_ == 0) return commandTimeoutMs;
    const int slowest = *std::max_element(samples_.begin(), samples_.begin() + static_cast<long>(count_));
    long long wait = std::max(kPollTimeoutFloorMs, 2 * slowest + kMarginMs);
    for (int d = missesInARow_ / kMissesPerDoubling; d > 0 && wait < commandTimeoutMs; --d) wait *= 2;
    return static_cast<int>(std::min<long long>(wait, commandTimeoutMs));
}

void PollTimeout::answered(long long elapsedMs, int waitedMs)
{
    missesInARow_ = 0;
    if (elapsedMs < 0 || elapsedMs >= waitedMs) return;
    samples_[next_] = static_cast<int>(elapsedMs);
    next_ = (next_ + 1) % kPollSamples;
    count_ = std::min(count_ + 1, kPollSamples);
}

void PollTimeout::missed()
{
    ++missesInARow_;
}

void PollTimeout::reset()
{
    *this = PollTimeout{};
}

} // namespace tavimo::measure
