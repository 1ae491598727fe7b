// One controller's part of the SPC report: heading, settings, control
// limits, capability, the control chart pair, the histogram and the list of
// violations, as an HTML <section>.
#pragma once

#include "report/spc_report.h"

#include <string>

namespace tavimo::report {

std::string controllerSection(const spc::ControllerAnalysis& a, const ReportSettings& settings);

// "1-4", "1, 3, 5-8"; empty when no rule is on.
std::string ruleList(const spc::RuleSet& rules);

} // namespace tavimo::report
