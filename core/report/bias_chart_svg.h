// The linearity study's chart as inline SVG: each reading's bias as a dot
// over its reference (each distinct bias once), each reference's mean bias
// as a square, the fitted regression line across the references, and the
// line of no bias.
#pragma once

#include "report/svg_plot.h"
#include "spc/value_tally.h"

#include <string>
#include <vector>

namespace tavimo::report {

struct BiasChart {
    std::string cls, title, xName, yName;
    struct Reference {
        double ref = 0, meanBias = 0;
        std::vector<spc::ValueCount> biases;
    };
    std::vector<Reference> references;
    double intercept = 0, slope = 0;
    Level zero; // the line of no bias, labelled
};

std::string biasChartSvg(const BiasChart& chart);

} // namespace tavimo::report
