// Analyses for the report tests, made by feeding known sequences to the SPC
// engine, and the report read back by report_check.py.
#pragma once

#include "report/spc_report.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace tavimo::report::testing {

spc::Time at(int second);

// One controller's analysis of the values, ticks one second apart from 0;
// a NaN in the values stands for a missed tick.
spc::ControllerAnalysis analyse(int id, const std::vector<double>& values, spc::SpcOptions options);

// The subgroups of one chart that break a rule and have a value to draw:
// each gets one mark, whatever number of rules it breaks.
std::size_t markedPoints(const spc::ControllerAnalysis& a, spc::ChartSide chart);

// Runs a command and returns what it printed.
std::string run(const std::string& command);

// Headless Chromium, offline (every request would go to a proxy that is not
// there), on the page with `what` (--screenshot=..., --dump-dom), its
// profile in `profile`; stderr dropped.
inline constexpr const char* kBrowser = "/usr/bin/chromium-headless-shell";
std::string browserCommand(const std::filesystem::path& profile, const std::string& what,
                           const std::filesystem::path& page);

// report_check.py on a file: "xml" or "png".
nlohmann::json check(const std::string& mode, const std::filesystem::path& file);

} // namespace tavimo::report::testing
