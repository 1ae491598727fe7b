// The type 1 gauge study: repeated readings of one reference part of known
// value `ref`, judged against a tolerance T. From the readings' count, mean
// and sample standard deviation s (n - 1):
//   bias = mean - ref, t = bias / (s / sqrt(n)) with its two-sided p
//   (Student t, n - 1 degrees of freedom),
//   Cg = 0.2 T / (6 s), Cgk = (0.1 T - |bias|) / (3 s),
// capable when both Cg and Cgk are at least 1.33.
#pragma once

#include "spc/chart_sketch.h"
#include "spc/welford.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavimo::gauge {

inline constexpr std::size_t kType1MinReadings = 20;
inline constexpr double kCapableIndex = 1.33;

struct Type1Result {
    std::size_t n = 0;
    double mean = 0, sigma = 0, bias = 0;
    // None while s is 0 (every reading the same: the resolution is too
    // coarse to judge) or n < 2.
    std::optional<double> t, p, cg, cgk;
    std::optional<bool> capable;
};

// The readings as they come: their sums, and for a run chart the readings
// in order (index from 0), bounded however many (spc::ChartSketch keeps the
// lowest and highest per bucket once there are more than it holds).
struct Type1Readings {
    spc::Welford sums;
    spc::ChartSketch chart;

    void add(double value, std::chrono::system_clock::time_point time)
    {
        chart.add(spc::ChartPoint{sums.count, time, value, std::nullopt, time});
        sums.add(value);
    }
};

// The study of readings summed up in `readings` (ref and tol finite, tol > 0).
Type1Result type1Study(const spc::Welford& readings, double ref, double tol);

// A study as the front ends show it (text, JSON, report): where its
// readings came from, what was asked and what came out.
struct Type1Study {
    std::vector<std::string> files;
    std::optional<std::chrono::system_clock::time_point> first, last; // of the records
    int id = 0;
    bool volt = false; // the readings' unit is V, else mm
    double ref = 0, tol = 0;
    Type1Result result;
    std::vector<spc::ChartPoint> readings; // for a run chart: Type1Readings::chart's points
};

} // namespace tavimo::gauge
