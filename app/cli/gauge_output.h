// The gauge studies' results as the text a person reads or, with --json,
// one JSON object each: both from the same values (the keys are listed in
// docs/cli.md).
#pragma once

#include "cli/command_output.h"

#include "gauge/linearity_study.h"
#include "gauge/type1_study.h"

namespace tavimo::cli {

CommandRecord type1Record(const gauge::Type1Study& s);
CommandRecord linearityRecord(const gauge::LinearityStudy& s);

} // namespace tavimo::cli
