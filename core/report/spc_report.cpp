#include "report/spc_report.h"

#include "report/controller_section.h"
#include "report/report_page.h"
#include "catalog/catalog.h"

namespace tavimo::report {

std::string spcReportHtml(const spc::SpcAnalysis& analysis, const ReportSettings& settings)
{
    const std::string title = settings.header.title.value_or(
        shell::Catalog::instance().text(shell::Msg::ReportTitle, settings.language));
    std::string out = pageStart(title, settings.language, settings.version);
    out += headerTable(settings.header, settings.language);
    out += sourceTable(analysis.files, analysis.first, analysis.last, settings.language);
    for (const spc::ControllerAnalysis& a : analysis.controllers) out += controllerSection(a, settings);
    out += signOffBlock(settings.header, settings.language);
    out += pageEnd(settings.language, settings.version);
    return out;
}

} // namespace tavimo::report
