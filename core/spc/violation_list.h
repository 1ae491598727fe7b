// One controller's violations in bounded memory: the first `limit` found (a
// recording read back: where the trouble began) or the newest (the live
// screen: what happens now). The counts of all of them are the engine's
// (SpcEngine::violationCounts).
#pragma once

#include "spc/spc_engine.h"

#include <cstddef>
#include <deque>
#include <vector>

namespace tavimo::spc {

class ViolationList {
public:
    enum class Keep { First, Newest };
    static constexpr std::size_t kDefaultLimit = 1000;

    explicit ViolationList(Keep keep, std::size_t limit = kDefaultLimit) : keep_(keep), limit_(limit) {}

    void add(const Violation& v);
    void clear() { kept_.clear(); }
    // In the order found.
    std::vector<Violation> kept() const { return {kept_.begin(), kept_.end()}; }
    std::size_t size() const { return kept_.size(); }

private:
    Keep keep_;
    std::size_t limit_;
    std::deque<Violation> kept_;
};

} // namespace tavimo::spc
