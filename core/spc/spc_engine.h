// Statistical process control of one controller's stream of values, fed one
// tick at a time in O(1): subgroups, a control chart pair whose limits are
// frozen from the first K subgroups (the baseline), the run rules on the
// location chart and rule 1 on the dispersion chart, and the capability
// against specification limits. The baseline's own points are judged when
// its limits freeze; every later point as it comes.
#pragma once

#include "spc/capability.h"
#include "spc/control_limits.h"
#include "spc/run_rules.h"
#include "spc/subgroups.h"
#include "spc/welford.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavimo::spc {

struct SpecLimits {
    double lower = 0, upper = 0;
    std::optional<double> target;
};

struct SpcOptions {
    int subgroupSize = 1;                 // 1..25
    std::optional<ChartKind> chart;       // none: defaultChart(subgroupSize)
    std::size_t baseline = 25;            // subgroups (at least 2)
    RuleSet rules = RuleSet::all();
    std::optional<SpecLimits> spec;
    // Keep every plotted point for takePoints() (a chart or a report);
    // without it the engine holds O(1) memory.
    bool keepPoints = false;
    // The data's smallest step (a recording's four decimals: 0.0001), or 0.
    // With it a point whose exact value lies on the centre line, or equals
    // the point before, is judged so although the computed centre or mean
    // is a rounding away (see Ties).
    double resolution = 0;
};

enum class ChartSide { Location, Dispersion };

struct Violation {
    int rule = 0;
    ChartSide chart = ChartSide::Location;
    std::size_t index = 0; // of the subgroup, from 0, counting only those used
    Time time;
    double value = 0;      // the plotted statistic
};

// One plotted point of the chart pair: the subgroup's mean (n = 1: the
// value) and its dispersion statistic (MR, R or S; none for the first value
// of an I-MR chain).
// How many violations were found, per rule and chart.
struct ViolationCounts {
    std::array<std::uint64_t, kRuleCount> location{}, dispersion{};
    std::uint64_t total = 0;

    void add(const Violation& v)
    {
        if (v.rule < 1 || v.rule > kRuleCount) return;
        auto& side = v.chart == ChartSide::Location ? location : dispersion;
        ++side[static_cast<std::size_t>(v.rule - 1)];
        ++total;
    }
};

struct ChartPoint {
    std::size_t index = 0; // of the subgroup, from 0, counting only those used
    Time time;
    double location = 0;
    std::optional<double> dispersion;
};

struct CapabilityReport {
    std::size_t values = 0;    // behind the overall sigma
    std::size_t subgroups = 0; // behind the within sigma (n = 1: moving ranges)
    double mean = 0;
    std::optional<double> sigmaWithin, sigmaOverall;
    std::optional<IndexPair> within;  // Cp, Cpk
    std::optional<IndexPair> overall; // Pp, Ppk
    std::optional<double> cpm;
};

class SpcEngine {
public:
    explicit SpcEngine(SpcOptions options);

    // A fresh reading.
    void add(double x, Time t);
    // A tick without one (no answer, alarm).
    void gap();

    const SpcOptions& options() const { return options_; }
    // The specification limits for the capability from now on (none: no
    // indices); the charts do not depend on them.
    void setSpec(std::optional<SpecLimits> spec) { options_.spec = spec; }
    ChartKind chart() const { return kind_; }
    // Once the baseline is complete.
    const std::optional<ChartLimits>& limits() const { return limits_; }
    // Freezes the limits from the subgroups so far when the baseline is not
    // yet complete (a stream that ended early), judging them as the baseline
    // would be judged; needs at least 2 subgroups and one dispersion value.
    // Whether the limits are frozen afterwards.
    bool freezeNow();
    std::size_t subgroups() const { return count_; }
    // The subgroups the limits were frozen from (the baseline asked for, or
    // fewer when freezeNow froze them); 0 before.
    std::size_t baselineUsed() const { return baselineUsed_; }
    // Whether points are judged: the limits are frozen and have a width (a
    // baseline of equal values gives none and judges nothing).
    bool judging() const { return limits_ && limits_->sigmaWithin > 0; }
    // Every violation found so far, taken or not.
    const ViolationCounts& violationCounts() const { return counts_; }
    std::size_t skipped() const { return builder_.skipped(); }
    CapabilityReport capability() const;

    // The violations found since the last call.
    std::vector<Violation> takeViolations();
    // With keepPoints: the points of the subgroups completed since the last
    // call, in order (at once, also before the limits freeze).
    std::vector<ChartPoint> takePoints();

private:
    using Point = ChartPoint;
    void use(const Subgroup& g);
    void freeze();
    void judge(const Point& p);

    SpcOptions options_;
    ChartKind kind_;
    SubgroupBuilder builder_;
    std::size_t count_ = 0;
    // Running sums: the subgroup means and the dispersion statistic, for the
    // centre lines and the within sigma.
    double meanSum_ = 0, meanCarry_ = 0, spreadSum_ = 0; // meanCarry_: the sum's lost low part
    std::size_t baselineUsed_ = 0;
    ViolationCounts counts_;
    std::size_t spreads_ = 0;
    Welford values_; // every value of the subgroups used
    std::vector<Point> baseline_; // until the limits freeze
    std::optional<ChartLimits> limits_;
    std::optional<RunRules> rules_;
    std::vector<Violation> found_;
    std::vector<ChartPoint> points_; // keepPoints only
    // n >= 2: the values of the subgroup being filled, for the overall sigma
    // once it is complete.
    std::vector<double> pending_;
};

} // namespace tavimo::spc
