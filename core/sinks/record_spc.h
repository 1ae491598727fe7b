// Statistical process control of a recording read back: each controller's
// column fed to an SPC engine (a gap for no answer or an alarm), limits
// frozen at the end of a recording shorter than the baseline, in the shape
// every front end shows (spc::SpcAnalysis).
#pragma once

#include "spc/spc_analysis.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavimo::sinks {

struct RecordSpcOptions {
    spc::SpcOptions spc;   // spec: the user's limits (a recording holds none), or none
    std::optional<int> id; // only this controller; none: every one recorded
    // Keep every plotted point and every value of the subgroups used (a
    // chart, a report); without it memory stays the same whatever the length.
    bool keepPoints = false;
};

struct RecordSpcResult {
    bool ok = false;
    std::string error;         // !ok: why, naming the file
    spc::SpcAnalysis analysis; // ok: every controller, in ID order
    std::uint64_t rows = 0;    // records used
    std::uint64_t skippedLines = 0;
    std::vector<std::string> notes; // the first lines skipped, with file and line
};

RecordSpcResult analyseRecording(const std::vector<std::filesystem::path>& files, const RecordSpcOptions& options);

} // namespace tavimo::sinks
