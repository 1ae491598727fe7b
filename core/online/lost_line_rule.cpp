/*
 * Samples the link's success and failure counters on each check: a new failure with no new success
 * starts a doubt, any new success clears it, and a doubt older than kLostAfter, or a gone port,
 * gives the reason.
 */
#include "online/lost_line_rule.h"

namespace tavimo::online {

void LostLineRule::reset(const link::LinkCounters& counters)
{
    failed_ = counters.failed.load();
    ok_ = counters.succeeded.load();
    doubtSince_.reset();
}

std::optional<std::string> LostLineRule::check(const link::LinkCounters& counters, bool portGone,
                                               const std::string& portError, Clock::time_point now)
{
    if (portGone)
        return "the port reported an error: " + (portError.empty() ? std::string("the device is gone") : portError);
    const std::uint64_t failed = counters.failed.load();
    const std::uint64_t ok = counters.succeeded.load();
    // A success wins over failures seen in the same interval.
    if (ok != ok_) {
        doubtSince_.reset();
    } else if (failed != failed_ && !doubtSince_) {
        doubtSince_ = now;
    }
    ok_ = ok;
    failed_ = failed;
    if (doubtSince_ && now - *doubtSince_ >= kLostAfter) return std::string("no controller has answered for 3 s");
    return std::nullopt;
}

} // namespace tavimo::online
