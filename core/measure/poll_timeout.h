// How long a polling read waits for its answer: as long as this line needs,
// learned from the answer times measured on it, never longer than the
// commands' own timeout. A silent controller then costs the others a short
// wait instead of two full command timeouts per read.
#pragma once

#include <array>
#include <cstddef>

namespace tavimo::measure {

// The shortest wait a polling read is given, whatever the line measured.
inline constexpr int kPollTimeoutFloorMs = 100;
// Answer times kept: the slowest of them sets the wait.
inline constexpr std::size_t kPollSamples = 32;

class PollTimeout {
public:
    // The wait for the next polling read. Before the line has answered once it
    // is the commands' timeout; then twice the slowest recent answer plus a
    // margin, within [floor, commandTimeoutMs]. Reads that keep failing on a
    // line where none answers double it (a line that slowed down is not
    // mistaken for silent controllers).
    int waitMs(int commandTimeoutMs) const;
    // A read answered after `elapsedMs`; a time that includes a timed-out
    // attempt (not below the wait it was given) is not a sample.
    void answered(long long elapsedMs, int waitedMs);
    void missed();
    // The line was reopened (perhaps at another speed or through another
    // device): what was measured no longer holds.
    void reset();

private:
    std::array<int, kPollSamples> samples_{};
    std::size_t count_ = 0;
    std::size_t next_ = 0;
    int missesInARow_ = 0;
};

} // namespace tavimo::measure
