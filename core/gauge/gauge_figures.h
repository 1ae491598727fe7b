// The figures of a gauge study as the text every front end shows (the
// command line's text, the window's result table): each with its quantity's
// decimals (text/quantity_text), "-" where the figure is not defined (no
// spread, no process variation). One place decides which quantity a figure
// is, so the same study reads the same wherever it is shown.
#pragma once

#include "gauge/linearity_study.h"
#include "gauge/type1_study.h"

#include <string>
#include <vector>

namespace tavimo::gauge {

// Set by whoever shows a figure that is not defined.
inline constexpr const char* kNoFigure = "-";

// A t-test's statistic and two-sided p.
struct TestFigures {
    std::string t, p;
};

struct Type1Figures {
    std::string ref, tol; // the settings
    std::string n, mean, sigma, bias;
    TestFigures test; // of the bias
    std::string cg, cgk;
};

Type1Figures type1Figures(const Type1Study& study);

struct ReferenceFigures {
    std::string ref, n, bias, sigma;
    TestFigures test;
};

struct CoefficientFigures {
    std::string value;
    TestFigures test;
};

struct LinearityFigures {
    std::vector<ReferenceFigures> references; // in the result's order
    std::string n;
    CoefficientFigures slope, intercept;
    std::string r2, s, pv, linearity, percentLinearity;
};

LinearityFigures linearityFigures(const LinearityStudy& study);

} // namespace tavimo::gauge
