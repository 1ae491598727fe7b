/*
 * Keeps the CSV separator and decimal choices apart, and maps file failures to the messages the
 * window shows.
 */
#include "window/dialog_rules.h"

namespace tavimo::window {

using files::kCommaDecimal;
using files::kCommaSeparator;
using files::kPeriodDecimal;
using files::kSemicolonSeparator;

CsvChoice chooseSeparator(CsvChoice c, int separator)
{
    c.separator = separator;
    // With a comma decimal, choosing the comma separator moves the decimal to the period.
    if (separator == kCommaSeparator && c.decimal == kCommaDecimal) c.decimal = kPeriodDecimal;
    return c;
}

CsvChoice chooseDecimal(CsvChoice c, int decimal)
{
    c.decimal = decimal;
    // With a comma separator, choosing the comma decimal moves the separator to the semicolon.
    if (decimal == kCommaDecimal && c.separator == kCommaSeparator) c.separator = kSemicolonSeparator;
    return c;
}

std::optional<shell::Msg> fileErrorMessage(files::FileError error)
{
    switch (error) {
    case files::FileError::None: return std::nullopt;
    case files::FileError::CannotOpen: return shell::Msg::FileOpenFailed;
    case files::FileError::CannotRead: return shell::Msg::FileReadFailed;
    case files::FileError::CannotCreate: return shell::Msg::FileCreateFailed;
    case files::FileError::CannotWrite: return shell::Msg::FileWriteFailed;
    case files::FileError::CannotBackup: return shell::Msg::BackupFailed;
    }
    // Here an out-of-range value is reported as a write failure.
    return shell::Msg::FileWriteFailed;
}

} // namespace tavimo::window
