// Text for an XML-syntax document (the HTML report and its SVG): any bytes
// made readable (text/byte_escape) and the five markup characters escaped,
// so the page parses whatever a file name or a catalog text holds.
#pragma once

#include <string>
#include <string_view>

namespace tavimo::report {

// Safe as element content and inside a quoted attribute.
std::string xmlText(std::string_view bytes);

// A number for the page: the project's fixed-decimals text ("nan", "inf" for
// values that are not numbers).
std::string number(double value, int decimals);

} // namespace tavimo::report
