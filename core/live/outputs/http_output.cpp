// The live web server (plant::HttpServer: page, REST, WebSocket, metrics):
// on when the plan gives its address; it serves the statistics made before
// it, the line's counters, the recording's lost lines and the process
// control's violations; says where it serves.
#include "live/output_kinds.h"

#include "link/host_port.h"
#include "servers/http_server.h"
#include "servers/servers_config.h"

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

// [SERVERS] WEB=1 with WEB_ADDRESS (the window's default when absent) and
// WEB_HOSTS.
void configure(files::ConfigReader& file, OutputPlan& plan)
{
    const std::size_t before = file.problemCount();
    auto address = configuredServer(file, plant::ServerKind::Web);
    std::vector<std::string> refused;
    const auto hosts = plant::hostNameList(file.text(plant::kServersSection, plant::kWebHostsKey, ""), &refused);
    for (const std::string& name : refused)
        file.problem(plant::kServersSection, plant::kWebHostsKey, "not a host name: " + name);
    if (!address || file.problemCount() != before) return;
    plan.http = address;
    plan.httpHosts = hosts;
}

std::string describe(const OutputPlan& plan)
{
    std::string text = "web server on http://" + link::hostPortText(plan.http->host, plan.http->port) + "/";
    for (std::size_t i = 0; i < plan.httpHosts.size(); ++i) text += (i ? ", " : ", also as ") + plan.httpHosts[i];
    return text;
}

} // namespace

OutputKind httpOutput() { return {"HTTP", "HTTP", wanted, make, startedText, configure, describe}; }

} // namespace tavimo::live
