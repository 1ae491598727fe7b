// "Save report..." of the SPC screen and the gauge study: asks for the
// report's details (title, part, ...), then for an HTML file, and writes the
// analysis or study shown as the same self-contained report `tavimo-cli spc
// --html` (or `gauge ... --html`) writes, in the window's language. A file
// that is not an earlier report is never replaced, and one that cannot be
// written is left as it was: the user is told why.
#pragma once

#include "report/report_header.h"
#include "spc/spc_analysis.h"

#include "report/spc_report.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace tavimo::ui {

// `html` makes the document of the settings given (language, version, the
// details); `askHeader` asks for the details (nothing: cancelled, nothing written),
// `chooseFile` for the path (empty: cancelled); `tell` shows the outcome.
void saveReport(const std::function<std::string(const report::ReportSettings&)>& html,
                const std::function<std::optional<report::ReportHeader>()>& askHeader,
                const std::function<QString()>& chooseFile, const std::function<void(const QString&)>& tell);

// The SPC report of `analysis`.
void saveSpcReport(const spc::SpcAnalysis& analysis,
                   const std::function<std::optional<report::ReportHeader>()>& askHeader,
                   const std::function<QString()>& chooseFile,
                   const std::function<void(const QString&)>& tell);

// The save dialog for a report.
QString chooseReportFile(QWidget* parent);

} // namespace tavimo::ui
