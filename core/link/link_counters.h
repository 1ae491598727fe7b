// What the line did since it went online: command transactions, those that
// failed, and alarm clearings. Counted by the transaction, read by any thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace tavimo::link {

struct LinkCounters {
    std::atomic<std::uint64_t> transactions{0};
    std::atomic<std::uint64_t> failed{0};
    // Counted on its own, so that a reader never takes a transaction counted
    // before its failure for a success.
    std::atomic<std::uint64_t> succeeded{0};
    std::atomic<std::uint64_t> alarmClearings{0};
    // The status of the newest failed transaction (a LinkStatus; 0: none).
    std::atomic<int> lastFailure{0};

    void reset()
    {
        lastFailure = 0;
        transactions = 0;
        failed = 0;
        succeeded = 0;
        alarmClearings = 0;
    }
};

} // namespace tavimo::link
