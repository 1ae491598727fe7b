#include "spc/spc_engine.h"

#include <algorithm>
#include <cmath>

namespace tavimo::spc {

SpcEngine::SpcEngine(SpcOptions options)
    : options_(options), kind_(options.chart.value_or(defaultChart(options.subgroupSize))),
      builder_(std::clamp(options.subgroupSize, 1, 25))
{
    options_.subgroupSize = builder_.size();
    options_.baseline = std::max<std::size_t>(options_.baseline, 2);
    if (options_.subgroupSize == 1) kind_ = ChartKind::IndividualsMovingRange;
    else if (kind_ == ChartKind::IndividualsMovingRange) kind_ = defaultChart(options_.subgroupSize);
}

void SpcEngine::add(double x, Time t)
{
    pending_.push_back(x);
    const auto g = builder_.add(x, t);
    if (static_cast<int>(pending_.size()) < builder_.size() && !g) return;
    if (g) {
        for (double v : pending_) values_.add(v);
        use(*g);
    }
    pending_.clear();
}

void SpcEngine::gap()
{
    builder_.gap();
    pending_.push_back(0); // holds the missed tick's place; the subgroup is dropped
    if (static_cast<int>(pending_.size()) >= builder_.size()) pending_.clear();
}

void SpcEngine::use(const Subgroup& g)
{
    Point p;
    p.location = g.mean;
    p.time = g.time;
    p.index = count_++;
    // Compensated (Neumaier) so that the centre is the means' mean to the
    // last bits, however long the baseline.
    const double sum = meanSum_ + g.mean;
    meanCarry_ += std::fabs(meanSum_) >= std::fabs(g.mean) ? (meanSum_ - sum) + g.mean : (g.mean - sum) + meanSum_;
    meanSum_ = sum;
    switch (kind_) {
    case ChartKind::IndividualsMovingRange: p.dispersion = g.movingRange; break;
    case ChartKind::MeanRange: p.dispersion = g.range; break;
    case ChartKind::MeanStdDev: p.dispersion = g.stdDev; break;
    }
    if (options_.keepPoints) points_.push_back(p);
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

void SpcEngine::freeze()
{
    limits_ = controlLimits(kind_, options_.subgroupSize, (meanSum_ + meanCarry_) / static_cast<double>(count_),
                            spreadSum_ / static_cast<double>(spreads_));
    baselineUsed_ = count_;
    // The exact centre is a multiple of resolution / (n K) and a mean one of
    // resolution / n: half of each tells a tie from a difference.
    const double n = options_.subgroupSize;
    const Ties ties{options_.resolution / (2 * n * static_cast<double>(count_)), options_.resolution / (2 * n)};
    rules_.emplace(options_.rules, limits_->location.centre, (limits_->location.upper - limits_->location.centre) / 3,
                   ties);
    for (const Point& p : baseline_) judge(p);
    baseline_.clear();
    baseline_.shrink_to_fit();
}

bool SpcEngine::freezeNow()
{
    if (!limits_ && count_ >= 2 && spreads_ > 0) freeze();
    return limits_.has_value();
}

void SpcEngine::judge(const Point& p)
{
    // Limits without width (a baseline of equal values) judge nothing.
    if (!judging()) return;
    const auto found = [this](const Violation& v) {
        found_.push_back(v);
        counts_.add(v);
    };
    for (int rule : rules_->judge(p.location)) found({rule, ChartSide::Location, p.index, p.time, p.location});
    if (options_.rules.has(1) && p.dispersion &&
        (*p.dispersion > limits_->dispersion.upper || *p.dispersion < limits_->dispersion.lower))
        found({1, ChartSide::Dispersion, p.index, p.time, *p.dispersion});
}

std::vector<Violation> SpcEngine::takeViolations()
{
    std::vector<Violation> out;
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
    if (values_.count >= 2) r.sigmaOverall = values_.stdDev();
    if (spreads_ > 0)
        r.sigmaWithin = controlLimits(kind_, options_.subgroupSize, 0, spreadSum_ / static_cast<double>(spreads_))
                            .sigmaWithin;
    if (!options_.spec) return r;
    const auto& s = *options_.spec;
    if (r.sigmaWithin) r.within = capabilityIndices(r.mean, *r.sigmaWithin, s.lower, s.upper);
    if (r.sigmaOverall) {
        r.overall = capabilityIndices(r.mean, *r.sigmaOverall, s.lower, s.upper);
        if (s.target) r.cpm = cpm(r.mean, *r.sigmaOverall, s.lower, s.upper, *s.target);
    }
    return r;
}

} // namespace tavimo::spc
