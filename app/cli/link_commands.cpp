// ports, scan, get, set: the line and single controller commands.
#include "cli/cli_context.h"
#include "cli/command_output.h"
#include "cli/command_records.h"
#include "cli/subcommands.h"
#include "cli/terminal_reporter.h"

#include "link/command_registry.h"
#include "link/controller_scan.h"
#include "link/port_list.h"


namespace tavimo::cli {

namespace {

struct CommandArgs {
    std::string mnemonic;
    int id = 0;
    int selector = 0;
    int repeat = 1;
    std::vector<std::string> values;
};

// Maps a registry result to an exit status and at most one failure line. Ok prints nothing, so
// each caller records its own values. Unknown commands and bad arguments are usage errors, while
// Refused and Failed give kExitFailed. Refused means the range check stopped the write before
// anything went out.
int report(const link::RegistryResult& r, const std::string& mnemonic, CliContext& ctx)
{
    using link::RegistryOutcome;
    auto& out = ctx.output();
    switch (r.outcome) {
    case RegistryOutcome::Ok: return kExitOk;
    case RegistryOutcome::UnknownCommand:
        out.failure("tavimo-cli: unknown command " + mnemonic + " in this direction");
        return kExitUsage;
    case RegistryOutcome::BadArguments: out.failure("tavimo-cli: " + r.detail); return kExitUsage;
    case RegistryOutcome::Refused:
        out.failure("tavimo-cli: " + mnemonic + ": value out of range: nothing was sent");
        return kExitFailed;
    case RegistryOutcome::Failed:
        out.failure("tavimo-cli: " + mnemonic + ": " + ctx.failureText());
        return kExitFailed;
    }
    // Reached only when the outcome holds a value outside the enumerators handled above.
    return kExitFailed;
}

} // namespace

void addLinkCommands(CLI::App& app, CliContext& ctx)
{
    auto* ports = app.add_subcommand("ports", "List the serial ports, one per line");
    // The flag binds to heap storage owned by both lambdas, because the action runs after
    // addLinkCommands has returned and a local would be gone by then.
    auto labels = std::make_shared<bool>(false);
    ports->add_flag("--labels", *labels,
                    "USB adapters by their /dev/serial/by-id name, each followed by a tab and its label");
    ports->callback([&ctx, labels] {
        ctx.action = [&ctx, labels] {
            // In demo mode the simulated line's name is listed first. Otherwise the name comes
            // from --port, which may be empty.
            std::string first = ctx.options.demo ? ctx.portName() : ctx.options.port;
            auto& out = ctx.output();
            if (!*labels) {
                for (const auto& p : link::listSerialPorts(first)) out.record(portRecord(p));
                return kExitOk;
            }
            for (const auto& e : link::listPortEntries(first)) out.record(labelledPortRecord(e));
            return kExitOk;
        };
    });

    auto* scan = app.add_subcommand("scan", "Scan IDs 0 to 7: ID, head type, controller code, version");
    auto versionIndex = std::make_shared<int>(0);
    scan->add_option("--version-index", *versionIndex, "Accepted version range (0: 2.00 - 2.**)");
    scan->callback([&ctx, versionIndex] {
        ctx.action = [&ctx, versionIndex] {
            if (!ctx.openLine()) return kExitFailed;
            auto result = link::scanControllers(ctx.commands(), *versionIndex, ctx.options.timeoutIndex, true);
            // A stop requested during the scan ends with failure but without the no-controller
            // message.
            if (ctx.link().terminating()) return kExitFailed;
            if (!result.ok()) {
                ctx.output().failure(messageText(CliMessage::NoController));
                return kExitFailed;
            }
            for (const auto& c : result.found) ctx.output().record(scanRecord(c));
            return kExitOk;
        };
    });

    // Parsed values land in this shared object and are read only when the action runs. `repeat`
    // keeps its default of 1 unless --repeat is given.
    auto get = std::make_shared<CommandArgs>();
    auto* getCmd = app.add_subcommand("get", "Read one command: prints the parsed values");
    getCmd->add_option("mnemonic", get->mnemonic, "Command mnemonic (HM, MD, WT, SD, ...)")->required();
    getCmd->add_option("args", get->values, "Extra read arguments (RBB: first second)");
    getCmd->add_option("--id", get->id, "Controller ID")->required()->check(CLI::Range(0, 7));
    getCmd->add_option("--selector", get->selector, "Read selector (BN, LO, GD, SD/SV)");
    // --json is added to ports, scan and get here, and to set further down.
    addJsonFlag(*ports, ctx);
    addJsonFlag(*scan, ctx);
    addJsonFlag(*getCmd, ctx);
    getCmd->add_option("--repeat", get->repeat, "Read N times, one line each")->check(CLI::Range(1, 100000000));
    getCmd->callback([&ctx, get] {
        ctx.action = [&ctx, get] {
            if (!ctx.openLine()) return kExitFailed;
            // Each pass is a fresh read that prints one line. The first non-Ok result ends the
            // loop with report's status, and lines already printed stay. For example, --repeat 3
            // with a failure on the second read prints one line and then the failure.
            for (int i = 0; i < get->repeat; ++i) {
                auto r = link::getCommand(ctx.commands(), get->mnemonic, get->id, get->selector, get->values, true);
                if (r.outcome != link::RegistryOutcome::Ok) return report(r, get->mnemonic, ctx);
                ctx.output().record(valuesRecord(get->mnemonic, get->id, r.values));
                if (!ctx.output().writable()) {
                    // A closed or full output: reading on would be for nothing.
                    ctx.output().failure("tavimo-cli: the output cannot be written; get ends");
                    return kExitFailed;
                }
            }
            return kExitOk;
        };
    });

    auto set = std::make_shared<CommandArgs>();
    auto* setCmd = app.add_subcommand("set", "Write one command");
    setCmd->add_option("mnemonic", set->mnemonic, "Command mnemonic")->required();
    setCmd->add_option("values", set->values, "Values to write");
    setCmd->add_option("--id", set->id, "Controller ID")->required()->check(CLI::Range(0, 7));
    addJsonFlag(*setCmd, ctx);
    setCmd->callback([&ctx, set] {
        ctx.action = [&ctx, set] {
            if (!ctx.openLine()) return kExitFailed;
            auto r = link::setCommand(ctx.commands(), set->mnemonic, set->id, set->values, true);
            // Only a write whose reply carried values records a line, but report still decides the
            // exit status in every case.
            if (r.outcome == link::RegistryOutcome::Ok && !r.values.empty())
                ctx.output().record(valuesRecord(set->mnemonic, set->id, r.values));
            return report(r, set->mnemonic, ctx);
        };
    });
    // The registry's command list becomes the help footer of both get and set.
    std::string help = "Commands:";
    for (const auto& line : link::registryHelp()) help += "\n  " + line;
    getCmd->footer(help);
    setCmd->footer(help);
}

} // namespace tavimo::cli
