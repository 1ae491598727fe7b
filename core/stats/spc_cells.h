// The capability table of one controller's SPC analysis as texts, shared by
// the window's SPC screen and anyone else who shows it as a table: "-" where
// a figure is not defined (no values yet, no spread, no limits, no target).
#pragma once

#include "spc/spc_analysis.h"

#include <array>
#include <string>

namespace tavimo::sinks {

enum SpcRow {
    kSpcCount, kSpcMean, kSpcSigmaWithin, kSpcSigmaOverall, kSpcCp, kSpcCpk, kSpcPp, kSpcPpk, kSpcCpm,
    kSpcSubgroups, kSpcSkipped, kSpcRows
};

// Each figure with its quantity's decimals (text/quantity_text), counts as
// integers.
std::array<std::string, kSpcRows> spcCapabilityCells(const spc::ControllerAnalysis& a);

} // namespace tavimo::sinks
