// A line service's configuration: the line's port and settings and the
// outputs to run, from a file in the window's own format ([RS232C],
// [ENVIRONMENT], [LIVE_DATA], [SERVERS], [SPC]), so that a line set up and
// tried in the window runs as a service with its file. Read strictly: every
// value there must read, and each one that does not is named with its line;
// keys the service does not use (window positions, the settings model) are
// ignored as the window ignores unknown ones.
#pragma once

#include "files/config_reader.h"
#include "live/output_plan.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tavimo::service {

// The line as the command line takes it (the window keeps list indexes).
struct ServiceLine {
    std::string port;          // PORT_NAME; empty: none given
    std::string speed = "19200";
    std::string parity = "O";
    std::string stop = "1";
    int timeoutIndex = 2;      // the answer timeout's row
    int bcc = 0;               // the check-code mode
    bool operator==(const ServiceLine&) const = default;
};

struct ServeConfig {
    ServiceLine line;
    live::OutputPlan plan;
    std::vector<files::ConfigProblem> problems; // empty: the file is good
};

ServeConfig readServeConfig(const files::IniDocument& doc);
// The file read whole (bounded as every configuration file is); one that
// cannot be read is a problem of its own (line 0).
ServeConfig loadServeConfig(const std::filesystem::path& path);

// What the service runs, one line each: the line, then every output the
// plan wants in the registry's order. Equal texts mean the same thing runs.
std::vector<std::string> describeServe(const ServiceLine& line, const live::OutputPlan& plan);
std::string describeLine(const ServiceLine& line);

} // namespace tavimo::service
