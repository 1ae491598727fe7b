/*
 * Sets the demo line's options: controllers 0 to 3, port-rate pacing, whole answers and no request
 * log.
 */
#include "sim/demo_options.h"

namespace tavimo::sim {

SimulatorOptions demoLineOptions()
{
    SimulatorOptions o;
    o.ids = {0, 1, 2, 3};
    o.pace = true;
    o.paceAtPortRate = true;
    o.wholeAnswers = true;
    o.requestLogCapacity = 0;
    return o;
}

} // namespace tavimo::sim
