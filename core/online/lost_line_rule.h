// The one definition of a lost line, shared by the window and the command
// line: the line is lost when the port reports the device gone, or when
// transactions have failed and none has succeeded for 3 s since the first
// of those failures. One controller that does not answer never loses the
// line while another answers (a success clears the doubt), and a line on
// which nothing is tried is never lost.
#pragma once

#include "link/link_counters.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tavimo::online {

inline constexpr auto kLostAfter = std::chrono::seconds(3);

class LostLineRule {
public:
    using Clock = std::chrono::steady_clock;

    // From now on; the counters as they are count as seen.
    void reset(const link::LinkCounters& counters);
    // Why the line is lost now, or nothing. `portError`: the port's last
    // failure in words (empty: none). Call often (every 100 ms or so): the
    // first failure is dated by the call that sees it.
    std::optional<std::string> check(const link::LinkCounters& counters, bool portGone, const std::string& portError,
                                     Clock::time_point now);

private:
    std::uint64_t ok_ = 0;
    std::uint64_t failed_ = 0;
    std::optional<Clock::time_point> doubtSince_;
};

} // namespace tavimo::online
