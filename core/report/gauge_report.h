// The gauge studies' reports, each one self-contained HTML file in the SPC
// report's form (XML syntax, inline CSS and SVG, no script, nothing fetched,
// A4): the type 1 study with its run chart of the readings against the
// reference and reference +/- 0.1 T, and the linearity and bias study with
// its chart of the biases against the references and the fitted line.
#pragma once

#include "gauge/linearity_study.h"
#include "gauge/type1_study.h"
#include "report/spc_report.h"

#include <string>

namespace tavimo::report {

std::string type1ReportHtml(const gauge::Type1Study& study, const ReportSettings& settings);
std::string linearityReportHtml(const gauge::LinearityStudy& study, const ReportSettings& settings);

} // namespace tavimo::report
