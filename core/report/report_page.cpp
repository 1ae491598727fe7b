/*
 * Builds the pieces of HTML that every report shares, as strings. pageStart opens the document and
 * writes the generator mark that report_file looks for; sourceTable and row add tables; pageEnd
 * closes the document. Every text passes through xmlText, and each label comes from the catalog.
 */
#include "report/report_page.h"

#include "report/report_style.h"
#include "report/spc_report.h"
#include "report/xml_text.h"
#include "catalog/catalog.h"
#include "catalog/fill_in.h"
#include "recording/record_format.h"

namespace tavimo::report {

namespace {

// Without a version the name stands alone; otherwise it is the name, a space and the version.
std::string generator(std::string_view version)
{
    std::string out = "Tavimo";
    if (!version.empty()) out += " " + std::string(version);
    return out;
}

std::string text(shell::Msg id, shell::Language language)
{
    return shell::Catalog::instance().text(id, language);
}

} // namespace

std::string pageStart(std::string_view title, shell::Language language, std::string_view version)
{
    std::string out;
    out += "<!DOCTYPE html>\n<html lang=\"";
    out += language == shell::Language::Japanese ? "ja" : "en";
    out += "\">\n<head>\n<meta charset=\"utf-8\"/>\n";
    // Cutting the six characters "Tavimo" off kReportMark and appending the escaped generator text
    // rebuilds the mark with the version after it. It comes before the title and the style sheet
    // so that it lies within the first kMarkWithin bytes that a later write checks.
    out += std::string(kReportMark).substr(0, kReportMark.size() - 6) + xmlText(generator(version)) + "\"/>\n";
    out += "<title>" + xmlText(title) + "</title>\n<style>";
    out += kReportStyle;
    out += "</style>\n</head>\n<body>\n<h1>" + xmlText(title) + "</h1>\n";
    return out;
}

std::string pageEnd(shell::Language language, std::string_view version)
{
    return "<footer>" + xmlText(shell::fillIn(text(shell::Msg::ReportGenerated, language), {generator(version)})) +
           "</footer>\n</body>\n</html>\n";
}

std::string sourceTable(const std::vector<std::string>& files,
                        const std::optional<std::chrono::system_clock::time_point>& first,
                        const std::optional<std::chrono::system_clock::time_point>& last, shell::Language language)
{
    const auto t = [&](shell::Msg id) { return text(id, language); };
    std::string out = "<table class=\"info\">\n<tr><th>" + xmlText(t(shell::Msg::ReportFiles)) + "</th><td class=\"files\">";
    // No files means a live measurement, and the live text stands in place of the file list.
    if (files.empty()) out += xmlText(t(shell::Msg::ReportLive));
    for (const std::string& f : files) out += "<div>" + xmlText(f) + "</div>";
    out += "</td></tr>\n<tr><th>" + xmlText(t(shell::Msg::ReportSpan)) + "</th><td>";
    // The span is shown only when both ends are known, each formatted by sinks::isoLocalTime.
    if (first && last)
        out += xmlText(shell::fillIn(t(shell::Msg::ReportSpanText), {sinks::isoLocalTime(*first), sinks::isoLocalTime(*last)}));
    else
        out += xmlText(t(shell::Msg::ReportNoTime));
    out += "</td></tr>\n</table>\n";
    return out;
}

void row(std::string& out, std::string_view key, std::string_view label, std::string_view value, bool numeric)
{
    out += "<tr";
    // data-key names the row by its fixed key, which stays the same whatever the language of the
    // label.
    if (!key.empty()) out += " data-key=\"" + std::string(key) + "\"";
    out += "><th>" + xmlText(label) + "</th><td" + (numeric ? std::string(" class=\"num\"") : std::string()) + ">" +
           xmlText(value) + "</td></tr>\n";
}

} // namespace tavimo::report
