// calibrate, calc get / calc set: three-point calibration one step per call,
// and the A+B / A-B calculation settings.
#include "cli/cli_context.h"
#include "cli/command_output.h"
#include "cli/command_records.h"
#include "cli/online_session.h"
#include "cli/subcommands.h"
#include "cli/terminal_operator.h"

#include "calibration/calculation_setting.h"
#include "calibration/calibration_procedure.h"
#include "settings/calibration_launch.h"
#include "catalog/catalog.h"
#include "catalog/failure_codes.h"

#include <charconv>
#include <iostream>

namespace tavimo::cli {

namespace {

// `step` is one of the five IsMember names; `memory` matters only for the start step.
struct CalibrateArgs {
    int id = 0;
    std::string step;
    std::string memory = "all";
};

// Entries are positional and may be empty. runCalcSet then sends a model whose calculation rows
// all keep their default values.
struct CalcArgs {
    std::vector<std::string> entries;
};

// The index is the mode number, NONE 0, A+B 1, A-B 2. It is used both to print a mode and to parse
// one.
const char* const kModeNames[] = {"NONE", "A+B", "A-B"};

// One step of the calibration on controller `id`. The start step checks
// first that no calculation runs on it.
int runCalibrate(CliContext& ctx, const CalibrateArgs& a)
{
    useCliLanguage();
    calibration::CalibrationButton button{};
    // A step name without a matching button is a usage error, exit 2.
    if (!calibration::calibrationButtonFromName(a.step, button)) return kExitUsage;
    TerminalOperator op;
    int code = 0;
    {
        // The session is limited to the one controller being calibrated.
        OnlineSession session(ctx, op, {{a.id}});
        if (!session.goOnline()) return kExitFailed;
        if (!session.requireActive(a.id)) return kExitFailed;
        auto opCtx = session.context();
        // kStepEnd stays for the End button, which falls into the default branch.
        int value = calibration::kStepEnd;
        switch (button) {
        case calibration::CalibrationButton::Start: {
            auto pre = settings::checkCalibrationPrecondition(opCtx, a.id);
            if (!pre.allowed) return kExitFailed;
            // Only "current" picks the current memory; "all" and the default pick all memories.
            value = calibration::startStepValue(a.memory == "current" ? calibration::CalibrationTarget::CurrentMemory
                                                                      : calibration::CalibrationTarget::AllMemories);
            break;
        }
        case calibration::CalibrationButton::Zero: value = calibration::kStepZero; break;
        case calibration::CalibrationButton::Half: value = calibration::kStepHalf; break;
        case calibration::CalibrationButton::Full: value = calibration::kStepFull; break;
        default: break;
        }
        code = calibration::sendCalibrationStep(opCtx, a.id, value);
        // The finished message is shown only for a successful End step.
        if (code == 0 && button == calibration::CalibrationButton::End)
            op.showMessage(shell::Catalog::instance().text(shell::Msg::CalibrationFinished));
    }
    // The step is recorded on stdout only when the send succeeded and the operator was not
    // terminated.
    if (code != 0 || op.terminated()) return kExitFailed;
    ctx.output().record(calibrationRecord(a.id, a.step, a.memory));
    return kExitOk;
}

int runCalcGet(CliContext& ctx)
{
    useCliLanguage();
    TerminalOperator op;
    OnlineSession session(ctx, op);
    if (!session.goOnline()) return kExitFailed;
    const auto& active = session.active();
    int status = kExitOk;
    // A controller whose read fails gets a failure message and makes the exit status failed, but
    // the loop goes on with the others.
    for (int i = 0; i < active.activeCount(); ++i) {
        const int id = active.activeId(i);
        int mode = 0, partner = 0;
        if (!ctx.commands().readCalculation(id, mode, partner, true)) {
            ctx.output().failure(shell::controllerMessage(id, shell::Msg::SettingSendFailed));
            status = kExitFailed;
            continue;
        }
        // A mode outside 0..2 is printed as "?" instead of indexing past kModeNames.
        const char* name = mode >= 0 && mode <= 2 ? kModeNames[mode] : "?";
        ctx.output().record(calculationRecord(id, name, partner));
    }
    return status;
}

// "A+B:1:5" gives mode 1, A = 1, B = 5.
bool parseEntry(const std::string& text, settings::CalculationSetting& e)
{
    auto colon = text.find(':');
    if (colon == std::string::npos) return false;
    const std::string mode = text.substr(0, colon);
    int m = -1;
    for (int i = 0; i < 3; ++i)
        if (mode == kModeNames[i]) m = i;
    if (m < 0) return false;
    const char* p = text.data() + colon + 1;
    const char* end = text.data() + text.size();
    int a = 0, b = 0;
    auto r1 = std::from_chars(p, end, a);
    // The first number must be followed by ':'; "A+B:1" fails here because r1.ptr reaches the end.
    if (r1.ec != std::errc() || r1.ptr == end || *r1.ptr != ':') return false;
    auto r2 = std::from_chars(r1.ptr + 1, end, b);
    if (r2.ec != std::errc() || r2.ptr != end || a < 0 || a > 7 || b < 0 || b > 7) return false;
    e.ENABLED = true;
    e.MODE = m;
    e.ID_A = a;
    e.ID_B = b;
    return true;
}

int runCalcSet(CliContext& ctx, const CalcArgs& a)
{
    useCliLanguage();
    settings::SettingsModel model;
    // Too many entries is refused before the line is opened.
    if (a.entries.size() > static_cast<std::size_t>(calibration::kCalculationRows)) {
        std::cerr << "tavimo-cli: at most four calculation entries\n";
        return kExitUsage;
    }
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        // Entry i fills model.calculations[i]; the rows after the last entry keep the model's
        // default values.
        if (!parseEntry(a.entries[i], model.calculations[i])) {
            std::cerr << "tavimo-cli: an entry is TYPE:A:B with TYPE NONE, A+B or A-B and IDs 0..7, not "
                      << a.entries[i] << "\n";
            return kExitUsage;
        }
    }
    TerminalOperator op;
    OnlineSession session(ctx, op);
    if (!session.goOnline()) return kExitFailed;
    auto opCtx = session.context();
    // The entry check runs while online, before the dialog is built from the parsed model.
    const auto entry = calibration::checkCalculationEntry(opCtx); // says why it refuses
    if (entry.code != 0 || !entry.allowed) return kExitFailed;
    calibration::CalculationDialog dialog(model, true, session.active().activeCount());
    // The number of rows the dialog allows depends on how many controllers are connected, so this
    // limit can only be checked once online.
    if (a.entries.size() > static_cast<std::size_t>(dialog.activeRows())) {
        std::cerr << "tavimo-cli: " << session.active().activeCount() << " connected controllers allow "
                  << dialog.activeRows() << " calculation entries\n";
        return kExitUsage;
    }
    // The window moves a repeated ID out of the way; a script gets refused.
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        const auto& row = dialog.row(static_cast<int>(i));
        // Dialog row i is compared with entry i. Any difference means the dialog changed an ID,
        // and the command is refused instead of sending changed IDs.
        if (row.idA != model.calculations[i].ID_A || row.idB != model.calculations[i].ID_B) {
            op.showMessage(shell::Catalog::instance().text(shell::Msg::DuplicateId));
            return kExitUsage;
        }
    }
    // The dialog and the model are both passed; the exit status is ok only when the send returns 0
    // and the operator was not terminated.
    int code = calibration::sendCalculationSettings(opCtx, dialog, model);
    return code == 0 && !op.terminated() ? kExitOk : kExitFailed;
}

} // namespace

