// What outputs a front end wants, whatever it read them from: watch's
// options, the window's switches and settings, a service's configuration.
// Each part is already checked; an empty optional is an output that is off.
#pragma once

#include "servers/listen_address.h"
#include "publish/mqtt_target.h"
#include "recording/recorder.h"
#include "spc/spc_engine.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavimo::live {

struct OutputPlan {
    std::optional<sinks::RecorderOptions> record;    // a CSV recording
    std::optional<sinks::MqttTarget> publish;         // an MQTT broker
    bool stats = false;                               // statistics per controller
    std::size_t statsLast = 0;                        // over the newest N values; 0 all
    std::optional<spc::SpcOptions> spc;               // process control (with the statistics)
    // Per controller, specification limits over spc->spec (a configuration
    // file gives them per controller, the command line one for all).
    std::array<std::optional<spc::SpecLimits>, 8> spcSpecs{};
    std::optional<plant::ListenAddress> modbus;       // a Modbus TCP server
    std::optional<plant::ListenAddress> http;         // the web server
    std::vector<std::string> httpHosts;               // names it may be reached by
};

} // namespace tavimo::live
