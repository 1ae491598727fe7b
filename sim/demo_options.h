// The demo line of `Tavimo --demo` and `tavimo-cli --demo`: controllers 0 to
// 3, paced as a real line at the speed the program set on its port (so the
// polling worker waits for its answers instead of spinning), each answer
// handed over whole at its end, and no request log, since nothing reads it
// and the demo may run for hours.
#pragma once

#include "sim/simulator.h"

namespace tavimo::sim {

SimulatorOptions demoLineOptions();

} // namespace tavimo::sim
