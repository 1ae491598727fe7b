// One controller's part of the SPC report: heading, settings, control
// limits, capability, the control chart pair, the histogram and the list of
// violations, as an HTML <section>.
#pragma once

#include "report/spc_report.h"
#include "report/svg_plot.h"
#include "catalog/language.h"

#include <string>
#include <vector>

namespace tavimo::report {

std::string controllerSection(const spc::ControllerAnalysis& a, const ReportSettings& settings);

// A number in a chart label: a mean's decimals while that stays short, else
// the shortest text ("1e+308").
std::string labelNumber(double v);
// The chart lines as they are labelled: "UCL 0.123456", "CL ...", "LCL ...";
// "LSL ...", "USL ..." and the target in `language` (none without limits).
std::vector<Level> limitLevels(const spc::ChartLine& line);
std::vector<Level> specLevels(const spc::ControllerAnalysis& a, shell::Language language);

// "1-4", "1, 3, 5-8"; empty when no rule is on.
std::string ruleList(const spc::RuleSet& rules);

} // namespace tavimo::report
