// serve: one line run unattended (line_service), from a configuration file
// in the window's format with the command line over it (serve_setup).
// `serve --check` reads the setup and says what it would run, or names each
// value that does not read (exit 2).
#include "cli/cli_context.h"
#include "cli/line_service.h"
#include "cli/serve_setup.h"
#include "cli/subcommands.h"
#include "cli/terminal_operator.h"

#include <iostream>
#include <memory>

namespace tavimo::cli {

namespace {

int runServe(CliContext& ctx, ServeArgs& a)
{
    useCliLanguage();
    if (const auto why = spcUsageError(a.sinks.spc)) {
        std::cerr << "tavimo-cli: " << *why << "\n";
        return kExitUsage;
    }
    ServeSetup setup = serveSetup(a, ctx.options);
    if (!setup.problems.empty()) {
        for (const std::string& p : setup.problems) std::cerr << p << "\n";
        std::cerr << "tavimo-cli: " << setup.problems.size() << " error(s): serve does not run on this configuration\n";
        return kExitUsage;
    }
    if (a.check) {
        for (const std::string& line : service::describeServe(setup.line, setup.plan)) std::cout << line << "\n";
        return kExitOk;
    }
    useLine(setup.line, ctx.options);
    return runLineService(ctx, a, std::move(setup));
}

} // namespace

void addServeCommands(CLI::App& app, CliContext& ctx)
{
    auto a = std::make_shared<ServeArgs>();
    auto* serve = app.add_subcommand(
        "serve", "Run one line unattended: online and reconnecting always, with the outputs of a configuration file "
                 "(the window's format) and the options, which override the file");
    serve->add_option("--config", a->config, "The configuration file: [RS232C], [LIVE_DATA], [SERVERS], [SPC] ...")
        ->type_name("FILE");
    serve->add_flag("--check", a->check, "Read the configuration, say what would run and end (exit 2 on errors)");
    addSinkOptions(*serve, a->sinks);
    // Saved limits and the baseline frozen again are watch's and spc's: the
    // configuration has no keys for them.
    for (const char* name : {"--limits", "--exclude-violations"}) serve->remove_option(serve->get_option(name));
    a->root = &app;
    a->command = serve;
    serve->callback([&ctx, a] { ctx.action = [&ctx, a] { return runServe(ctx, *a); }; });
}

} // namespace tavimo::cli
