/*
 * Writes an SPC report to an HTML file through callbacks the caller supplies, so the dialogs and
 * messages can be replaced. saveReport asks for the header first, then the path, and only then
 * builds the HTML from the settings and hands it to report::writeSpcReport. saveSpcReport binds
 * the HTML builder to one analysis, and chooseReportFile is a save dialog that can serve as the
 * path callback.
 */
#include "ui/measure/spc_report_saver.h"

#include "report/report_file.h"
#include "report/spc_report.h"
#include "catalog/catalog.h"
#include "ui/qt_text.h"

#include <QFileDialog>

#ifndef TAVIMO_VERSION_TEXT
#define TAVIMO_VERSION_TEXT "unknown"
#endif

namespace tavimo::ui {

void saveReport(const std::function<std::string(const report::ReportSettings&)>& html,
                const std::function<std::optional<report::ReportHeader>()>& askHeader,
                const std::function<QString()>& chooseFile, const std::function<void(const QString&)>& tell)
{
    const auto header = askHeader();
    if (!header) return;
    QString path = chooseFile();
    if (path.isEmpty()) return;
    // A name without .html or .htm gets .html appended: "run3" becomes "run3.html", while
    // "run3.HTM" is kept as typed.
    if (!path.endsWith(".html", Qt::CaseInsensitive) && !path.endsWith(".htm", Qt::CaseInsensitive)) path += ".html";
    report::ReportSettings settings;
    settings.language = shell::Catalog::instance().language();
    settings.version = TAVIMO_VERSION_TEXT;
    settings.header = *header;
    std::string error;
    if (!report::writeSpcReport(path.toStdString(), html(settings), error)) {
        tell(qs(error));
        return;
    }
    tell(msgText(shell::Msg::SpcReportWritten).arg(path));
}

void saveSpcReport(const spc::SpcAnalysis& analysis,
                   const std::function<std::optional<report::ReportHeader>()>& askHeader,
                   const std::function<QString()>& chooseFile, const std::function<void(const QString&)>& tell)
{
    // The lambda holds `analysis` by reference, which works because saveReport calls it before
    // returning.
    saveReport([&analysis](const report::ReportSettings& s) { return report::spcReportHtml(analysis, s); }, askHeader,
               chooseFile, tell);
}

QString chooseReportFile(QWidget* parent)
{
    return QFileDialog::getSaveFileName(parent, msgText(shell::Msg::SpcSaveReport), QString(),
                                        msgText(shell::Msg::SpcReportFilter));
}

} // namespace tavimo::ui
