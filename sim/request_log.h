// The requests the simulator received, for tests to read: the newest ones up
// to a fixed number, and how many came in all. A line that runs for hours
// (the demo, the standalone simulator) keeps a bounded amount of memory.
#pragma once

#include "sim/request_parser.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tavimo::sim {

struct LoggedRequest {
    std::string frame;    // "%" through CR
    Clock::time_point at; // when its "%" arrived
};

class RequestLog {
public:
    explicit RequestLog(std::size_t capacity) : capacity_(capacity) {}

    // Keeps `r`; when full, in place of the oldest request held.
    void add(LoggedRequest r);
    // The requests held, oldest first.
    std::vector<LoggedRequest> entries() const;
    std::size_t held() const { return slots_.size(); }
    // Every request added since the last clear, also those no longer held.
    std::size_t total() const { return total_; }
    std::size_t capacity() const { return capacity_; }
    void clear();

private:
    std::size_t capacity_;
    std::vector<LoggedRequest> slots_;
    std::size_t oldest_ = 0; // index of the oldest request once the ring is full
    std::size_t total_ = 0;
};

} // namespace tavimo::sim
