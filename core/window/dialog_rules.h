// Small rules of the main window's dialogs and file commands.
#pragma once

#include "files/csv_choice.h"
#include "files/file_error.h"
#include "catalog/msg.h"

#include <optional>

namespace tavimo::window {

// A click in the CSV settings dialog (files/csv_choice.h for the pair and
// how a stored one is read). The comma never stands for both: the last
// choice wins and the other one moves (decimal to the period, separator to
// the semicolon).
using files::CsvChoice;
CsvChoice chooseSeparator(CsvChoice current, int separator);
CsvChoice chooseDecimal(CsvChoice current, int decimal);

// The message of a settings-file or text-export failure; nothing for None.
// Every failure is reported and the program goes on: a file that cannot be
// read, created or written loses nothing in memory.
std::optional<shell::Msg> fileErrorMessage(files::FileError error);

} // namespace tavimo::window
