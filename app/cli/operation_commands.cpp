// copy-memory, init, reboot, head-codes: the controller operations.
#include "cli/cli_context.h"
#include "cli/command_output.h"
#include "cli/command_records.h"
#include "cli/online_session.h"
#include "cli/settings_files.h"
#include "cli/subcommands.h"
#include "cli/terminal_operator.h"

#include "link/head_code.h"
#include "settings/controller_reset.h"
#include "settings/head_codes.h"
#include "settings/memory_copy.h"
#include "catalog/catalog.h"
#include "catalog/failure_codes.h"

#include <charconv>
#include <iostream>

namespace tavimo::cli {

namespace {

// Holds the copy-memory arguments. `out` empty means the settings file is written back in place.
struct CopyArgs {
    std::string file;
    std::string out;
    std::string from;
    std::string to;
    bool yes = false;
};

struct ResetArgs {
    std::vector<int> ids;
};

// Code slots are ordered SUS, Fe, Al, the same order as kOptions in runHeadCodes.
struct HeadCodeArgs {
    int id = 0;
    std::string mode = "compatible";
    std::array<std::string, settings::kHeadMaterials> codes;
};

// "ID:MEMORY", e.g. "0:1".
std::optional<settings::MemoryRef> parseRef(const std::string& text)
{
    settings::MemoryRef r;
    const char* end = text.data() + text.size();
    // from_chars reads the digits before ':' and then the digits after it, and the second read
    // must use up the whole text. For example, "0:1" gives id 0 and memory 1, "0" and "0:1x" fail,
    // and the ranges are checked later by copyMemory.
    auto [p, ec] = std::from_chars(text.data(), end, r.id);
    if (ec != std::errc() || p == end || *p != ':') return std::nullopt;
    auto [q, ec2] = std::from_chars(p + 1, end, r.memory);
    if (ec2 != std::errc() || q != end) return std::nullopt;
    return r;
}

int runCopy(CliContext& ctx, const CopyArgs& a)
{
    useCliLanguage();
    TerminalOperator op;
    // With --yes, every question put to the operator is answered Yes.
    if (a.yes) op.setPolicy([](const std::string&) { return std::optional(shell::Answer::Yes); });
    const auto from = parseRef(a.from), to = parseRef(a.to);
    // Both references are checked before the file is loaded, so a malformed one never reads the
    // file.
    if (!from || !to) {
        std::cerr << "tavimo-cli: --from and --to take ID:MEMORY, e.g. 0:1\n";
        return kExitUsage;
    }
    settings::SettingsModel model;
    if (!loadModel(a.file, model, op)) return kExitFailed;
    switch (settings::copyMemory(model, op, *from, *to)) {
    case settings::CopyOutcome::Copied: break;
    case settings::CopyOutcome::InvalidRef:
        std::cerr << "tavimo-cli: IDs are 0 to 7, memories 0 to 3\n";
        return kExitUsage;
    default: return kExitFailed;
    }
    // With no --out the result replaces the loaded file.
    const std::string& out = a.out.empty() ? a.file : a.out;
    if (!saveModel(out, model, op)) return kExitFailed;
    ctx.output().record(copyRecord(from->id, from->memory, to->id, to->memory, out));
    return kExitOk;
}

int runReset(CliContext& ctx, const ResetArgs& a, settings::BatchResult (*operation)(settings::OperationContext&),
             const char* done)
{
    useCliLanguage();
    TerminalOperator op;
    settings::BatchResult result;
    std::vector<int> missing;
    {
        OnlineSession session(ctx, op, {a.ids});
        if (!session.goOnline()) return kExitFailed;
        missing = session.reportMissing();
        auto opCtx = session.context();
        result = operation(opCtx);
    }
    reportOutcomes(ctx.output(), result, done, false);
    // For init and reboot, any outcome other than Ok counts as failure.
    return batchExitStatus(result, op, [](int o) { return o != shell::kOutcomeOk; }, missing);
}

int runHeadCodes(CliContext& ctx, const HeadCodeArgs& a, bool send)
{
    useCliLanguage();
    TerminalOperator op;
    settings::HeadCodeFields fields;
    // "set" maps to mode 0 and anything else to 1. --mode only accepts set or compatible.
    fields.mode = a.mode == "set" ? 0 : 1;
    // The codes as the window's fields take them (upper case), each one a code
    // the link sends (its length and characters) or a usage error before
    // anything is sent. Compatible mode sends all three.
    static constexpr const char* kOptions[] = {"--sus", "--fe", "--al"};
    // Codes are checked only when sending; get leaves `fields.codes` as the receive fills them.
    for (std::size_t k = 0; send && k < fields.codes.size(); ++k) {
        // In set mode an omitted code is skipped, but any code given is still checked. Compatible
        // mode needs all three.
        if (a.codes[k].empty() && fields.mode == 0) continue;
        if (a.codes[k].empty()) {
            std::cerr << "tavimo-cli: compatible mode sends all three codes: --sus, --fe and --al\n";
            return kExitUsage;
        }
        // A code must both normalise and pass validHeadCode. If either fails, the option is named
        // with its message and nothing goes online.
        const auto code = link::normalisedHeadCode(a.codes[k]);
        if (!code || !link::validHeadCode(*code)) {
            std::cerr << "tavimo-cli: " << kOptions[k] << ": "
                      << shell::Catalog::instance().text(settings::invalidCodeMessage(static_cast<int>(k))) << "\n";
            return kExitUsage;
        }
        fields.codes[k] = *code;
    }
    int code = shell::kCodeOk;
    {
        OnlineSession session(ctx, op);
        // A failed opening or an inactive --id ends before any head-code transaction.
        if (!session.goOnline()) return kExitFailed;
        if (!session.requireActive(a.id)) return kExitFailed;
        auto opCtx = session.context();
        code = send ? settings::sendHeadCodes(opCtx, a.id, fields) : settings::receiveHeadCodes(opCtx, a.id, fields);
    }
    // An end asked for during the transfer fails the command even with code Ok.
    if (code != shell::kCodeOk || op.terminated()) return kExitFailed;
    // Only a read prints a record; a successful send prints nothing.
    if (!send) ctx.output().record(headCodesRecord(a.id, fields));
    return kExitOk;
}

} // namespace

void addOperationCommands(CLI::App& app, CliContext& ctx)
{
    auto c = std::make_shared<CopyArgs>();
    auto* copy = app.add_subcommand("copy-memory", "Copy one memory's settings in a settings file (no line needed)");
    copy->add_option("file", c->file, "Settings file (.TSD)")->required();
    copy->add_option("--from", c->from, "Source ID:MEMORY, e.g. 0:1")->required();
    copy->add_option("--to", c->to, "Target ID:MEMORY, e.g. 2:3")->required();
    copy->add_option("--out", c->out, "Write the result here (default: the file itself, old one kept as .BAK)");
    copy->add_flag("--yes", c->yes, "Answer the confirmation with OK");
    addJsonFlag(*copy, ctx);
    copy->callback([&ctx, c] { ctx.action = [&ctx, c] { return runCopy(ctx, *c); }; });

    struct Reset {
        const char* name;
        settings::BatchResult (*operation)(settings::OperationContext&);
        const char* done; // the outcome word of a controller it was done to
    };
    // One table drives both init and reboot: each has its name, its batch operation and the word
    // printed for a controller it was done to.
    const Reset resets[] = {{"init", settings::initializeControllers, "initialized"},
                            {"reboot", settings::rebootControllers, "rebooted"}};
    for (auto [name, operation, done] : resets) {
        auto r = std::make_shared<ResetArgs>();
        auto* cmd = app.add_subcommand(name, std::string(name) == "init"
                                                 ? "Initialise all settings of the checked controllers (SYSINIT)"
                                                 : "Reboot the checked controllers (RESET)");
        addIdsOption(*cmd, r->ids);
        addJsonFlag(*cmd, ctx);
        // The bindings are captured through init-captures, because C++17 lambdas cannot capture
        // structured bindings directly.
        cmd->callback([&ctx, r, operation = operation, done = done] {
            ctx.action = [&ctx, r, operation, done] { return runReset(ctx, *r, operation, done); };
        });
    }

    auto* head = app.add_subcommand("head-codes", "Head characteristic mode and codes of one controller");
    head->require_subcommand(1);
    // get and set parse into separate objects, so options of one never reach the other.
    auto g = std::make_shared<HeadCodeArgs>();
    auto* get = head->add_subcommand("get", "Read the mode and the three codes");
    get->add_option("--id", g->id, "Controller ID")->required()->check(CLI::Range(0, 7));
    addJsonFlag(*get, ctx);
    get->callback([&ctx, g] { ctx.action = [&ctx, g] { return runHeadCodes(ctx, *g, false); }; });
    auto s = std::make_shared<HeadCodeArgs>();
    auto* set = head->add_subcommand("set", "Write the mode and, in compatible mode, the codes");
    set->add_option("--id", s->id, "Controller ID")->required()->check(CLI::Range(0, 7));
    set->add_option("--mode", s->mode, "set or compatible")->check(CLI::IsMember({"set", "compatible"}));
    set->add_option("--sus", s->codes[0], "SUS code, 10 characters");
    set->add_option("--fe", s->codes[1], "Fe code, 10 characters");
    set->add_option("--al", s->codes[2], "Al code, 10 characters");
    set->callback([&ctx, s] { ctx.action = [&ctx, s] { return runHeadCodes(ctx, *s, true); }; });
}

} // namespace tavimo::cli
