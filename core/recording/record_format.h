// The text of a recording: the local ISO 8601 timestamp, the header line that
// names the columns with their units, and one data line per tick.
#pragma once

#include "catalog/language.h"
#include "tick/live_tick.h"
#include "waveform/csv_text.h"

#include <chrono>
#include <string>

namespace tavimo::sinks {

// Local time with milliseconds and the UTC offset: 2026-12-12T08:15:30.125+09:00.
std::string isoLocalTime(std::chrono::system_clock::time_point t);

// The value as the screens print it in a line: 4 decimals, the format's
// decimal character.
std::string recordValue(double value, const waveform::CsvFormat& format);

// The names of one controller's two columns in UTF-8: its value with the
// unit it displays, and its judgement.
struct RecordColumns {
    std::string value, judgement;
};
RecordColumns recordColumns(int id, bool volt, shell::Language language);

// The name of the time column in UTF-8.
const char* recordTimeColumn(shell::Language language);

// The column names in UTF-8, ended by CR LF: the time, then per connected
// controller its value with the unit it displays and its judgement.
std::string recordHeader(const LiveTick& tick, shell::Language language, const waveform::CsvFormat& format);

// One line ended by CR LF: the time, then per connected controller its value
// and judgement; an empty value and "-" for one that did not answer.
std::string recordLine(const LiveTick& tick, const waveform::CsvFormat& format);

} // namespace tavimo::sinks
