// "Save report..." of the SPC screen: asks for the report's details (title,
// part, ...), then for an HTML file, and writes the analysis shown as the same self-contained report `tavimo-cli spc --html`
// writes, in the window's language. A file that is not an earlier report is
// never replaced: the user is told why.
#pragma once

#include "report/report_header.h"
#include "spc/spc_analysis.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tavimo::ui {

// `askHeader` asks for the details (nothing: cancelled, nothing written),
// `chooseFile` for the path (empty: cancelled); `tell` shows the outcome.
void saveSpcReport(const spc::SpcAnalysis& analysis,
                   const std::function<std::optional<report::ReportHeader>()>& askHeader,
                   const std::function<QString()>& chooseFile,
                   const std::function<void(const QString&)>& tell);

// The save dialog for a report.
QString chooseReportFile(QWidget* parent);

} // namespace tavimo::ui
