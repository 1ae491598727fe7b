/*
 * Copies an engine's state into a ControllerAnalysis; volt, violations, points, values, marks and
 * valueCounts keep their defaults for the caller to fill.
 */
#include "spc/spc_analysis.h"

namespace tavimo::spc {

ControllerAnalysis engineAnalysis(int id, const SpcEngine& engine)
{
    ControllerAnalysis a;
    a.id = id;
    a.options = engine.options();
    a.chart = engine.chart();
    a.limits = engine.limits();
    a.baselineUsed = engine.baselineUsed();
    a.baselineEnd = engine.baselineEnd();
    a.excluded = engine.excluded();
    a.judging = engine.judging();
    a.inControl = engine.inControl();
    a.violationCounts = engine.violationCounts();
    a.capability = engine.capability();
    a.subgroups = engine.subgroups();
    a.skipped = engine.skipped();
    return a;
}

} // namespace tavimo::spc
