/*
 * Checks gauge plans and takes a live study one reading at a time. planFault returns the first
 * fault in a fixed order: reading count, finiteness of references, then the kind's own rules.
 * GaugeTaking then moves through the references in turn. waiting_ blocks add() until proceed(),
 * taken_ counts up to perReference, and current_ then moves to the next reference. The first
 * accepted reading fixes the unit, and later readings of another unit are refused. type1() and
 * linearity() turn the accumulated sums into results.
 */
#include "gauge/gauge_taking.h"

#include <algorithm>
#include <cmath>

namespace tavimo::gauge {

PlanFault planFault(const GaugePlan& p)
{
    // Checked first, so a plan with both a bad count and bad references reports Readings.
    if (p.perReference < kLeastPerReference || p.perReference > kMostPerReference) return PlanFault::Readings;
    const auto finite = [](double v) { return std::isfinite(v); };
    if (!std::all_of(p.references.begin(), p.references.end(), finite)) return PlanFault::References;
    if (p.kind == GaugeKind::Type1) {
        if (p.references.size() != 1) return PlanFault::References;
        if (!std::isfinite(p.tol) || !(p.tol > 0)) return PlanFault::Tolerance;
        return PlanFault::None;
    }
    // Process variation is checked before the reference count, so a bad PV wins over too few
    // references.
    if (p.pv && (!std::isfinite(*p.pv) || !(*p.pv > 0))) return PlanFault::ProcessVariation;
    if (p.references.size() < 2 || p.references.size() > kMostReferences) return PlanFault::References;
    std::vector<double> sorted = p.references;
    std::sort(sorted.begin(), sorted.end());
    // After sorting, equal references sit side by side, so any duplicate value is found; e.g. {1,
    // 2, 1} sorts to {1, 1, 2}.
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return PlanFault::References;
    return PlanFault::None;
}

GaugeTaking::GaugeTaking(GaugePlan plan) : plan_(std::move(plan))
{
    // Type 1 takes readings at once; linearity starts waiting for the part of reference 0.
    waiting_ = plan_.kind == GaugeKind::Linearity;
    for (double ref : plan_.references) references_.push_back(ReferenceReadings{ref, {}, {}});
}

void GaugeTaking::proceed()
{
    if (!done()) waiting_ = false;
}

GaugeTaking::Took GaugeTaking::add(double value, bool volt, std::chrono::system_clock::time_point time)
{
    if (waiting_ || done()) return Took::Ignored;
    // A refused reading changes nothing: no time, count or sum is touched.
    if (volt_ && *volt_ != volt) return Took::OtherUnit;
    volt_ = volt;
    if (!first_) first_ = time;
    last_ = time;
    if (plan_.kind == GaugeKind::Type1) type1_.add(value, time);
    else references_[current_].add(value);
    // E.g. with perReference 25, the 25th reading resets taken_ and advances current_. The study
    // then waits for the next part unless that was the last reference, in which case done() holds.
    if (++taken_ < plan_.perReference) return Took::Taken;
    taken_ = 0;
    ++current_;
    waiting_ = !done();
    return Took::Taken;
}

template <class Study> Study GaugeTaking::described() const
{
    Study s;
    s.first = first_;
    s.last = last_;
    s.id = plan_.id;
    s.volt = volt_.value_or(false);
    return s;
}

Type1Study GaugeTaking::type1() const
{
    auto s = described<Type1Study>();
    // Guards front() against an empty reference list; 0 is used then.
    s.ref = plan_.references.empty() ? 0 : plan_.references.front();
    s.tol = plan_.tol;
    s.result = type1Study(type1_.sums, s.ref, s.tol);
    s.readings = type1_.chart.points();
    return s;
}

LinearityStudy GaugeTaking::linearity() const
{
    auto s = described<LinearityStudy>();
    s.pv = plan_.pv;
    // Each source has no file names, since live readings come from no recording, and carries the
    // bias counts of its reference for a chart.
    for (const ReferenceReadings& r : references_) s.sources.push_back({{}, r.biases.counts()});
    s.result = linearityStudy(references_, plan_.pv);
    return s;
}

} // namespace tavimo::gauge
