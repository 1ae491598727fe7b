// The registry of output kinds: each kind (recording, MQTT, Modbus,
// statistics, web server, process control) is one file under outputs/ with
// its name, the option that switches it on in watch, whether a plan wants
// it, its factory and what it says once it runs; this list holds each once,
// in the order they are made (the statistics before the web server that
// serves them). The window, watch and a service make their outputs through
// it, so an output works the same in each.
#pragma once

#include "files/config_reader.h"
#include "link/link_counters.h"
#include "live/output_plan.h"
#include "stats/controller_stats.h"
#include "tick/live_sinks.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo::plant {
class HttpServer;
class ModbusServer;
} // namespace tavimo::plant

namespace tavimo::sinks {
class MqttPublisher;
class Recorder;
class SpcSink;
} // namespace tavimo::sinks

namespace tavimo::live {

// What outputs are made with besides their plan.
struct OutputContext {
    const sinks::LiveStats* stats = nullptr;      // the statistics a web server serves
    const link::LinkCounters* counters = nullptr; // the line's counters, for the metrics
    const sinks::Recorder* recorder = nullptr;    // the recording whose lost lines the metrics count
    // How long a new publisher may wait for its broker before the first
    // tick (watch: its first ticks are not dropped; the window: never).
    std::chrono::milliseconds brokerWait{0};
};

struct OutputKind {
    const char* name;   // as the output calls itself ("recording", "MQTT", ...)
    const char* label;  // how watch's messages name it ("--out", "HTTP")
    bool (*wanted)(const OutputPlan& plan);
    // The output, or nothing with `error` saying why (in the plan's language).
    std::unique_ptr<sinks::LiveSink> (*make)(const OutputPlan& plan, const OutputContext& context, std::string& error);
    // What to tell once it runs ("Modbus server on 127.0.0.1:5020"); empty: nothing.
    std::string (*startedText)(const sinks::LiveSink& output);
    // Reads its keys of a configuration file (the window's own format) into
    // the plan, naming each value that does not read; its part of the plan
    // stays off when one does not.
    void (*configure)(files::ConfigReader& file, OutputPlan& plan);
    // What it runs under the plan, on one line ("recording to /x.csv,
    // daily"), the same text exactly when its part of the plan is the same;
    // only asked of a plan that wants it.
    std::string (*describe)(const OutputPlan& plan);
};

// Every kind, in the order they are made.
const std::vector<OutputKind>& outputKinds();
// The kind called `name`; null when there is none.
const OutputKind* outputKind(std::string_view name);

// The outputs made for a plan, for what a front end shows of them (null: off).
struct StartedOutputs {
    sinks::Recorder* recorder = nullptr;
    sinks::MqttPublisher* publisher = nullptr;
    plant::ModbusServer* modbus = nullptr;
    sinks::LiveStats* stats = nullptr;
    plant::HttpServer* http = nullptr;
    sinks::SpcSink* spc = nullptr;
    // Takes note of one output just made, by its kind.
    void note(const OutputKind& kind, sinks::LiveSink* output);
    // The output of a kind, null when off.
    sinks::LiveSink* of(const OutputKind& kind) const;
    // The output of a kind finished now and let go (its summary); nothing when off.
    sinks::SinkSummary finish(const OutputKind& kind, sinks::LiveSinks& outputs);
};

// Makes every kind the plan wants, in the registry's order, into `outputs`,
// telling `say` what each says once it runs. False at the first that
// cannot be made: `error` is its label and why; those made before stay.
bool startOutputs(const OutputPlan& plan, OutputContext context, sinks::LiveSinks& outputs, StartedOutputs& started,
                  std::string& error, const std::function<void(const std::string&)>& say);

// Makes the running outputs those of `next` (a configuration read again):
// each kind whose part of the plan differs from `running`'s (by its
// description, or wanted by one plan only) is finished, and made anew when
// `next` wants it; the others run on untouched, so no tick or recorded line
// is lost. New statistics remake the web server that serves them.
// `say` is told each summary of an output finished and what each new one
// says. False at the first kind that cannot be made: `error` is its label
// and why; it stays off, and the kinds before it are already changed.
bool changeOutputs(const OutputPlan& running, const OutputPlan& next, OutputContext context,
                   sinks::LiveSinks& outputs, StartedOutputs& started, std::string& error,
                   const std::function<void(const std::string&)>& say);

// Each kind's registration (outputs/*.cpp).
OutputKind recordingOutput();
OutputKind mqttOutput();
OutputKind modbusOutput();
OutputKind statisticsOutput();
OutputKind httpOutput();
OutputKind spcOutput();

} // namespace tavimo::live
