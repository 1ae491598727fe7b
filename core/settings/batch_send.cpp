/*
 * Writes one controller's settings from the model through a fixed sequence of steps. The sequence
 * is head type check, memory switch, the record's common items, application mode, display scaling,
 * voltage scaling, the memory items, and last the judgement limits. Sender holds the context, the
 * model and the target, advances the optional progress once per step, and returns the first
 * failing step's code, so nothing later is sent. Most items are read and only written when they
 * differ, each write followed by the context's send pause. batchSend runs this for each controller
 * the shared batch loop visits, using that record's MEMORY_NO.
 */
#include "settings/batch_send.h"

#include "settings/batch_loop.h"
#include "settings/item_commands.h"
#include "catalog/failure_codes.h"
#include "text/four_decimals.h"


namespace tavimo::settings {

namespace {

using link::Scaling;
namespace cmd = link::cmd;

constexpr int kOk = shell::kOutcomeOk;

enum ScalingMode { kNoScaling = 0, kOnePoint = 1, kTwoPoints = 2, kInversionOnly = 3 };

class Sender {
public:
    Sender(OperationContext& ctx, const SettingsModel& model, int id, int memory, BatchProgress* progress)
        : ctx_(ctx), cmds_(ctx.commands), model_(model), id_(id), memory_(memory), progress_(progress)
    {
    }

    int run()
    {
        // A bad ID fails as the head-type step before progress moves or anything is read.
        if (!isValidControllerId(id_)) return kStepHeadType;
        step();
        // A head type mismatch returns before the memory switch, so the controller keeps its
        // memory.
        if (int code = headType(); code != kOk) return code;
        step();
        if (!isValidMemory(memory_)) return kStepMemory;
        if (!compareWrite(cmd::MM, memory_)) return kStepMemory;
        for (const CommonItemCommand& item : commonItemCommands()) {
            step();
            // Common items whose transfer switch is off are passed over, but they still take their
            // progress step.
            if (!(record().*item.transferSwitch)) continue;
            if (!compareWrite(*item.command, record().*item.member)) return item.failureCode;
        }
        const MemorySettings& m = memorySettings(model_, id_, memory_);
        step();
        if (!compareWrite(cmd::AP, m.APPLI_MODE)) return kStepApplicationMode;
        step();
        if (!writeScaling(Scaling::Display, m)) return kStepScaling;
        step();
        if (!writeScaling(Scaling::Voltage, m)) return kStepScaling;
        // The screen mode is read once per controller and used for every memory item's sendsItem
        // test.
        const bool bufferingScreen = ctx_.shared.screenMode.load() == static_cast<int>(measure::ScreenMode::Buffering);
        for (const MemoryItemCommand& item : memoryItemCommands()) {
            step();
            if (!sendsItem(item.when, m, bufferingScreen)) continue;
            bool ok = item.intCommand ? compareWrite(*item.intCommand, m.*item.intMember)
                                      : compareWrite(*item.realCommand, m.*item.realMember);
            if (!ok) return item.failureCode;
        }
        step();
        return limits(m) ? kOk : kStepLimits;
    }

private:
    const ControllerSettings& record() const { return model_.controllers[static_cast<std::size_t>(id_)]; }
    void step()
    {
        if (progress_) progress_->advance();
    }

    int headType()
    {
        int type = 0, controllerCode = 0;
        const bool ok = cmds_.readHeadType(id_, type, controllerCode, true);
        // The pause follows the head-type read whether or not the read worked.
        ctx_.sendPause();
        if (!ok) return kStepHeadType;
        // A read that works but names another head type returns the mismatch outcome instead of a
        // step code.
        return type == record().SENSOR_TYPE ? kOk : shell::kOutcomeHeadMismatch;
    }

    // Read; write the model's value only when the controller holds another
    // one, and pause after the write whether it worked or not.
    bool compareWrite(const link::IntCommand& c, long long wanted)
    {
        int held = 0;
        // A failed read fails the step without writing anything.
        if (!cmds_.read(c, id_, held, true)) return false;
        if (held == wanted) return true;
        const bool ok = cmds_.write(c, id_, wanted, true);
        ctx_.sendPause();
        return ok;
    }

