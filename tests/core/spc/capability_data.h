// Two data sets whose capability figures were worked out once by hand from
// the formulas (outside this program), for the tests of the engine, the
// command line and the report.
#pragma once

#include <vector>

namespace tavimo::spc::testing {

// 30 values of about 0.300 with sigma 0.004, two above 0.31 (0.3103, 0.3125).
inline const std::vector<double> kNormalValues{
    0.2951, 0.3015, 0.3040, 0.2979, 0.2947, 0.2997, 0.3019, 0.3044, 0.2951, 0.2948, 0.3028, 0.3019, 0.3061, 0.3039, 0.2996,
    0.2989, 0.3103, 0.3125, 0.2969, 0.2954, 0.3004, 0.3006, 0.2986, 0.2998, 0.3011, 0.3028, 0.3044, 0.3008, 0.2928, 0.3028};

// 40 values skewed to the right: 0.25 plus an exponential of mean 0.004.
inline const std::vector<double> kSkewedValues{
    0.2539, 0.2554, 0.2563, 0.2614, 0.2554, 0.2602, 0.2501, 0.2525, 0.2615, 0.2542, 0.2592, 0.2505, 0.2525, 0.2511,
    0.2531, 0.2534, 0.2501, 0.2510, 0.2513, 0.2599, 0.2558, 0.2507, 0.2564, 0.2506, 0.2538, 0.2505, 0.2500, 0.2582,
    0.2509, 0.2510, 0.2662, 0.2582, 0.2514, 0.2630, 0.2531, 0.2545, 0.2509, 0.2613, 0.2547, 0.2636};

} // namespace tavimo::spc::testing
