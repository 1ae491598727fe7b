// Statistical process control of the live ticks (sinks::SpcSink): on when
// the plan asks for it; the user's specification limits for every
// controller when given (else each controller's judgement limits, set by
// the front end once it has read them).
#include "live/output_kinds.h"

#include "stats/spc_sink.h"

namespace tavimo::live {

namespace {

bool wanted(const OutputPlan& plan) { return plan.spc.has_value(); }

std::unique_ptr<sinks::LiveSink> make(const OutputPlan& plan, const OutputContext&, std::string&)
{
    auto sink = std::make_unique<sinks::SpcSink>(*plan.spc);
    if (plan.spc->spec)
        for (int id = 0; id < 8; ++id) sink->setUserSpec(id, plan.spc->spec);
    return sink;
}

} // namespace

OutputKind spcOutput() { return {"SPC", "--subgroup", wanted, make, nullptr}; }

} // namespace tavimo::live
