// The SPC report: one self-contained HTML file in XML syntax (every tag
// closed, attributes quoted, text escaped) with inline CSS and inline SVG,
// no script and no reference outside itself. Per controller: the settings,
// the control limits and capability tables, the control chart pair with its
// limits, the specification limits and the violations marked, the histogram
// with the fitted normal curve, and the list of violations. The user's
// header fields (part, gauge, ...) above, a sign-off block at the end.
// Prints on A4.
#pragma once

#include "catalog/language.h"
#include "report/report_header.h"
#include "spc/spc_analysis.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tavimo::report {

struct ReportSettings {
    shell::Language language = shell::Language::English;
    std::string version;                 // of the program, after "Tavimo" in the generator mark
    std::size_t listedViolations = 500;  // per controller; every violation is marked on its chart
    ReportHeader header{};               // the title (else the catalog's) and the fields above the files
};

// The mark near the start of every report this program writes: a file that
// carries it may be replaced by a new report.
inline constexpr std::string_view kReportMark = "<meta name=\"generator\" content=\"Tavimo";

std::string spcReportHtml(const spc::SpcAnalysis& analysis, const ReportSettings& settings);

} // namespace tavimo::report
