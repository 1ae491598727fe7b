/*
 * Sends or receives one controller's head characteristic mode and its three per-material codes.
 * Both public calls hand a body function to transfer, which checks the line is online, holds the
 * busy state, pauses the polling worker, runs the body, resumes the worker, and then shows either
 * the failure or the finished message. The bodies work directly on the caller's HeadCodeFields. On
 * receive, the fields are changed only after a valid mode has been read.
 */
#include "settings/head_codes.h"

#include "settings/batch_loop.h"
#include "catalog/catalog.h"

namespace tavimo::settings {

namespace {

using shell::Msg;

constexpr int kSetHead = 0;
constexpr int kCompatible = 1;

// Indexed by material 0..2 in the same order as the skipped-code table in invalidCodeMessage.
constexpr std::array<Msg, kHeadMaterials> kSendFailed{Msg::SusCodeSendFailed, Msg::FeCodeSendFailed,
                                                      Msg::AlCodeSendFailed};

void show(OperationContext& ctx, Msg text)
{
    ctx.op.showMessage(shell::Catalog::instance().text(text));
}

// The transfer with the worker paused: 0 or 100. 100 is reported by the
// caller once the worker runs again.
int sendPaused(OperationContext& ctx, int id, HeadCodeFields& fields)
{
    // A failed mode write stops the body before any code is sent.
    if (!ctx.commands.write(link::cmd::HH, id, fields.mode, true)) return shell::kCodeCommunicationError;
    if (fields.mode == kCompatible) {
        for (int k = 0; k < kHeadMaterials; ++k) {
            const std::string& code = fields.codes[static_cast<std::size_t>(k)];
            // An invalid code or a failed code write only shows a message and the loop goes on, so
            // per-material problems never turn the result into a failure code.
            if (!link::validHeadCode(code))
                show(ctx, invalidCodeMessage(k));
            else if (!ctx.commands.writeHeadCode(id, k, code, true))
                show(ctx, kSendFailed[static_cast<std::size_t>(k)]);
        }
    } else if (fields.mode == kSetHead) {
        // In set-head mode no code is sent and the window's code fields are emptied.
        for (auto& code : fields.codes) code.clear();
    }
    return shell::kCodeOk;
}

int receivePaused(OperationContext& ctx, int id, HeadCodeFields& fields)
{
    int mode = 0;
    // A failed read or a mode other than 0 or 1 returns before the fields are touched.
    if (!ctx.commands.read(link::cmd::HH, id, mode, true) || (mode != kSetHead && mode != kCompatible))
        return shell::kCodeCommunicationError;
    fields.mode = mode;
    for (int k = 0; k < kHeadMaterials; ++k) {
        std::string& field = fields.codes[static_cast<std::size_t>(k)];
        // Each field is cleared first, so it ends empty in set-head mode, when the code read
        // fails, or when the answer is empty. For example, the answer "2XYZ" leaves "XYZ".
        field.clear();
        std::string answer;
        // The answer is the material digit followed by the code.
        if (mode == kCompatible && ctx.commands.readHeadCode(id, k, answer, true) && !answer.empty())
            field = answer.substr(1);
    }
    return shell::kCodeOk;
}

using PausedTransfer = int (*)(OperationContext&, int, HeadCodeFields&);

int transfer(OperationContext& ctx, int id, HeadCodeFields& fields, PausedTransfer body, Msg finished)
{
    // Offline, only the message is shown and kCodeOk is returned with the fields untouched.
    if (!ctx.active.online()) {
        show(ctx, Msg::DoItOnline);
        return shell::kCodeOk;
    }
    int code = shell::kCodeOk;
    {
        // The inner scope ends the busy state and the worker pause before the failure or finished
        // message is shown.
        shell::BusyScope busy(ctx.op);
        link::WorkerPause pause(ctx.worker);
        if (!pause.paused()) return reportOperationFailure(ctx, shell::kCodeWorkerNotPaused);
        try {
            code = body(ctx, id, fields);
        } catch (const std::exception&) {
            code = shell::kCodeInternal;
        }
        // Resume is tried for every body outcome. A failed resume only replaces kCodeOk, so an
        // earlier error code is the one reported.
        const bool resumed = pause.resume();
        // After a communication error the worker's resume result is not looked at.
        if (code == shell::kCodeOk && !resumed) code = shell::kCodeWorkerNotResumed;
    }
    if (code != shell::kCodeOk) return reportOperationFailure(ctx, code);
    show(ctx, finished);
    return code;
}

} // namespace

Msg invalidCodeMessage(int material)
{
    static constexpr std::array<Msg, kHeadMaterials> skipped{Msg::SkipSusInvalidCode, Msg::SkipFeInvalidCode,
                                                             Msg::SkipAlInvalidCode};
    // at() throws std::out_of_range for a material outside 0..2.
    return skipped.at(static_cast<std::size_t>(material));
}

int sendHeadCodes(OperationContext& ctx, int id, HeadCodeFields& fields)
{
    return transfer(ctx, id, fields, sendPaused, Msg::HeadCodeSendFinished);
}

int receiveHeadCodes(OperationContext& ctx, int id, HeadCodeFields& fields)
{
    return transfer(ctx, id, fields, receivePaused, Msg::HeadCodeReceiveFinished);
}

} // namespace tavimo::settings
