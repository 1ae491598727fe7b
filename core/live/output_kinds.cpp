#include "live/output_kinds.h"

#include "servers/http_server.h"
#include "servers/modbus_server.h"
#include "publish/mqtt_publisher.h"
#include "recording/recorder.h"
#include "stats/spc_sink.h"


namespace tavimo::live {

const std::vector<OutputKind>& outputKinds()
{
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
    if (name == recordingOutput().name) recorder = static_cast<sinks::Recorder*>(output);
    else if (name == mqttOutput().name) publisher = static_cast<sinks::MqttPublisher*>(output);
    else if (name == modbusOutput().name) modbus = static_cast<plant::ModbusServer*>(output);
    else if (name == statisticsOutput().name) stats = static_cast<sinks::LiveStats*>(output);
    else if (name == httpOutput().name) http = static_cast<plant::HttpServer*>(output);
    else if (name == spcOutput().name) spc = static_cast<sinks::SpcSink*>(output);
}

bool startOutputs(const OutputPlan& plan, OutputContext context, sinks::LiveSinks& outputs, StartedOutputs& started,
                  std::string& error, const std::function<void(const std::string&)>& say)
{
    for (const OutputKind& kind : outputKinds()) {
        if (!kind.wanted(plan)) continue;
        std::string why;
        auto made = kind.make(plan, context, why);
        if (!made) {
            error = std::string(kind.label) + ": " + why;
            return false;
        }
        const std::string text = kind.startedText ? kind.startedText(*made) : std::string();
        sinks::LiveSink* output = outputs.add(std::move(made));
        started.note(kind, output);
        // Later kinds serve what earlier ones hold.
        if (started.stats) context.stats = started.stats;
        if (started.recorder) context.recorder = started.recorder;
        if (!text.empty() && say) say(text);
    }
    return true;
}

} // namespace tavimo::live