void addCalibrationCommands(CLI::App& app, CliContext& ctx)
{
    auto cal = std::make_shared<CalibrateArgs>();
    auto* calibrate = app.add_subcommand("calibrate", "One step of the three-point calibration");
    calibrate->add_option("--id", cal->id, "Controller ID")->required()->check(CLI::Range(0, 7));
    calibrate->add_option("--step", cal->step, "start, zero, half, full or end")
        ->required()
        ->check(CLI::IsMember({"start", "zero", "half", "full", "end"}));
    // --memory is accepted with any step but read only by the start step.
    calibrate->add_option("--memory", cal->memory, "Start step: all memories or the current one")
        ->check(CLI::IsMember({"all", "current"}));
    addJsonFlag(*calibrate, ctx);
    calibrate->callback([&ctx, cal] { ctx.action = [&ctx, cal] { return runCalibrate(ctx, *cal); }; });

    auto* calc = app.add_subcommand("calc", "A+B / A-B calculation settings");
    calc->require_subcommand(1);
    auto* get = calc->add_subcommand("get", "Each connected controller's calculation: ID, type, partner");
    addJsonFlag(*get, ctx);
    get->callback([&ctx] { ctx.action = [&ctx] { return runCalcGet(ctx); }; });
    auto args = std::make_shared<CalcArgs>();
    // `set` has no --json flag; runCalcSet records nothing on stdout, and its results are only the
    // exit status and stderr messages.
    auto* set = calc->add_subcommand("set", "Clear every calculation, then write the entries");
    set->add_option("entries", args->entries, "TYPE:A:B, e.g. A+B:0:1 (at most one per two controllers)");
    set->callback([&ctx, args] { ctx.action = [&ctx, args] { return runCalcSet(ctx, *args); }; });
}

} // namespace tavimo::cli
