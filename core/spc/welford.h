// Count, mean and sum of squared deviations of values added one at a time
// (Welford's method, stable with a large offset).
#pragma once

#include <cmath>
#include <cstddef>

namespace tavimo::spc {

struct Welford {
    std::size_t count = 0;
    double mean = 0;
    double m2 = 0;

    void add(double x)
    {
        ++count;
        const double delta = x - mean;
        mean += delta / static_cast<double>(count);
        m2 += delta * (x - mean);
    }
    // Sample standard deviation (n - 1); 0 below two values.
    double stdDev() const { return count < 2 ? 0 : std::sqrt(m2 / static_cast<double>(count - 1)); }
};

} // namespace tavimo::spc
