/*
 * Assembles the whole SPC report as one string in page order: the start with the title, the user's
 * header table, the source files and their span, the limits file when the limits came from one, a
 * section per controller, the sign-off block and the end.
 */
#include "report/spc_report.h"

#include "report/controller_section.h"
#include "report/report_page.h"
#include "catalog/catalog.h"
#include "catalog/fill_in.h"

namespace tavimo::report {

namespace {

// Where the control limits came from, when a saved limits file: its name and
// the span of the recording they were frozen from.
std::string limitsSourceTable(const spc::LimitsSource& from, shell::Language language)
{
    const auto t = [&](shell::Msg id) { return shell::Catalog::instance().text(id, language); };
    std::string value = from.file;
    // The recording span is added in parentheses only when both its ends are known; otherwise the
    // row shows the file name alone.
    if (!from.first.empty() && !from.last.empty())
        value += " (" + shell::fillIn(t(shell::Msg::ReportLimitsRecorded), {from.first, from.last}) + ")";
    std::string out = "<table class=\"info\">\n";
    row(out, "limits_file", t(shell::Msg::ReportLimitsFile), value, false);
    return out + "</table>\n";
}

} // namespace

std::string spcReportHtml(const spc::SpcAnalysis& analysis, const ReportSettings& settings)
{
    // A title the user gave wins over the catalog's default, both in the document's title and in
    // its first heading.
    const std::string title = settings.header.title.value_or(
        shell::Catalog::instance().text(shell::Msg::ReportTitle, settings.language));
    std::string out = pageStart(title, settings.language, settings.version);
    out += headerTable(settings.header, settings.language);
    out += sourceTable(analysis.files, analysis.first, analysis.last, settings.language);
    if (analysis.limitsFrom) out += limitsSourceTable(*analysis.limitsFrom, settings.language);
    for (const spc::ControllerAnalysis& a : analysis.controllers) out += controllerSection(a, settings);
    out += signOffBlock(settings.header, settings.language);
    out += pageEnd(settings.language, settings.version);
    return out;
}

} // namespace tavimo::report
