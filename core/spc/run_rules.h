// The run rules that tell an out-of-control point on a control chart, judged
// point by point against frozen limits from a window of the newest 15 points:
// Western Electric rules 1-4 and Nelson's rules added as 5-8.
//   1 one point beyond 3 sigma            5 six points in a row steadily rising or falling
//   2 two of three beyond 2 sigma, a side 6 fourteen points in a row alternating up and down
//   3 four of five beyond 1 sigma, a side 7 fifteen points in a row within 1 sigma
//   4 eight points in a row on one side   8 eight points in a row, none within 1 sigma
// A rule fires at the point that completes its pattern, and again at every
// later point that still completes one; for rules 2 and 3 that point itself
// lies beyond the zone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo::spc {

constexpr int kRuleCount = 8;

// Bit r - 1 switches rule r on.
class RuleSet {
public:
    constexpr RuleSet() = default;
    static constexpr RuleSet none() { return RuleSet(); }
    static constexpr RuleSet westernElectric() { return RuleSet(0x0F); }
    static constexpr RuleSet all() { return RuleSet(0xFF); }
    constexpr RuleSet with(int rule, bool on = true) const
    {
        const auto bit = static_cast<std::uint8_t>(1u << (rule - 1));
        return RuleSet(static_cast<std::uint8_t>(on ? (bits_ | bit) : (bits_ & ~bit)));
    }
    constexpr bool has(int rule) const { return rule >= 1 && rule <= kRuleCount && (bits_ >> (rule - 1)) & 1u; }

private:
    constexpr explicit RuleSet(std::uint8_t bits) : bits_(bits) {}
    std::uint8_t bits_ = 0;
};

// The rule sets by the names the tools and the configuration use: "we"
// (Western Electric 1-4), "nelson" (1-8) and "none".
constexpr const char* kDefaultRuleSetName = "we";
std::vector<std::string> ruleSetNames();
std::optional<RuleSet> ruleSetNamed(std::string_view name);

// How far apart two plotted values must be to differ: a point within
// `centre` of the centre line is on it (no side, rules 4 and 2, 3, 8), and a
// step of at most `step` is no step (rules 5 and 6). Zero: exact comparison.
// Set from the data's resolution, so that a tie in the data stays a tie
// whatever the rounding of the computed centre and means.
struct Ties {
    double centre = 0, step = 0;
};

class RunRules {
public:
    // centre and sigma of the plotted statistic (sigma = (UCL - centre) / 3).
    RunRules(RuleSet rules, double centre, double sigma, Ties ties = {})
        : rules_(rules), centre_(centre), sigma_(sigma), ties_(ties)
    {
    }

    // The rules this point breaks, in rule order.
    std::vector<int> judge(double x);

private:
    // The i-th newest point's distance from the centre in sigma (0: this one).
    double z(std::size_t i) const { return window_[(head_ + kWindow - i) % kWindow]; }
    double value(std::size_t i) const { return values_[(head_ + kWindow - i) % kWindow]; }
    // The i-th newest point's side of the centre line (0: on it).
    int side(std::size_t i) const { return sides_[(head_ + kWindow - i) % kWindow]; }
    // The direction of the step from the (i+1)-th newest point to the i-th (0: none).
    int step(std::size_t i) const;
    bool breaks(int rule) const;

    static constexpr std::size_t kWindow = 15;
    RuleSet rules_;
    double centre_, sigma_;
    Ties ties_;
    std::array<double, kWindow> window_{};
    std::array<int, kWindow> sides_{};
    std::array<double, kWindow> values_{};
    std::size_t head_ = kWindow - 1;
    std::size_t count_ = 0;
};

} // namespace tavimo::spc
