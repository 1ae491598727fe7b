// What watch prints on standard output per tick: the CSV-like text (a header
// line, then the seconds since the start and value and judgement per
// connected controller) or, with --json, one JSON object per tick.
#pragma once

#include "sinks/live_tick.h"

#include <ostream>

namespace tavimo::cli {

class WatchOutput {
public:
    // `status`: a last column (text) or key (JSON) saying whether the line is
    // live, for --reconnect.
    WatchOutput(bool json, bool status) : json_(json), status_(status) {}
    void header(std::ostream& out, const sinks::LiveTick& tick) const;
    void line(std::ostream& out, const sinks::LiveTick& tick, double seconds, const char* status) const;

private:
    bool json_;
    bool status_;
};

} // namespace tavimo::cli
