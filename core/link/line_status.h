// The line's state as the status bar and `watch --status` show it: online,
// offline or lost, transactions per second, failed transactions and alarm
// clearings since going online, and the last link error in words.
#pragma once

#include "link/link_status.h"
#include "catalog/language.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tavimo::link {

class Link;

enum class LineState { Offline, Online, Lost };

// "offline", "online", "lost" (English; the window passes its language)
std::string lineStateWord(LineState state, shell::Language language = shell::Language::English);

// A failed transaction's status in a few words.
std::string statusWords(LinkStatus status, shell::Language language = shell::Language::English);

struct LineStatusReport {
    LineState state = LineState::Offline;
    double transactionsPerSecond = 0;
    std::uint64_t transactions = 0;
    std::uint64_t failed = 0;
    std::uint64_t alarmClearings = 0;
    std::string lastError; // the port's own words; empty: see lastFailure
    std::optional<LinkStatus> lastFailure; // the newest failed transaction
};

// Reads the link's counters; the rate is taken over the time since the
// previous reading (0 at the first).
class LineStatusMeter {
public:
    LineStatusReport read(Link& link, LineState state, std::chrono::steady_clock::time_point now);

private:
    bool started_ = false;
    std::uint64_t lastCount_ = 0;
    std::chrono::steady_clock::time_point lastTime_{};
};

// "online, 52.1 transactions/s (1042 in all), 3 failed, 1 alarm clearing,
// last link error: none"
std::string lineStatusText(const LineStatusReport& r, shell::Language language = shell::Language::English);

} // namespace tavimo::link