    bool compareWrite(const link::RealCommand& c, double wanted)
    {
        double held = 0;
        if (!cmds_.read(c, id_, held, true)) return false;
        // Real values that agree at four decimals count as already held; e.g. a wanted 1.23456
        // against a held 1.2346 is not rewritten.
        if (text::sameAtFourDecimals(wanted, held)) return true;
        const bool ok = cmds_.write(c, id_, wanted, true);
        ctx_.sendPause();
        return ok;
    }

    // Written without reading and without a pause: one write by the mode.
    bool writeScaling(Scaling s, const MemorySettings& m)
    {
        const bool display = s == Scaling::Display;
        // The mode picks the single write command; the scaling's other fields are sent only as far
        // as that command carries them.
        switch (display ? m.D_SCALE_MODE : m.V_SCALE_MODE) {
        case kOnePoint: {
            link::OnePointScaling one{display ? m.D_SENSE_VALUE_1 : m.V_SENSE_VALUE_1,
                                      display ? m.D_SCALE_OFFSET : m.V_SCALE_OFFSET};
            // The && means the slope is not written when the one-point write fails; slope index 0
            // is display and 1 is voltage.
            return cmds_.writeOnePoint(s, id_, one, true) &&
                   cmds_.writeSlope(id_, display ? 0 : 1, display ? m.D_SCALE_SLOPE : m.V_SCALE_SLOPE, true);
        }
        case kTwoPoints: {
            link::TwoPointScaling two{
                display ? m.D_SENSE_VALUE_A : m.V_SENSE_VALUE_A, display ? m.D_SCALE_VALUE_A : m.V_SCALE_VALUE_A,
                display ? m.D_SENSE_VALUE_B : m.V_SENSE_VALUE_B, display ? m.D_SCALE_VALUE_B : m.V_SCALE_VALUE_B};
            return cmds_.writeTwoPoint(s, id_, two, true);
        }
        // Inversion only sends just the direct flag of the chosen scaling.
        case kInversionOnly: return cmds_.writeInversion(s, id_, display ? m.D_SCALE_DIRECT : m.V_SCALE_DIRECT, true);
        case kNoScaling: return cmds_.writeNoScaling(s, id_, true);
        }
        // A mode no item stands for (only from a hand-edited file) is refused
        // like any value a command cannot carry: it must not switch the
        // controller's scaling off.
        return false;
    }

    // All three limits are written, at four decimals, when any one differs.
    bool limits(const MemorySettings& m)
    {
        link::JudgementLimits held;
        // Failing to read the limits fails the step before any write.
        if (!cmds_.readLimits(id_, held, true)) return false;
        const link::JudgementLimits wanted{text::atFourDecimals(m.HI_TH_LEVEL), text::atFourDecimals(m.LO_TH_LEVEL),
                                           text::atFourDecimals(m.HYS_LEVEL)};
        // Only the wanted values are rounded to four decimals; the held ones are compared as the
        // controller returned them.
        if (wanted.upper == held.upper && wanted.lower == held.lower && wanted.hysteresis == held.hysteresis)
            return true;
        // The three limits go out in one write, with no send pause after it.
        return cmds_.writeLimits(id_, wanted, true);
    }

    OperationContext& ctx_;
    link::CommandSet& cmds_;
    const SettingsModel& model_;
    const int id_;
    const int memory_;
    BatchProgress* progress_;
};

} // namespace

int sendController(OperationContext& ctx, const SettingsModel& model, int id, int memory, BatchProgress* progress)
{
    return Sender(ctx, model, id, memory, progress).run();
}

BatchResult batchSend(OperationContext& ctx, const SettingsModel& model)
{
    BatchResult result;
    if (!ctx.active.online()) return result;
    result.code = runBatchLoop(ctx, shell::BatchKind::Send, result, [&](int id, BatchProgress& progress) {
        // The memory comes from the record's MEMORY_NO, so sendController rejects an out-of-range
        // number as the memory step.
        return sendController(ctx, model, id, model.controllers[static_cast<std::size_t>(id)].MEMORY_NO, &progress);
    });
    return result;
}

} // namespace tavimo::settings
