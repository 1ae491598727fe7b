/*
 * Runs one SPC engine per controller ID 0..7 over the live ticks and queues each engine's new
 * violations as events. restart rebuilds a controller's engine from the shared options plus that
 * controller's fixed limits, then applySpec reapplies its specification limits. Because of this,
 * the user, judgement and fixed limits a controller holds survive reset. tick and freezeNow call
 * collect after touching an engine, so its violations reach both the controller's kept list and
 * the bounded event queue.
 */
#include "stats/spc_sink.h"

namespace tavimo::sinks {

namespace {

bool valid(int id) { return id >= 0 && id < 8; }

} // namespace

SpcSink::SpcSink(spc::SpcOptions options) : options_(options)
{
    // The engines get specification limits only through applySpec, one controller at a time.
    options_.spec.reset();
    reset();
}

void SpcSink::reset()
{
    for (auto& c : controllers_) restart(c);
    events_.clear();
}

void SpcSink::restart(Controller& c)
{
    spc::SpcOptions own = options_;
    own.fixed = c.fixed;
    c.engine.emplace(own);
    c.violations.clear();
    applySpec(c);
}

void SpcSink::setFixedLimits(int id, std::optional<spc::FixedLimits> limits)
{
    if (!valid(id)) return;
    at(id).fixed = limits;
    restart(at(id));
}

void SpcSink::applySpec(Controller& c)
{
    // The user's limits win; else the judgement limits serve as LSL and USL with no target; else
    // there is none.
    if (c.user) c.engine->setSpec(c.user);
    else if (c.judgement) c.engine->setSpec(spc::SpecLimits{c.judgement->lower, c.judgement->upper, std::nullopt});
    else c.engine->setSpec(std::nullopt);
}

void SpcSink::setUserSpec(int id, std::optional<spc::SpecLimits> spec)
{
    if (!valid(id)) return;
    at(id).user = spec;
    applySpec(at(id));
}

void SpcSink::setJudgementLimits(int id, std::optional<Limits> limits)
{
    if (!valid(id)) return;
    at(id).judgement = limits;
    applySpec(at(id));
}

void SpcSink::tick(const LiveTick& t)
{
    for (int id : t.ids) {
        if (!valid(id)) continue;
        Controller& c = at(id);
        const LiveReading& r = t.at(id);
        if (r.state == ReadingState::Held) continue; // not read again since the last tick: no value and no break
        // This is the same test SpcHistory::take uses to keep a value; any other reading breaks
        // the run as a gap.
        if (r.fresh() && r.judgement != Judgement::Alarm) {
            c.volt = r.volt;
            c.engine->add(r.value, t.time);
        } else {
            c.engine->gap();
        }
        collect(id);
    }
}

void SpcSink::collect(int id)
{
    Controller& c = at(id);
    for (const auto& v : c.engine->takeViolations()) {
        c.violations.add(v);
        // On a full queue the oldest event is dropped and counted in dropped_, which takeEvents
        // does not reset.
        if (events_.size() >= kQueuedEvents) {
            events_.pop_front();
            ++dropped_;
        }
        events_.push_back({id, v});
    }
}

void SpcSink::freezeNow()
{
    for (int id = 0; id < 8; ++id) {
        at(id).engine->freezeNow();
        collect(id);
    }
}

spc::ControllerAnalysis SpcSink::analysis(int id) const
{
    if (!valid(id)) return {};
    const Controller& c = controllers_[static_cast<std::size_t>(id)];
    spc::ControllerAnalysis a = spc::engineAnalysis(id, *c.engine);
    a.volt = c.volt;
    a.violations = c.violations.kept();
    return a;
}

std::vector<spc::ChartPoint> SpcSink::takePoints(int id)
{
    if (!valid(id)) return {};
    return at(id).engine->takePoints();
}

std::vector<SpcEvent> SpcSink::takeEvents()
{
    std::vector<SpcEvent> out(events_.begin(), events_.end());
    events_.clear();
    return out;
}

} // namespace tavimo::sinks
