// The gauge studies' results as the text a person reads or, with --json,
// one JSON object each: both from the same values (the keys are listed in
// docs/cli.md).
#pragma once

#include "cli/command_output.h"

#include "gauge/linearity_study.h"
#include "gauge/type1_study.h"

#include <optional>
#include <string>
#include <vector>

namespace tavimo::cli {

struct Type1Summary {
    std::vector<std::string> files;
    int id = 0;
    bool volt = false;
    double ref = 0, tol = 0;
    gauge::Type1Result result;
};

struct LinearitySummary {
    int id = 0;
    bool volt = false;
    std::optional<double> pv;
    std::vector<std::vector<std::string>> files; // per reference, as the result's references
    gauge::LinearityResult result;
};

CommandRecord type1Record(const Type1Summary& s);
CommandRecord linearityRecord(const LinearitySummary& s);

} // namespace tavimo::cli
