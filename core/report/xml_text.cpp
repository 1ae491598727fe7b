/*
 * Turns any bytes into text for an XML-syntax page. The bytes are first made readable, then each
 * of the five markup characters becomes its entity. Numbers go through the project's
 * fixed-decimals text.
 */
#include "report/xml_text.h"

#include "text/byte_escape.h"
#include "text/decimal_text.h"

namespace tavimo::report {

std::string xmlText(std::string_view bytes)
{
    const std::string readable = text::readableText(bytes);
    std::string out;
    out.reserve(readable.size());
    for (const char c : readable) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string number(double value, int decimals)
{
    return text::fixedText(value, decimals);
}

} // namespace tavimo::report
