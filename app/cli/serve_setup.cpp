/*
 * Builds serve's line and output plan: the configuration file's values (or, without one, the line
 * options' own), each line option given on the command line over its field and each output option
 * given over its part of the plan, with a problem added when no port remains outside demo mode.
 * useLine then copies a good setup's line into the shared options.
 */
#include "cli/serve_setup.h"

namespace tavimo::cli {

namespace {

bool given(const CLI::App* app, const char* name)
{
    if (!app) return false;
    try {
        // count() is above zero only when the option appeared on the command line, so a default
        // value never overrides the file; an option this app lacks throws OptionNotFound and reads
        // as not given.
        return app->get_option(name)->count() > 0;
    } catch (const CLI::OptionNotFound&) {
        return false;
    }
}

void lineOver(const ServeArgs& a, const CliOptions& o, service::ServiceLine& line)
{
    if (given(a.root, "--port")) line.port = o.port;
    if (given(a.root, "--speed")) line.speed = o.speed;
    if (given(a.root, "--parity")) line.parity = o.parity;
    if (given(a.root, "--stop")) line.stop = o.stop;
    if (given(a.root, "--timeout-index")) line.timeoutIndex = o.timeoutIndex;
    if (given(a.root, "--bcc")) line.bcc = o.bcc;
}

void outputsOver(const ServeArgs& a, live::OutputPlan& plan)
{
    const live::OutputPlan options = outputPlan(a.sinks);
    if (!a.sinks.out.empty()) plan.record = options.record;
    if (!a.sinks.publish.empty()) plan.publish = options.publish;
    if (a.sinks.stats) {
        plan.stats = true;
        plan.statsLast = options.statsLast;
    }
    if (a.sinks.spc.subgroup) {
        plan.spc = options.spc;
        // Process control given on the command line also drops the file's specification limits.
        plan.spcSpecs = {};
    }
    if (!a.sinks.modbus.empty()) plan.modbus = options.modbus;
    if (!a.sinks.http.empty()) {
        plan.http = options.http;
        plan.httpHosts = options.httpHosts;
    }
}

} // namespace

ServeSetup serveSetup(const ServeArgs& a, const CliOptions& o)
{
    ServeSetup setup;
    if (!a.config.empty()) {
        service::ServeConfig file = service::loadServeConfig(a.config);
        for (const auto& problem : file.problems) setup.problems.push_back(a.config + (problem.line ? ":" : ": ") + problem.text());
        setup.line = file.line;
        setup.plan = file.plan;
    } else {
        // Without a file the line options' own defaults hold.
        setup.line = {o.port, o.speed, o.parity, o.stop, o.timeoutIndex, o.bcc};
    }
    lineOver(a, o, setup.line);
    outputsOver(a, setup.plan);
    // With no file and no --port, the port is the option's default; when that is empty the problem
    // names tavimo-cli instead of a file.
    if (setup.line.port.empty() && !o.demo)
        setup.problems.push_back((a.config.empty() ? std::string("tavimo-cli") : a.config) +
                                 ": no port: give [RS232C] PORT_NAME or --port");
    return setup;
}

void useLine(const service::ServiceLine& line, CliOptions& o)
{
    if (!o.demo) o.port = line.port;
    o.speed = line.speed;
    o.parity = line.parity;
    o.stop = line.stop;
    o.timeoutIndex = line.timeoutIndex;
    o.bcc = line.bcc;
}

} // namespace tavimo::cli
