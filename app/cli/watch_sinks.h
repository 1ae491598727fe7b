// The live data sinks watch can switch on: --out (a CSV recording, with
// --encoding and --rotate and the CSV options), --publish (an MQTT broker),
// --stats (a statistics table at the end, also after Ctrl-C) and --http (the
// live web page, REST, WebSocket and metrics server). Each tick
// read by watch is handed to every sink that is on; none of them runs on the
// polling worker.
#pragma once

#include "cli/command_output.h"
#include "cli/csv_options.h"
#include "cli/online_session.h"

#include "plant/http_server.h"
#include "sinks/controller_stats.h"
#include "sinks/live_sinks.h"

#include <CLI/CLI.hpp>

#include <optional>
#include <ostream>
#include <string>

namespace tavimo::cli {

struct SinkArgs {
    std::string out;
    std::string encoding = "utf8";
    std::string rotate;
    CsvOptions csv;
    std::string publish;
    bool stats = false;
    std::size_t statsLast = 0; // 0: since the start
    std::string http;          // [ADDR:]PORT
};

void addSinkOptions(CLI::App& watch, SinkArgs& args);

class WatchSinks {
public:
    // Checks the options and opens what needs opening before going online;
    // false after saying why.
    bool prepare(const SinkArgs& args);
    // Online: the judgement limits for the statistics.
    void online(OnlineSession& session);
    // The line's counters, for the metrics.
    void lineCounters(const link::LinkCounters& counters);
    // The line lost or back.
    void status(sinks::LineStatus status) { sinks_.status(status); }
    void tick(const sinks::LiveTick& tick);
    // The statistics table on standard output, each sink's summary (the
    // counts of the recording and of the publishing) on standard error.
    // False when a sink lost data.
    bool finish(CommandOutput& out, std::ostream& err);

private:
    SinkArgs args_;
    sinks::LiveSinks sinks_;
    sinks::LiveStats* stats_ = nullptr; // --stats or --http
    plant::HttpServer* http_ = nullptr;
    sinks::LiveTick last_;
};

} // namespace tavimo::cli
