// Each command's result as a CommandRecord: its text line and its JSON keys
// built side by side from the same values, so that both outputs say the
// same. The keys are listed in docs/cli.md.
#pragma once

#include "cli/command_output.h"

#include "files/settings_check.h"
#include "link/command_registry.h"
#include "link/controller_scan.h"
#include "link/port_list.h"
#include "settings/head_codes.h"
#include "settings/operation_context.h"

#include <CLI/CLI.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavimo::cli {

class CliContext;

// Adds --json to a subcommand (sets the context's json option).
void addJsonFlag(CLI::App& command, CliContext& ctx);

// ports: "/dev/ttyS0" | {"port":"/dev/ttyS0"}
CommandRecord portRecord(const std::string& path);
// ports --labels: "PATH\tLABEL" | {"port":"...","label":"..."} (label "" when unknown)
CommandRecord labelledPortRecord(const link::PortEntry& entry);
// scan: "0 HT-01 100 2.01" | {"id":0,"head_type":"HT-01","controller_code":100,"version":"2.01"}
CommandRecord scanRecord(const link::ScannedController& c);
// get: "0.8 0.16 0.0008" | {"command":"WT","id":0,"values":[0.8,0.16,0.0008]}
CommandRecord valuesRecord(const std::string& mnemonic, int id, const std::vector<link::CommandValue>& values);
// receive, send, init, reboot: "ID0 received" ("skipped", "failed 11") |
// {"id":0,"outcome":"received"} ("skipped", or "failed" with "code").
// `withText` false: nothing in text (init and reboot say nothing there).
CommandRecord outcomeRecord(int id, int outcome, const char* done, bool withText = true);
// Each controller the batch tried, in ID order.
void reportOutcomes(CommandOutput& out, const settings::BatchResult& result, const char* done, bool withText = true);
// calc get: "0 A+B 1" | {"id":0,"mode":"A+B","partner":1}
CommandRecord calculationRecord(int id, const char* mode, int partner);
// buffer run: "1000 points at rate 3 (0.075 ms apart) saved to run.csv" |
// {"points":1000,"rate":3,"interval_ms":0.075,"file":"run.csv"}
CommandRecord bufferRunRecord(long long points, int rate, double intervalMs, const std::string& file);
// settings check: "SECTION KEY=VALUE: problem; allowed ..." |
// {"section":"...","key":"...","value":"...","problem":"...","allowed":"..."}
CommandRecord problemRecord(const files::ValueProblem& p);
// head-codes get: "mode set\nSUS CODE\nFe CODE\nAl CODE" |
// {"id":0,"mode":"set","sus":"...","fe":"...","al":"..."}
CommandRecord headCodesRecord(int id, const settings::HeadCodeFields& fields);

struct CaptureSummary {
    std::size_t blocks = 0;
    std::size_t records = 0;
    std::uint32_t elapsedMs = 0;
    bool limitReached = false; // stopped by itself at the 5-minute limit
    std::string file;          // the .TMD written
    std::string csv;           // the CSV written; empty: none
};
// capture: "12 blocks, 480 records, 1200 ms[ (stopped at the 5-minute limit)]" |
// {"blocks":12,"records":480,"elapsed_ms":1200,"limit_reached":false,"file":"...","csv":"..." or null}
CommandRecord captureRecord(const CaptureSummary& s);
// wave convert: "12 blocks, 480 records"
CommandRecord convertRecord(std::size_t blocks, std::size_t records);
// copy-memory: nothing in text | {"from_id":0,"from_memory":1,"to_id":2,"to_memory":3,"file":"..."}
CommandRecord copyRecord(int fromId, int fromMemory, int toId, int toMemory, const std::string& file);
// calibrate: nothing in text | {"id":0,"step":"start","memory":"all"} (memory only for start)
CommandRecord calibrationRecord(int id, const std::string& step, const std::string& memory);

} // namespace tavimo::cli
