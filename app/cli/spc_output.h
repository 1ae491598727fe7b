// The SPC analysis per controller as the text a person reads (a block of
// lines each) or, with --json, one JSON object per controller: both from the
// same values. Used by `spc` on a recording; any front end of the command
// line with an spc::SpcAnalysis can show it the same way.
#pragma once

#include "cli/command_output.h"

#include "spc/spc_analysis.h"

namespace tavimo::cli {

// How the violations are listed: those the analysis kept (the first ones of
// a recording, the newest of a live run) in each controller's result, with
// the counts of all and whether more exist, or streamed before it
// (violationRecord), leaving only the counts.
enum class ViolationListing { First, Newest, Streamed };

void reportSpc(CommandOutput& out, const spc::SpcAnalysis& analysis, ViolationListing listing);

// One violation of controller `id` on its own: a text line, or a JSON object
// with the controller's "id".
CommandRecord violationRecord(int id, spc::ChartKind chart, const spc::Violation& v);

} // namespace tavimo::cli
