// The live web server (plant::HttpServer: page, REST, WebSocket, metrics):
// on when the plan gives its address; it serves the statistics made before
// it, the line's counters, the recording's lost lines and the process
// control's violations; says where it serves.
#include "live/output_kinds.h"

#include "servers/http_server.h"

namespace tavimo::live {

namespace {

bool wanted(const OutputPlan& plan) { return plan.http.has_value(); }

std::unique_ptr<sinks::LiveSink> make(const OutputPlan& plan, const OutputContext& context, std::string& error)
{
    auto server = std::make_unique<plant::HttpServer>(*plan.http, context.stats, plan.httpHosts);
    if (!server->running()) {
        error = server->error();
        return nullptr;
    }
    server->setLineCounters(context.counters);
    server->setRecorder(context.recorder);
    if (plan.spc) server->setProcessControl(plan.spc->rules);
    return server;
}

std::string startedText(const sinks::LiveSink& output)
{
    const auto& server = static_cast<const plant::HttpServer&>(output);
    return "HTTP: serving on http://" + server.host() + ":" + std::to_string(server.port()) + "/";
}

} // namespace

OutputKind httpOutput() { return {"HTTP", "HTTP", wanted, make, startedText}; }

} // namespace tavimo::live
