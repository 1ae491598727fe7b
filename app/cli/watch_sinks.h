// The live data sinks watch can switch on: --out (a CSV recording, with
// --encoding and --rotate and the CSV options), --publish (an MQTT broker),
// --stats (a statistics table at the end, also after Ctrl-C), with
// --subgroup also statistical process control (control charts, run rules,
// capability; each violation published as an event with --publish),
// --modbus (a Modbus TCP server of the live values) and --http (the live web
// page, REST, WebSocket and metrics server). They are the live pump's
// outputs: it hands them every tick and routes the violations to the
// publisher; none of them runs on the polling worker.
#pragma once

#include "cli/command_output.h"
#include "cli/csv_options.h"
#include "cli/online_session.h"
#include "cli/spc_options.h"

#include "live/output_kinds.h"
#include "stats/controller_stats.h"
#include "tick/live_sinks.h"
#include "publish/mqtt_publisher.h"
#include "stats/spc_sink.h"
#include "spc/spc_analysis.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tavimo::cli {

struct SinkArgs {
    std::string out;
    std::string encoding = "utf8";
    std::string rotate;
    CsvOptions csv;
    std::string publish;
    bool stats = false;
    std::size_t statsLast = 0; // 0: since the start
    // Statistical process control, with --stats: on when --subgroup is given.
    SpcArgs spc;
    std::string modbus;        // [ADDR:]PORT
    std::string http;          // [ADDR:]PORT
    std::vector<std::string> httpHosts; // names the web server may be reached by
};

void addSinkOptions(CLI::App& watch, SinkArgs& args);

// The outputs the options ask for (the options already checked).
live::OutputPlan outputPlan(const SinkArgs& args);

class WatchSinks {
public:
    // Checks the options and opens what needs opening before going online,
    // adding each output to `outputs` (the live pump's); false after saying
    // why.
    // `saved`: the limits of --limits, read beforehand, for the process control.
    bool prepare(const SinkArgs& args, sinks::LiveSinks& outputs, const link::LinkCounters& counters,
                 const report::SavedLimits* saved = nullptr);
    // Online: the judgement limits for the statistics.
    void online(OnlineSession& session);
    // The outputs' notices, on standard error.
    void tell(const std::vector<sinks::LiveSinks::Notice>& notices) const;
    // A tick the outputs have had: the span of the run, the columns.
    void ticked(const sinks::LiveTick& tick);
    // The statistics table on standard output, each sink's summary (the
    // counts of the recording and of the publishing) on standard error.
    // False when a sink lost data.
    bool finish(CommandOutput& out, std::ostream& err);

    // The process control so far, the controllers in the newest tick's
    // order; empty without --subgroup, and after finish().
    spc::SpcAnalysis spcAnalysis() const;

private:
    SinkArgs args_;
    sinks::LiveSinks* sinks_ = nullptr; // the pump's outputs
    live::StartedOutputs started_;      // what was made of them, for the table and the analysis
    sinks::LiveTick last_;
    spc::Time first_{}; // of the first tick
};

} // namespace tavimo::cli
