// What a report says about what was measured, given by the user: a title,
// the part, the characteristic, the gauge, the operator and a comment, each
// free text of bounded length; and the sign-off block at the report's end
// (prepared by, approved by, date), left empty to be signed on paper.
#pragma once

#include "catalog/language.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavimo::report {

inline constexpr std::size_t kHeaderFieldLength = 200;  // characters, each field but the comment
inline constexpr std::size_t kHeaderCommentLength = 2000;

struct ReportHeader {
    std::optional<std::string> title, part, characteristic, gauge, operatorName, comment;

    bool operator==(const ReportHeader&) const = default;
};

// The fields in their order, with their JSON key (and CLI option name).
struct HeaderField {
    const char* key;
    std::optional<std::string> ReportHeader::*field;
    std::size_t maxLength;
};
inline constexpr HeaderField kHeaderFields[] = {
    {"title", &ReportHeader::title, kHeaderFieldLength},
    {"part", &ReportHeader::part, kHeaderFieldLength},
    {"characteristic", &ReportHeader::characteristic, kHeaderFieldLength},
    {"gauge", &ReportHeader::gauge, kHeaderFieldLength},
    {"operator", &ReportHeader::operatorName, kHeaderFieldLength},
    {"comment", &ReportHeader::comment, kHeaderCommentLength},
};

// Characters in `bytes`: each well-formed UTF-8 character counts one, and
// so does each byte that is not part of one.
std::size_t characterCount(std::string_view bytes);

// The first field longer than it may be ("part is 250 characters long; at
// most 200"), named by its key, or nothing.
std::optional<std::string> headerLengthError(const ReportHeader& header);

// The table of the fields given below the report's heading (the title is the
// heading itself); empty when none but the title is given.
std::string headerTable(const ReportHeader& header, shell::Language language);

// The sign-off block: prepared by (the operator when given), approved by and
// date, with room to sign.
std::string signOffBlock(const ReportHeader& header, shell::Language language);

} // namespace tavimo::report
