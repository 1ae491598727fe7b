// The statistics of one controller as the texts of a table row, shared by
// the command-line table and the window's panel: "-" where a figure is not
// defined (no value yet, no spread, no limits).
#pragma once

#include "sinks/controller_stats.h"

#include <array>
#include <string>

namespace tavimo::sinks {

enum StatsColumn { kCount, kMean, kStddev, kMin, kMax, kCp, kCpk, kHi, kGo, kLo, kStatsColumns };

// "count", "mean", "stddev", "min", "max", "Cp", "Cpk", "HI", "GO", "LO".
const std::array<const char*, kStatsColumns>& statsColumnNames();

// Values with 4 decimals, Cp / Cpk with 3, counts as integers.
std::array<std::string, kStatsColumns> statsCells(const LiveStats& stats, int id);

} // namespace tavimo::sinks
