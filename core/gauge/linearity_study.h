// The gauge linearity and bias study: readings of several reference parts
// of known values, each reading's bias (reading - reference) regressed on
// its reference by least squares over every reading:
//   bias = intercept + slope * reference,
// with r2, and the t statistic of the slope and of the intercept (each
// against 0) with their two-sided p (N - 2 degrees of freedom, N readings
// in all). Per reference its mean bias with its own t-test (its readings'
// sample sigma, n - 1 degrees of freedom). With a process variation PV,
// linearity = |slope| PV and %linearity = 100 |slope|.
//
// Everything comes from each reference's count, mean bias and sum of
// squared deviations, so the readings need not be kept.
#pragma once

#include "spc/value_tally.h"
#include "spc/welford.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavimo::gauge {

// Each reference needs this many readings (for its own t-test).
inline constexpr std::size_t kLinearityMinReadings = 2;

// One reference part's readings as they come: the sums of their biases,
// and the biases as counts for a chart (bounded, spc::ValueTally).
struct ReferenceReadings {
    double ref = 0;
    spc::Welford bias;
    spc::ValueTally biases;

    void add(double reading)
    {
        bias.add(reading - ref);
        biases.add(reading - ref);
    }
};

struct ReferenceBias {
    double ref = 0;
    std::size_t n = 0;
    double bias = 0, sigma = 0;
    std::optional<double> t, p; // none without spread
};

struct Coefficient {
    double value = 0;
    std::optional<double> t, p; // none when the fit is exact
};

struct LinearityResult {
    std::vector<ReferenceBias> references; // in the order given
    std::size_t n = 0;                     // readings in all
    Coefficient slope, intercept;
    std::optional<double> r2;  // none when no bias varies
    double s = 0;              // residual standard deviation (N - 2)
    std::optional<double> linearity, percentLinearity; // with a PV
};

// At least two references of different values, each with at least two
// readings; `pv` positive when given.
LinearityResult linearityStudy(const std::vector<ReferenceReadings>& references, std::optional<double> pv);

// A study as the front ends show it (text, JSON, report).
struct LinearityStudy {
    struct Source {
        std::vector<std::string> files;
        std::vector<spc::ValueCount> biases; // for a chart: ReferenceReadings::biases' counts
    };
    std::optional<std::chrono::system_clock::time_point> first, last; // of all the records
    int id = 0;
    bool volt = false;
    std::optional<double> pv;
    std::vector<Source> sources; // per reference, in the order of the result's
    LinearityResult result;
};

} // namespace tavimo::gauge
