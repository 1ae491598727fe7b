// The statistics of one controller as the texts of a table row, shared by
// the command-line table and the window's panel: "-" where a figure is not
// defined (no value yet, no spread, no limits).
#pragma once

#include "stats/controller_stats.h"

#include <array>
#include <string>

namespace tavimo::sinks {

// Cp / Cpk use the within sigma (moving range), Pp / Ppk the overall one (stddev).
enum StatsColumn { kCount, kMean, kStddev, kWithin, kMin, kMax, kCp, kCpk, kPp, kPpk, kHi, kGo, kLo, kStatsColumns };

// "count", "mean", "stddev", "s within", "min", "max", "Cp", "Cpk", "Pp",
// "Ppk", "HI", "GO", "LO".
const std::array<const char*, kStatsColumns>& statsColumnNames();

// Each figure with its quantity's decimals (text/quantity_text): values 4,
// mean and sigmas 6, indices 3; counts as integers.
std::array<std::string, kStatsColumns> statsCells(const LiveStats& stats, int id);

} // namespace tavimo::sinks
