// "Save report..." of the SPC screen: asks for an HTML file and writes the
// analysis shown as the same self-contained report `tavimo-cli spc --html`
// writes, in the window's language. A file that is not an earlier report is
// never replaced: the user is told why.
#pragma once

#include "spc/spc_analysis.h"

#include <QString>

#include <functional>

class QWidget;

namespace tavimo::ui {

// `chooseFile` asks for the path (empty: cancelled); `tell` shows the outcome.
void saveSpcReport(const spc::SpcAnalysis& analysis, const std::function<QString()>& chooseFile,
                   const std::function<void(const QString&)>& tell);

// The save dialog for a report.
QString chooseReportFile(QWidget* parent);

} // namespace tavimo::ui
