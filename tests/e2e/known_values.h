// Two simulated controllers holding values the tests can check: ID0 0.3456
// inside the judgement limits 0.2 .. 0.5 (GO), ID3 0.6543 above them (HI).
#pragma once

#include "sim/simulator.h"

namespace tavimo::testkit {

inline void holdKnownValues(sim::Simulator& s)
{
    for (const auto& [id, distance] : {std::pair{0, 0.3456}, std::pair{3, 0.6543}})
        s.withController(id, [distance](sim::ControllerState& c) {
            c.signal.frozen = distance;
            c.memory().upperLimit = 0.5;
            c.memory().lowerLimit = 0.2;
        });
}

} // namespace tavimo::testkit
