// Statistical process control of one controller's stream of values, fed one
// tick at a time in O(1): subgroups, a control chart pair whose limits are
// frozen from the first K subgroups (the baseline), the run rules on the
// location chart and rule 1 on the dispersion chart, and the capability
// against specification limits. The baseline's own points are judged when
// its limits freeze; every later point as it comes.
#pragma once

#include "spc/capability.h"
#include "spc/control_limits.h"
#include "spc/normality.h"
#include "spc/run_rules.h"
#include "spc/subgroups.h"
#include "spc/value_tally.h"
#include "spc/welford.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavimo::spc {

// Either limit alone is a one-sided specification; a target only with both.
struct SpecLimits {
    std::optional<double> lower, upper;
    std::optional<double> target;
};

// Control limits kept from an earlier analysis (phase II): the chart, its
// lines and within sigma, and the subgroups they were frozen from.
struct FixedLimits {
    ChartLimits limits;
    std::size_t subgroups = 0;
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
    // Phase I iteration: the baseline's subgroups that break a rule left
    // out and the limits frozen again from the rest, until none does (at
    // most kExclusionRounds times).
    bool excludeViolations = false;
    // Judge every point against these limits from the start instead of
    // freezing a baseline (the chart kind and subgroup size are theirs).
    std::optional<FixedLimits> fixed;
};

constexpr int kExclusionRounds = 25;

enum class ChartSide { Location, Dispersion };

struct Violation {
    int rule = 0;
    ChartSide chart = ChartSide::Location;
    std::size_t index = 0; // of the subgroup, from 0, counting only those used
    Time time;
    double value = 0;      // the plotted statistic
    Time start;            // of the subgroup's first value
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
    Time time;             // of its last value
    double location = 0;
    std::optional<double> dispersion;
    Time start;            // of its first value (a chart's time axis)
};

struct CapabilityReport {
    std::size_t values = 0;    // behind the overall sigma
    std::size_t subgroups = 0; // behind the within sigma (n = 1: moving ranges)
    double mean = 0;
    std::optional<double> sigmaWithin, sigmaOverall;
    std::optional<IndexPair> within;  // Cp, Cpk
    std::optional<IndexPair> overall; // Pp, Ppk
    std::optional<double> cpm;
    std::optional<Interval> cpkInterval, ppkInterval; // 95 %, Bissell, from `values`
    // Parts per million beyond the limits: expected of a normal process with
    // the overall (and the within) sigma, and observed among the values.
    std::optional<double> ppmExpected, ppmExpectedWithin, ppmObserved;
    // Anderson-Darling against the normal with the mean and overall sigma.
    std::optional<double> ad, adP;
    // With limits and adP below kNormalityLevel: the indices that do not
    // assume normality.
    std::optional<PercentileCapability> percentile;
};

struct BaselineEnd {
    std::size_t index = 0;
    Time start;
};

// Below this p-value the values are taken as not normal.
constexpr double kNormalityLevel = 0.05;

class SpcEngine {
public:
    explicit SpcEngine(SpcOptions options);

    // A fresh reading.
    void add(double x, Time t);
    // A tick without one (no answer, alarm).
    void gap();
    // Drops a subgroup begun and not complete: a new sampling period begins.
    void restartSubgroup();

    const SpcOptions& options() const { return options_; }
    // The specification limits for the capability from now on (none: no
    // indices); the charts do not depend on them.
    void setSpec(std::optional<SpecLimits> spec);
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
    // fewer when freezeNow froze them; with fixed limits, theirs); 0 before.
    std::size_t baselineUsed() const { return baselineUsed_; }
    // The last subgroup the limits were frozen from (the baseline's last,
    // its index and first time); none before, and with fixed limits.
    const std::optional<BaselineEnd>& baselineEnd() const { return baselineEnd_; }
    // The baseline's subgroups left out of the limits (excludeViolations),
    // by index.
    const std::vector<std::size_t>& excluded() const { return excluded_; }
    // Whether the process was in control where the limits came from: none
    // of the subgroups the limits were frozen from breaks a rule (with fixed
    // limits: no point judged so far does). None while nothing is judged.
    std::optional<bool> inControl() const;
    // The values used, as counts per value (exact while few are distinct).
    const ValueTally& values() const { return tally_; }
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
    void count(double x);
    Ties ties(std::size_t subgroups) const;
    // The limits from the baseline's points marked kept, or none (fewer than
    // 2, or no dispersion value).
    std::optional<ChartLimits> limitsFrom(const std::vector<char>& keep) const;
    // The baseline's kept points that break a rule, judged as one sequence
    // against `limits`, by position in baseline_.
    std::vector<std::size_t> breaking(const std::vector<char>& keep, const ChartLimits& limits,
                                      std::size_t kept) const;

    SpcOptions options_;
    ChartKind kind_;
    SubgroupBuilder builder_;
    std::size_t count_ = 0;
    // Running sums: the subgroup means and the dispersion statistic, for the
    // centre lines and the within sigma.
    double meanSum_ = 0, meanCarry_ = 0, spreadSum_ = 0; // meanCarry_: the sum's lost low part
    std::size_t baselineUsed_ = 0;
    std::optional<BaselineEnd> baselineEnd_;
    ViolationCounts counts_;
    std::size_t spreads_ = 0;
    Welford values_; // every value of the subgroups used
    ValueTally tally_; // the same values, counted per value
    std::uint64_t outOfSpec_ = 0; // of them, beyond the specification limits
    std::vector<std::size_t> excluded_;
    bool baselineClean_ = true; // the limits' own subgroups broke no rule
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
