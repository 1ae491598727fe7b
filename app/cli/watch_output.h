// What watch prints on standard output per tick: the CSV-like text (a header
// line, then the seconds since the start and value and judgement per
// connected controller) or, with --json, one JSON object per tick.
#pragma once

#include "cli/command_output.h"

#include "tick/live_tick.h"

namespace tavimo::cli {

class WatchOutput {
public:
    // `status`: a last column (text) or key (JSON) saying whether the line is
    // live, for --reconnect.
    WatchOutput(CommandOutput& out, bool status) : out_(out), status_(status) {}
    // The column names (text only).
    void header(const sinks::LiveTick& tick) const;
    void line(const sinks::LiveTick& tick, double seconds, const char* status) const;

private:
    CommandOutput& out_;
    bool status_;
};

} // namespace tavimo::cli
