// Statistical process control of a recording read back: each controller's
// column fed to an SPC engine (a gap for no answer, an alarm, or a line
// between two records that was skipped), limits frozen at the end of a
// recording shorter than the baseline, in the shape every front end shows
// (spc::SpcAnalysis). Memory does not grow with the recording's length: per
// controller the first violations are kept and all of them counted, and a
// report's charts and histogram get a bounded selection of the points and
// the values as counts.
#pragma once

#include "spc/period_sampler.h"
#include "spc/spc_analysis.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavimo::sinks {

struct RecordSpcOptions {
    spc::SpcOptions spc;   // spec: the user's limits (a recording holds none), or none
    std::optional<int> id; // only this controller; none: every one recorded
    // One subgroup per period (spc::PeriodSampler): the first n records at
    // or after each period's start; none: every record.
    std::optional<spc::Period> every;
    // For a chart or a report: the points (spc::ChartSketch) and the values
    // as counts (spc::ValueTally) of the subgroups used, and violations to
    // mark on the charts, each bounded whatever the length.
    bool keepPoints = false;
    // The violations listed per controller: the first ones found.
    std::size_t keptViolations = 1000;
    // Given every violation as it is found (in order per controller), to
    // pass them all on without keeping them.
    std::function<void(int id, const spc::Violation&)> onViolation;
    // Limits kept from an earlier analysis, per controller ID, with the unit
    // they are in (true: V): its points judged against them instead of a
    // baseline frozen anew. Controllers without them freeze their own.
    std::array<std::optional<spc::FixedLimits>, 8> fixed{};
    std::array<bool, 8> fixedVolt{};
};

struct RecordSpcResult {
    bool ok = false;
    std::string error;         // !ok: why, naming the file
    bool limitsMismatch = false; // !ok: the fixed limits are in another unit than the recording
    spc::SpcAnalysis analysis; // ok: every controller, in ID order
    std::uint64_t rows = 0;    // records used
    std::uint64_t skippedLines = 0;
    std::uint64_t timeBackwards = 0; // records whose time goes back (used)
    std::vector<std::string> notes; // the first lines skipped or going back, with file and line
};

RecordSpcResult analyseRecording(const std::vector<std::filesystem::path>& files, const RecordSpcOptions& options);

} // namespace tavimo::sinks
