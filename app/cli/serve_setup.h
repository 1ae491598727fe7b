// What `serve` runs: its configuration file (the window's format, read
// strictly) with the command line over it. A line option given (--port,
// --speed, --parity, --stop, --timeout-index, --bcc) replaces the file's;
// an output option given replaces that output's part of the file: --out
// (with --encoding, --rotate and the CSV options) the recording,
// --publish the publishing, --stats the statistics, --subgroup (with its
// options) the process control, --modbus the Modbus server, --http (with
// --http-host) the web server.
#pragma once

#include "cli/cli_context.h"
#include "cli/watch_sinks.h"

#include "service/serve_config.h"

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace tavimo::cli {

struct ServeArgs {
    std::string config; // empty: the command line alone
    bool check = false;
    SinkArgs sinks;
    const CLI::App* root = nullptr;    // for which line options were given
    const CLI::App* command = nullptr; // for which output options were given
};

struct ServeSetup {
    service::ServiceLine line;
    live::OutputPlan plan;
    // "FILE:LINE: [SECTION] KEY: why", one per value that does not read;
    // empty: the setup is good.
    std::vector<std::string> problems;
};

ServeSetup serveSetup(const ServeArgs& args, const CliOptions& options);
// The line's settings as the rest of the tool takes them.
void useLine(const service::ServiceLine& line, CliOptions& options);

} // namespace tavimo::cli
