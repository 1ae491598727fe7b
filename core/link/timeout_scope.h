// A timeout in force for one scope, a row of the table or a wait in
// milliseconds of its own; the row given as `after` is put back however the
// scope ends.
#pragma once

#include "link/serial_port.h"

namespace tavimo::link {

// A wait outside the timeout table, e.g. a polling read's.
struct TimeoutMs {
    int ms;
};

class TimeoutScope {
public:
    TimeoutScope(SerialPort& port, int during, int after) : port_(port), after_(after) { port_.applyTimeout(during); }
    TimeoutScope(SerialPort& port, TimeoutMs during, int after) : port_(port), after_(after)
    {
        port_.applyTimeoutMs(during.ms);
    }
    ~TimeoutScope() { port_.applyTimeout(after_); }
    TimeoutScope(const TimeoutScope&) = delete;
    TimeoutScope& operator=(const TimeoutScope&) = delete;

private:
    SerialPort& port_;
    int after_;
};

} // namespace tavimo::link
