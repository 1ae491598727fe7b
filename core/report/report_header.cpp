/*
 * Checks the user's header fields and lays them out. characterCount counts UTF-8 characters
 * through characterAt, and headerLengthError applies each field's limit from kHeaderFields in that
 * table's order. headerTable and signOffBlock render their rows through report_page's row, with
 * labels from the catalog in the report's language.
 */
#include "report/report_header.h"

#include "report/report_page.h"
#include "report/xml_text.h"
#include "catalog/catalog.h"

namespace tavimo::report {

namespace {

std::string text(shell::Msg id, shell::Language language)
{
    return shell::Catalog::instance().text(id, language);
}

// The length of the well-formed UTF-8 character at `bytes[i]`, or 0.
std::size_t characterAt(std::string_view bytes, std::size_t i)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = b(i);
    if (lead < 0x80) return 1;
    std::size_t n = 0;
    // Per the UTF-8 standard the second byte's range is narrowed after E0 and F0 (no overlong
    // forms), ED (no surrogates) and F4 (nothing above U+10FFFF); all later continuation bytes
    // must lie in 80..BF.
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the bytes counts as malformed.
    if (i + n > bytes.size()) return 0;
    if (b(i + 1) < low || b(i + 1) > high) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

} // namespace

std::size_t characterCount(std::string_view bytes)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes.size(); ++count) {
        const std::size_t n = characterAt(bytes, i);
        // A malformed byte counts as one character and the scan resumes at the next byte: C3 A9
        // ("é") counts 1, while C3 followed by 'a' counts 2.
        i += n == 0 ? 1 : n;
    }
    return count;
}

std::optional<std::string> headerLengthError(const ReportHeader& header)
{
    for (const HeaderField& f : kHeaderFields) {
        // Reads the field this table entry points to; an absent field is never too long, and the
        // first field over its limit is the one reported.
        const auto& value = header.*f.field;
        if (!value) continue;
        const std::size_t n = characterCount(*value);
        if (n > f.maxLength)
            return std::string(f.key) + " is " + std::to_string(n) + " characters long; at most " +
                   std::to_string(f.maxLength);
    }
    return std::nullopt;
}

std::string headerTable(const ReportHeader& header, shell::Language language)
{
    const std::pair<const std::optional<std::string>*, shell::Msg> rows[] = {
        {&header.part, shell::Msg::ReportPart},
        {&header.characteristic, shell::Msg::ReportCharacteristic},
        {&header.gauge, shell::Msg::ReportGauge},
        {&header.operatorName, shell::Msg::ReportOperator},
        {&header.comment, shell::Msg::ReportComment},
    };
    std::string out;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // kHeaderFields[0] is the title, which this table leaves out, so row i takes its key from
        // entry i + 1; `rows` must stay in kHeaderFields' order after the title, or rows get the
        // wrong data-key.
        const auto& [value, label] = rows[i];
        if (*value) row(out, kHeaderFields[i + 1].key, text(label, language), **value, false);
    }
    if (out.empty()) return out;
    return "<table class=\"info header\">\n" + out + "</table>\n";
}

std::string signOffBlock(const ReportHeader& header, shell::Language language)
{
    std::string out = "<div class=\"signoff\">\n<h3>" + xmlText(text(shell::Msg::ReportSignOff, language)) +
                      "</h3>\n<table class=\"signoff\">\n";
    // Only prepared_by can be filled in; approved_by and signed_on are always empty cells, left
    // for a hand signature.
    row(out, "prepared_by", text(shell::Msg::ReportPreparedBy, language), header.operatorName.value_or(""), false);
    row(out, "approved_by", text(shell::Msg::ReportApprovedBy, language), "", false);
    row(out, "signed_on", text(shell::Msg::ReportSignDate, language), "", false);
    return out + "</table>\n</div>\n";
}

} // namespace tavimo::report
