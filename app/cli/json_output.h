// --json: the machine-readable twin of the text each command prints, one
// JSON object per line, built from the same result structures. The keys are
// listed in the README.
#pragma once

#include "link/command_registry.h"
#include "link/controller_scan.h"

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace tavimo::cli {

class CliContext;

// Adds --json to a subcommand (sets the context's json option).
void addJsonFlag(CLI::App& command, CliContext& ctx);

// scan: {"id":0,"head_type":"HT-01","controller_code":100,"version":"2.01"}
std::string scanJson(const link::ScannedController& c, const std::string& headName);
// get / set: {"command":"WT","id":0,"values":[0.8,0.16,0.0008]}
std::string valuesJson(const std::string& mnemonic, int id, const std::vector<link::CommandValue>& values);
// receive / send: {"id":0,"outcome":"received"} ("skipped", or "failed" with "code")
std::string outcomeJson(int id, int outcome, const char* done);
// calc get: {"id":0,"mode":"A+B","partner":1}
std::string calculationJson(int id, const char* mode, int partner);
// buffer run: {"points":1000,"rate":3,"interval_ms":0.3,"file":"run.csv"}
std::string bufferRunJson(long long points, int rate, double intervalMs, const std::string& file);

} // namespace tavimo::cli
