// The SPC analysis per controller as the text a person reads (a block of
// lines each) or, with --json, one JSON object per controller: both from the
// same values. Used by `spc` on a recording; any front end of the command
// line with an spc::SpcAnalysis can show it the same way.
#pragma once

#include "cli/command_output.h"

#include "spc/spc_analysis.h"

namespace tavimo::cli {

void reportSpc(CommandOutput& out, const spc::SpcAnalysis& analysis);

} // namespace tavimo::cli
