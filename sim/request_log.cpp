/*
 * Keeps the newest requests in a ring of capacity slots, appending until full, then overwriting at
 * oldest_ and moving it on; with capacity 0 only the total is counted.
 */
#include "sim/request_log.h"

#include <utility>

namespace tavimo::sim {

void RequestLog::add(LoggedRequest r)
{
    ++total_;
    if (capacity_ == 0) return;
    if (slots_.size() < capacity_) {
        slots_.push_back(std::move(r));
        return;
    }
    slots_[oldest_] = std::move(r);
    oldest_ = (oldest_ + 1) % capacity_;
}

std::vector<LoggedRequest> RequestLog::entries() const
{
    std::vector<LoggedRequest> out;
    out.reserve(slots_.size());
    for (std::size_t k = 0; k < slots_.size(); ++k) out.push_back(slots_[(oldest_ + k) % slots_.size()]);
    return out;
}

void RequestLog::clear()
{
    slots_.clear();
    oldest_ = 0;
    total_ = 0;
}

} // namespace tavimo::sim
