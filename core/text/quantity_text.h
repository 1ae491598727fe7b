// The decimals of every quantity the program shows, and its text. Every
// front end (command-line text and JSON, the SPC report, the window's tables,
// the servers' JSON and metrics, the recording) writes a number through
// quantityText, so one value reads the same wherever it appears: rounded from
// its shortest decimal text, half away from zero (2.00005 -> "2.0001"), no
// sign on a text that rounds to zero, "nan", "inf" and "-inf" for values that
// are not numbers (JSON writes null for them).
#pragma once

#include <string>

namespace tavimo::text {

enum class Quantity {
    Value,     // a measured value, a minimum or maximum: the controllers' 4
    Limit,     // judgement and specification limits, settings: 4
    Mean,      // a mean, and the centre and limits of a control chart: 6
    Sigma,     // a standard deviation or a range: 6
    Plotted,   // a control chart's plotted point (mean, range or sigma): 6
    Index,       // Cp, Cpk, Pp, Ppk, Cpm, their bounds, Cg, Cgk, the Anderson-Darling A2: 3
    Statistic,   // a test statistic (t), r2, a percentage of a gauge study: 3
    Ppm,         // parts per million out of specification: 1
    Probability, // a test's p-value: 4
    Seconds,   // elapsed time in seconds: 1
    Age,       // how old a reading is, in seconds: 3 (its milliseconds)
    Rate,      // transactions per second: 1
};

// The decimals a quantity is shown with (the one table of them).
int decimalsOf(Quantity q);

// The value with its quantity's decimals.
std::string quantityText(double value, Quantity q);

} // namespace tavimo::text
