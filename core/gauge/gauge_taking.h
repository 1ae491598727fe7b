// A gauge study taken live, one reading at a time as the display ticks
// bring them: the type 1 study's readings of its one reference, or the
// linearity study's readings of each reference part in turn, the same
// number of each. Between references it waits until the user says the next
// part is in place; a reading of a unit other than the first ends nothing
// by itself but is refused (the front end ends the study). What it holds is
// bounded: sums and a bounded chart per reference.
#pragma once

#include "gauge/linearity_study.h"
#include "gauge/type1_study.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace tavimo::gauge {

enum class GaugeKind { Type1, Linearity };

// At least this many readings of each reference, at most kMostPerReference.
inline constexpr std::size_t kLeastPerReference = kType1MinReadings;
inline constexpr std::size_t kMostPerReference = 10000;
inline constexpr std::size_t kMostReferences = 50;

struct GaugePlan {
    GaugeKind kind = GaugeKind::Type1;
    int id = 0;
    std::size_t perReference = 25;
    std::vector<double> references; // type 1: one; linearity: two or more, all different
    double tol = 0;                 // type 1: positive
    std::optional<double> pv;       // linearity: positive when given
};

enum class PlanFault { None, Readings, Tolerance, ProcessVariation, References };

// What is wrong with a plan (the first fault found), or None.
PlanFault planFault(const GaugePlan& plan);

class GaugeTaking {
public:
    // A plan without a fault. The type 1 study takes readings at once; the
    // linearity study waits for its first part.
    explicit GaugeTaking(GaugePlan plan);

    const GaugePlan& plan() const { return plan_; }
    // The reference being read (or waited for), from 0.
    std::size_t reference() const { return current_; }
    // Readings of the current reference so far.
    std::size_t taken() const { return taken_; }
    // Waiting for the user to put the current reference's part in place.
    bool waiting() const { return waiting_; }
    bool done() const { return current_ >= plan_.references.size(); }
    // The unit of the readings (from the first one), V when true.
    std::optional<bool> volt() const { return volt_; }

    // The part is in place: the readings of the current reference begin.
    void proceed();
    enum class Took { Taken, Ignored, OtherUnit };
    // One fresh reading: Ignored while waiting or done, OtherUnit when its
    // unit is not that of the readings before (it is not taken).
    Took add(double value, bool volt, std::chrono::system_clock::time_point time);

    // The study of the readings taken (done()); `first` and `last` are the
    // times of the first and last reading.
    Type1Study type1() const;
    LinearityStudy linearity() const;

private:
    // A study with the controller, its unit and the readings' time span.
    template <class Study> Study described() const;

    GaugePlan plan_;
    std::size_t current_ = 0, taken_ = 0;
    bool waiting_ = false;
    std::optional<bool> volt_;
    std::optional<std::chrono::system_clock::time_point> first_, last_;
    Type1Readings type1_;
    std::vector<ReferenceReadings> references_;
};

} // namespace tavimo::gauge
