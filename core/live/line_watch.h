// Lost and back, as a front end sees the line: the online runtime
// (core/online) applies the lost-line rule and reconnects on its own thread;
// this reads its state a few times a second and says what changed since
// the previous look, never waiting for the line. The one place where both
// front ends learn of a loss and a return.
#pragma once

#include "online/online_runtime.h"

#include <cstdint>

namespace tavimo::live {

struct LineChange {
    // Both can be true: lost and back between two looks.
    bool lost = false;     // the line was found lost
    bool returned = false; // the line came back (the active list was rebuilt)
    bool any() const { return lost || returned; }
};

class LineWatch {
public:
    explicit LineWatch(const online::OnlineRuntime& runtime) : runtime_(runtime) { reset(); }

    // From now on (going online, the ticks begin).
    void reset();
    LineChange look();
    // Lost, as last looked at.
    bool lost() const { return lost_; }

private:
    const online::OnlineRuntime& runtime_;
    bool lost_ = false;
    std::uint64_t returns_ = 0;
};

} // namespace tavimo::live
