/*
 * add passes readings to the subgroup builder, and each completed subgroup has its values counted
 * and its point plotted by use. Points collect in a baseline until freeze computes limits from it,
 * optionally dropping rule breakers over several rounds, and then judges the baseline. Every later
 * point is judged as it arrives. capability derives indices, normality and ppm from the running
 * Welford, the tally and the spread sums.
 */
#include "spc/spc_engine.h"

#include <algorithm>
#include <cmath>

namespace tavimo::spc {

namespace {

bool beyond(double x, const std::optional<SpecLimits>& spec)
{
    return spec && ((spec->lower && x < *spec->lower) || (spec->upper && x > *spec->upper));
}

// The rules one point breaks: the run rules on the location chart, rule 1
// on the dispersion chart.
template <typename Found>
void judgePoint(RunRules& rules, RuleSet set, const ChartLimits& limits, const ChartPoint& p, Found found)
{
    for (int rule : rules.judge(p.location)) found(Violation{rule, ChartSide::Location, p.index, p.time, p.location, p.start});
    if (set.has(1) && p.dispersion && (*p.dispersion > limits.dispersion.upper || *p.dispersion < limits.dispersion.lower))
        found(Violation{1, ChartSide::Dispersion, p.index, p.time, *p.dispersion, p.start});
}

} // namespace

// The subgroup size is clamped to 1..25 and is taken from fixed limits when they are given; fixed
// limits also set the chart kind. Then n = 1 forces I-MR, and n >= 2 replaces an I-MR choice with
// the default. With fixed limits the rules start at once with sigma = (UCL - centre) / 3: centre
// 10 and UCL 10.3 give 0.1.
SpcEngine::SpcEngine(SpcOptions options)
    : options_(options), kind_(options.chart.value_or(defaultChart(options.subgroupSize))),
      builder_(std::clamp(options.fixed ? options.fixed->limits.n : options.subgroupSize, 1, 25))
{
    options_.subgroupSize = builder_.size();
    options_.baseline = std::max<std::size_t>(options_.baseline, 2);
    if (options_.fixed) kind_ = options_.fixed->limits.kind;
    if (options_.subgroupSize == 1) kind_ = ChartKind::IndividualsMovingRange;
    else if (kind_ == ChartKind::IndividualsMovingRange) kind_ = defaultChart(options_.subgroupSize);
    if (options_.fixed) {
        limits_ = options_.fixed->limits;
        limits_->kind = kind_;
        baselineUsed_ = options_.fixed->subgroups;
        rules_.emplace(options_.rules, limits_->location.centre, (limits_->location.upper - limits_->location.centre) / 3,
                       ties(std::max<std::size_t>(baselineUsed_, 1)));
    }
}

void SpcEngine::add(double x, Time t)
{
    pending_.push_back(x);
    const auto g = builder_.add(x, t);
    // With n = 3, the first two readings only wait in pending_. Once the builder yields a
    // subgroup, its pending values are counted. If pending_ fills without a subgroup (a gap
    // spoiled it), the values are dropped uncounted.
    if (static_cast<int>(pending_.size()) < builder_.size() && !g) return;
    if (g) {
        for (double v : pending_) count(v);
        use(*g);
    }
    pending_.clear();
}

void SpcEngine::count(double x)
{
    values_.add(x);
    tally_.add(x);
    if (beyond(x, options_.spec)) ++outOfSpec_;
}

void SpcEngine::setSpec(std::optional<SpecLimits> spec)
{
    options_.spec = spec;
    // Counted again from the values so far (exact while they are kept as they are).
    outOfSpec_ = 0;
    for (const auto& [x, n] : tally_.counts())
        if (beyond(x, spec)) outOfSpec_ += n;
}

void SpcEngine::gap()
{
    builder_.gap();
    pending_.push_back(0); // holds the missed tick's place; the subgroup is dropped
    // Once every place of the spoiled subgroup is filled, pending_ is emptied so that the next
    // subgroup starts clean.
    if (static_cast<int>(pending_.size()) >= builder_.size()) pending_.clear();
}

void SpcEngine::restartSubgroup()
{
    builder_.restart();
    pending_.clear();
}

void SpcEngine::use(const Subgroup& g)
{
    Point p;
    p.location = g.mean;
    p.time = g.time;
    p.start = g.start;
    p.index = count_++;
    // Compensated (Neumaier) so that the centre is the means' mean to the
    // last bits, however long the baseline.
    const double sum = meanSum_ + g.mean;
    // The carry keeps the low part lost to rounding when adding the smaller operand: adding 1 to
    // 1e16 leaves the sum at 1e16 and adds 1 to the carry.
    meanCarry_ += std::fabs(meanSum_) >= std::fabs(g.mean) ? (meanSum_ - sum) + g.mean : (g.mean - sum) + meanSum_;
    meanSum_ = sum;
    switch (kind_) {
    case ChartKind::IndividualsMovingRange: p.dispersion = g.movingRange; break;
    case ChartKind::MeanRange: p.dispersion = g.range; break;
    case ChartKind::MeanStdDev: p.dispersion = g.stdDev; break;
    }
    if (options_.keepPoints) points_.push_back(p);
    // The first point of an I-MR chain has no moving range, so spreads_ can lag count_; freezing
    // waits until at least one dispersion value exists.
    if (p.dispersion) {
        spreadSum_ += *p.dispersion;
        ++spreads_;
    }
    if (limits_) {
        judge(p);
        return;
    }
    baseline_.push_back(p);
    if (count_ >= options_.baseline && spreads_ > 0) freeze();
}

Ties SpcEngine::ties(std::size_t subgroups) const
{
    // The exact centre is a multiple of resolution / (n K) and a mean one of
    // resolution / n: half of each tells a tie from a difference.
    const double n = options_.subgroupSize;
    // Example: resolution 0.0001, n = 5 and 25 subgroups give a centre tie of 0.0001 / 250 = 4e-7
    // and a step tie of 0.0001 / 10 = 1e-5. A resolution of 0 makes both 0.
    return Ties{options_.resolution / (2 * n * static_cast<double>(subgroups)), options_.resolution / (2 * n)};
}

std::optional<ChartLimits> SpcEngine::limitsFrom(const std::vector<char>& keep) const
{
    double meanSum = 0, carry = 0, spreadSum = 0;
    std::size_t kept = 0, spreads = 0;
    for (std::size_t i = 0; i < baseline_.size(); ++i) {
        if (!keep[i]) continue;
        const Point& p = baseline_[i];
        // As the running sums in use() add them, to the same bits.
        const double sum = meanSum + p.location;
        carry += std::fabs(meanSum) >= std::fabs(p.location) ? (meanSum - sum) + p.location
                                                             : (p.location - sum) + meanSum;
        meanSum = sum;
        ++kept;
        if (p.dispersion) {
            spreadSum += *p.dispersion;
            ++spreads;
        }
    }
    // freeze's first call keeps every point, and use or freezeNow have already checked count_ >= 2
    // and spreads_ > 0. Only the exclusion rounds can reach this empty result.
    if (kept < 2 || spreads == 0) return std::nullopt;
    return controlLimits(kind_, options_.subgroupSize, (meanSum + carry) / static_cast<double>(kept),
                         spreadSum / static_cast<double>(spreads));
}

std::vector<std::size_t> SpcEngine::breaking(const std::vector<char>& keep, const ChartLimits& limits,
                                             std::size_t kept) const
{
    std::vector<std::size_t> out;
    // Limits without width, including a NaN sigma, flag nothing, so the exclusion loop stops after
    // its first round.
    if (!(limits.sigmaWithin > 0)) return out;
    // A fresh RunRules judges only the kept points as one sequence, so the neighbours on either
    // side of a removed point count as consecutive.
    RunRules rules(options_.rules, limits.location.centre, (limits.location.upper - limits.location.centre) / 3,
                   ties(kept));
    for (std::size_t i = 0; i < baseline_.size(); ++i) {
        if (!keep[i]) continue;
        bool broke = false;
        // Any violation, on the location or the dispersion chart, marks the point as broken.
        judgePoint(rules, options_.rules, limits, baseline_[i], [&broke](const Violation&) { broke = true; });
        if (broke) out.push_back(i);
    }
    return out;
}

void SpcEngine::freeze()
{
    baselineEnd_ = BaselineEnd{baseline_.back().index, baseline_.back().start};
    std::vector<char> keep(baseline_.size(), 1);
    std::size_t kept = baseline_.size();
    ChartLimits limits = *limitsFrom(keep); // count_ >= 2 and spreads_ > 0
    if (options_.excludeViolations) {
        // Round 0 judges all points against limits from all of them. Each later round drops the
        // breakers, recomputes the limits and judges again, with at most kExclusionRounds
        // removals. baselineClean_ keeps the outcome of the last judging.
        for (int round = 0;; ++round) {
            const auto broken = breaking(keep, limits, kept);
            baselineClean_ = broken.empty();
            if (broken.empty() || round == kExclusionRounds) break;
            std::vector<char> next = keep;
            for (std::size_t i : broken) next[i] = 0;
            const auto again = limitsFrom(next);
            if (!again) break; // nothing would be left to freeze from: stop with what is
            keep.swap(next);
            kept -= broken.size();
            limits = *again;
            // excluded_ holds subgroup indices, not positions in baseline_; each round appends its
            // own, hence the sort afterwards.
            for (std::size_t i : broken) excluded_.push_back(baseline_[i].index);
        }
        std::sort(excluded_.begin(), excluded_.end());
    }
    limits_ = limits;
    // count_ covers every subgroup seen, excluded ones too, and fewer than options_.baseline when
    // freezeNow froze early.
    baselineUsed_ = count_;
    rules_.emplace(options_.rules, limits_->location.centre, (limits_->location.upper - limits_->location.centre) / 3,
                   ties(kept));
    // Every baseline point is judged in order against the final limits, excluded ones too, and
    // goes into found_ and counts_.
    for (const Point& p : baseline_) judge(p);
    // At this point counts_ holds only the baseline's violations, because nothing was judged
    // before limits_ was set.
    if (!options_.excludeViolations) baselineClean_ = counts_.total == 0;
    baseline_.clear();
    baseline_.shrink_to_fit();
}

bool SpcEngine::freezeNow()
{
    // Does nothing once the limits are frozen; with fewer than 2 subgroups or no dispersion value,
    // the limits stay unset.
    if (!limits_ && count_ >= 2 && spreads_ > 0) freeze();
    return limits_.has_value();
}

std::optional<bool> SpcEngine::inControl() const
{
    if (!judging()) return std::nullopt;
    // Fixed limits have no baseline of their own, so every point judged so far decides.
    if (options_.fixed) return counts_.total == 0;
    return baselineClean_;
}

void SpcEngine::judge(const Point& p)
{
    // Limits without width (a baseline of equal values) judge nothing.
    if (!judging()) return;
    judgePoint(*rules_, options_.rules, *limits_, p, [this](const Violation& v) {
        found_.push_back(v);
        counts_.add(v);
    });
}

std::vector<Violation> SpcEngine::takeViolations()
{
    std::vector<Violation> out;
    // The swap hands over the collected violations and leaves found_ empty for the next call.
    out.swap(found_);
    return out;
}

std::vector<ChartPoint> SpcEngine::takePoints()
{
    std::vector<ChartPoint> out;
    out.swap(points_);
    return out;
}

CapabilityReport SpcEngine::capability() const
{
    CapabilityReport r;
    r.values = values_.count;
    r.subgroups = spreads_;
    r.mean = values_.mean;
    // A sigma needs at least two values; without one there is no normality test, and the tally is
    // not copied.
    if (values_.count >= 2) r.sigmaOverall = values_.stdDev();
    if (spreads_ > 0)
        r.sigmaWithin = controlLimits(kind_, options_.subgroupSize, 0, spreadSum_ / static_cast<double>(spreads_))
                            .sigmaWithin;
    // The counts are taken once and serve both the Anderson-Darling test and the percentile
    // indices.
    const std::vector<ValueCount> counts = r.sigmaOverall ? tally_.counts() : std::vector<ValueCount>{};
    if (r.sigmaOverall) {
        r.ad = andersonDarling(counts, r.mean, *r.sigmaOverall);
        if (r.ad) r.adP = andersonDarlingP(*r.ad, r.values);
    }
    if (!options_.spec) return r;
    const auto& s = *options_.spec;
    // Example: 3 values out of spec among 1500 give 1e6 * 3 / 1500 = 2000 ppm.
    if (r.values > 0) r.ppmObserved = 1e6 * static_cast<double>(outOfSpec_) / static_cast<double>(r.values);
    if (r.sigmaWithin) {
        r.within = capabilityIndices(r.mean, *r.sigmaWithin, s.lower, s.upper);
        r.ppmExpectedWithin = expectedPpm(r.mean, *r.sigmaWithin, s.lower, s.upper);
    }
    if (r.sigmaOverall) {
        r.overall = capabilityIndices(r.mean, *r.sigmaOverall, s.lower, s.upper);
        r.ppmExpected = expectedPpm(r.mean, *r.sigmaOverall, s.lower, s.upper);
        if (s.target && s.lower && s.upper) r.cpm = cpm(r.mean, *r.sigmaOverall, *s.lower, *s.upper, *s.target);
        // The percentile indices are computed only when normality is rejected, that is, when adP
        // is below 0.05.
        if (r.adP && *r.adP < kNormalityLevel) r.percentile = percentileCapability(counts, s.lower, s.upper);
    }
    // The Bissell intervals use the centred index of each pair and the number of values, not the
    // number of subgroups.
    if (r.within) r.cpkInterval = bissell95(r.within->centred, r.values);
    if (r.overall) r.ppkInterval = bissell95(r.overall->centred, r.values);
    return r;
}

} // namespace tavimo::spc
