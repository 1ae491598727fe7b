// The control-chart constants for subgroups of n = 2..25, computed from their
// definitions for normally distributed values: d2 (mean range / sigma), d3
// (standard deviation of the range / sigma), c4 (mean sample standard
// deviation / sigma) and the chart factors built from them.
#pragma once

namespace tavimo::spc {

struct ControlConstants {
    int n = 0;
    double d2 = 0, d3 = 0, c4 = 0;
    double A2 = 0; // X-bar limits from R-bar: 3 / (d2 sqrt n)
    double A3 = 0; // X-bar limits from s-bar: 3 / (c4 sqrt n)
    double D3 = 0, D4 = 0; // R chart limits: max(0, 1 -/+ 3 d3 / d2)
    double B3 = 0, B4 = 0; // S chart limits: max(0, 1 -/+ 3 sqrt(1 - c4^2) / c4)
};

constexpr int kMinSubgroup = 2;
constexpr int kMaxSubgroup = 25;

// n outside 2..25 is clamped into it.
const ControlConstants& controlConstants(int n);

} // namespace tavimo::spc
