// The gauge studies' reports, each one self-contained HTML file in the SPC
// report's form (XML syntax, inline CSS and SVG, no script, nothing fetched,
// A4): the type 1 study with its run chart of the readings against the
// reference and reference +/- 0.1 T, and the linearity and bias study with
// its chart of the biases against the references and the fitted line.
#pragma once

#include "gauge/linearity_study.h"
#include "gauge/type1_study.h"
#include "report/spc_report.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tavimo::report {

struct Type1Report {
    std::vector<std::string> files;
    std::optional<std::chrono::system_clock::time_point> first, last;
    int id = 0;
    bool volt = false;
    double ref = 0, tol = 0;
    gauge::Type1Result result;
    std::vector<spc::ChartPoint> readings; // in order, index from 0 (spc::ChartSketch)
};

struct LinearityReport {
    struct Reference {
        double ref = 0;
        std::vector<std::string> files;
        std::vector<spc::ValueCount> biases;
    };
    std::optional<std::chrono::system_clock::time_point> first, last; // of all the recordings
    int id = 0;
    bool volt = false;
    std::optional<double> pv;
    std::vector<Reference> references; // in the order of the result's
    gauge::LinearityResult result;
};

std::string type1ReportHtml(const Type1Report& report, const ReportSettings& settings);
std::string linearityReportHtml(const LinearityReport& report, const ReportSettings& settings);

} // namespace tavimo::report
