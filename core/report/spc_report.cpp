#include "report/spc_report.h"

#include "report/controller_section.h"
#include "report/report_style.h"
#include "report/xml_text.h"
#include "catalog/catalog.h"
#include "catalog/fill_in.h"
#include "recording/record_format.h"

namespace tavimo::report {

std::string spcReportHtml(const spc::SpcAnalysis& analysis, const ReportSettings& settings)
{
    const auto t = [&](shell::Msg id) { return shell::Catalog::instance().text(id, settings.language); };
    const bool japanese = settings.language == shell::Language::Japanese;
    std::string generator = "Tavimo";
    if (!settings.version.empty()) generator += " " + settings.version;

    std::string out;
    out += "<!DOCTYPE html>\n<html lang=\"";
    out += japanese ? "ja" : "en";
    out += "\">\n<head>\n<meta charset=\"utf-8\"/>\n";
    out += std::string(kReportMark).substr(0, kReportMark.size() - 6) + xmlText(generator) + "\"/>\n";
    out += "<title>" + xmlText(t(shell::Msg::ReportTitle)) + "</title>\n<style>";
    out += kReportStyle;
    out += "</style>\n</head>\n<body>\n<h1>" + xmlText(t(shell::Msg::ReportTitle)) + "</h1>\n";

    out += "<table class=\"info\">\n<tr><th>" + xmlText(t(shell::Msg::ReportFiles)) + "</th><td class=\"files\">";
    if (analysis.files.empty()) out += xmlText(t(shell::Msg::ReportLive));
    for (const std::string& f : analysis.files) out += "<div>" + xmlText(f) + "</div>";
    out += "</td></tr>\n<tr><th>" + xmlText(t(shell::Msg::ReportSpan)) + "</th><td>";
    if (analysis.first && analysis.last)
        out += xmlText(shell::fillIn(t(shell::Msg::ReportSpanText),
                                     {sinks::isoLocalTime(*analysis.first), sinks::isoLocalTime(*analysis.last)}));
    else
        out += xmlText(t(shell::Msg::ReportNoTime));
    out += "</td></tr>\n</table>\n";

    for (const spc::ControllerAnalysis& a : analysis.controllers) out += controllerSection(a, settings);
    out += "<footer>" + xmlText(shell::fillIn(t(shell::Msg::ReportGenerated), {generator})) + "</footer>\n";
    out += "</body>\n</html>\n";
    return out;
}

} // namespace tavimo::report
