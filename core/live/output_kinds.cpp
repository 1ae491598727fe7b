/*
 * Holds the registry of output kinds and starts or changes their outputs inside a LiveSinks. Each
 * kind is a record of function pointers matched by its name text, and the list is built once, on
 * first use. StartedOutputs keeps one typed pointer per kind: note() fills it from what
 * LiveSinks::add returns, and finish() passes it to LiveSinks::finish. startOutputs makes every
 * wanted kind in registry order. changeOutputs compares each kind's description under the running
 * plan and the next plan and remakes only the kinds that differ. Both pass the statistics and
 * recorder pointers through the context, so a later kind sees what an earlier kind made.
 */
#include "live/output_kinds.h"

#include "servers/http_server.h"
#include "servers/modbus_server.h"
#include "publish/mqtt_publisher.h"
#include "recording/recorder.h"
#include "stats/spc_sink.h"


namespace tavimo::live {

const std::vector<OutputKind>& outputKinds()
{
    // This is built on the first call, and its order is the order in which outputs are made:
    // statistics come before HTTP, so the server can be given them.
    static const std::vector<OutputKind> kinds{
        recordingOutput(), mqttOutput(), modbusOutput(), statisticsOutput(), httpOutput(), spcOutput(),
    };
    return kinds;
}

const OutputKind* outputKind(std::string_view name)
{
    for (const OutputKind& k : outputKinds())
        if (name == k.name) return &k;
    return nullptr;
}

void StartedOutputs::note(const OutputKind& kind, sinks::LiveSink* output)
{
    const std::string_view name = kind.name;
    // Kinds are told apart by name, and the cast trusts that kind's factory to have made that
    // type; a name not listed here changes no pointer.
    if (name == recordingOutput().name) recorder = static_cast<sinks::Recorder*>(output);
    else if (name == mqttOutput().name) publisher = static_cast<sinks::MqttPublisher*>(output);
    else if (name == modbusOutput().name) modbus = static_cast<plant::ModbusServer*>(output);
    else if (name == statisticsOutput().name) stats = static_cast<sinks::LiveStats*>(output);
    else if (name == httpOutput().name) http = static_cast<plant::HttpServer*>(output);
    else if (name == spcOutput().name) spc = static_cast<sinks::SpcSink*>(output);
}

sinks::LiveSink* StartedOutputs::of(const OutputKind& kind) const
{
    const std::string_view name = kind.name;
    if (name == recordingOutput().name) return recorder;
    if (name == mqttOutput().name) return publisher;
    if (name == modbusOutput().name) return modbus;
    if (name == statisticsOutput().name) return stats;
    if (name == httpOutput().name) return http;
    if (name == spcOutput().name) return spc;
    return nullptr;
}

sinks::SinkSummary StartedOutputs::finish(const OutputKind& kind, sinks::LiveSinks& outputs)
{
    const std::string_view name = kind.name;
    if (name == recordingOutput().name) return outputs.finish(recorder);
    if (name == mqttOutput().name) return outputs.finish(publisher);
    if (name == modbusOutput().name) return outputs.finish(modbus);
    if (name == statisticsOutput().name) return outputs.finish(stats);
    if (name == httpOutput().name) return outputs.finish(http);
    if (name == spcOutput().name) return outputs.finish(spc);
    return {};
}

namespace {

std::string partOf(const OutputKind& kind, const OutputPlan& plan)
{
    if (!kind.wanted(plan)) return {};
    // This is the text a kind's part of a plan is compared by. Two plans match for a kind when
    // both leave it off, or when both describe it the same way.
    return kind.describe ? "on: " + kind.describe(plan) : "on";
}

// Makes one kind into the outputs; false with `error` when it cannot be.
bool makeOne(const OutputKind& kind, const OutputPlan& plan, OutputContext& context, sinks::LiveSinks& outputs,
             StartedOutputs& started, std::string& error, const std::function<void(const std::string&)>& say)
{
    std::string why;
    auto made = kind.make(plan, context, why);
    if (!made) {
        error = std::string(kind.label) + ": " + why;
        return false;
    }
    const std::string text = kind.startedText ? kind.startedText(*made) : std::string();
    // add takes ownership of the made output, and the pointer it returns is filed by note under
    // that kind.
    started.note(kind, outputs.add(std::move(made)));
    // Later kinds serve what earlier ones hold.
    if (started.stats) context.stats = started.stats;
    context.recorder = started.recorder;
    if (!text.empty() && say) say(text);
    return true;
}

} // namespace

bool changeOutputs(const OutputPlan& running, const OutputPlan& next, OutputContext context,
                   sinks::LiveSinks& outputs, StartedOutputs& started, std::string& error,
                   const std::function<void(const std::string&)>& say)
{
    // The context starts from what runs now, so a kind left untouched still hands its statistics
    // and recorder to a later kind that is remade.
    context.stats = started.stats;
    context.recorder = started.recorder;
    bool statsRemade = false, made = true;
    for (const OutputKind& kind : outputKinds()) {
        const bool isStats = std::string_view(kind.name) == statisticsOutput().name;
        const bool servesStats = std::string_view(kind.name) == httpOutput().name;
        // A kind that could not be made last time is tried again.
        const bool missing = kind.wanted(next) && !started.of(kind);
        // An unchanged kind is skipped, except HTTP after the statistics were remade, because the
        // server was built with the old statistics pointer. For example, if statsLast goes from 0
        // to 100, the statistics text differs, so HTTP is remade even at the same address.
        if (partOf(kind, running) == partOf(kind, next) && !(servesStats && statsRemade) && !missing) continue;
        if (started.of(kind)) {
            const sinks::SinkSummary summary = started.finish(kind, outputs);
            if (!summary.text.empty() && say) say(summary.text);
            // The output just finished may have been the recording, so the context follows
            // started.recorder again.
            context.recorder = started.recorder;
        }
        if (isStats) {
            // This is cleared so that no server made after this point is given the finished
            // statistics, even when next wants none.
            context.stats = nullptr;
            statsRemade = true;
        }
        if (kind.wanted(next) && !makeOne(kind, next, context, outputs, started, error, say)) {
            made = false;
            // The loop stops at the first failure, so the kinds after it keep their running
            // outputs and the old plan.
            break;
        }
    }
    // A web server that runs on counts the lost lines of the recording that
    // runs now (none, or one made anew: never one finished) and the
    // violations of the rules judged now.
    if (started.http) {
        // This runs even after a failure, so a server that runs on points at the current recorder
        // and rules.
        started.http->setRecorder(started.recorder);
        started.http->setProcessControl(next.spc ? std::optional(next.spc->rules) : std::nullopt);
    }
    return made;
}

bool startOutputs(const OutputPlan& plan, OutputContext context, sinks::LiveSinks& outputs, StartedOutputs& started,
                  std::string& error, const std::function<void(const std::string&)>& say)
{
    for (const OutputKind& kind : outputKinds())
        if (kind.wanted(plan) && !makeOne(kind, plan, context, outputs, started, error, say)) return false;
    return true;
}

} // namespace tavimo::live
