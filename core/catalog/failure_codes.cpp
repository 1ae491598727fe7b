/*
 * Maps operation failure codes and batch outcome codes to catalog messages and shows them through
 * an Operator. failureReport decides the message and whether the application ends, per code and
 * context; reportFailure looks the text up in the catalog's current language and hands it to the
 * operator. The outcome functions route batch codes to the numbered send and receive lists.
 */
#include "catalog/failure_codes.h"

#include "catalog/catalog.h"
#include "catalog/message_lists.h"

namespace tavimo::shell {

FailureReport failureReport(FailureContext context, int code)
{
    // A code that only some contexts know breaks out of the switch and ends in the fallback, like
    // any unlisted code: 400 raised by an Operation gives ProgramError and terminates.
    switch (code) {
    case kCodeOk: return {};
    case kCodePortNotOpened:
        if (context == FailureContext::GoingOnline) return {Msg::PortOpenFailed, false};
        break;
    case kCodeScanFailed:
        if (context == FailureContext::GoingOnline) return {std::nullopt, false};
        break;
    case kCodeWorkerNotPaused:
        if (context == FailureContext::GoingOffline) return {Msg::OfflineFailed, true};
        // 500 and 501 terminate in every context; only the text depends on the context.
        return {Msg::WorkerPauseFailed, true};
    case kCodeWorkerNotResumed:
        if (context == FailureContext::GoingOnline) return {Msg::OnlineFailed, true};
        return {Msg::WorkerResumeFailed, true};
    case kCodeSettingTransfer:
        if (context == FailureContext::Operation) return {Msg::SettingSendFailed, false};
        break;
    case kCodeCommunicationError:
        if (context == FailureContext::Operation) return {Msg::CommunicationErrorStop, false};
        break;
    case kCodeSharedBuffer:
        if (context == FailureContext::Operation) return {Msg::SharedBufferFailure, false};
        break;
    // File codes give the same message in every context and never terminate.
    case kCodeFileOpen: return {Msg::FileOpenFailed, false};
    case kCodeFileRead: return {Msg::FileReadFailed, false};
    case kCodeFileCreate: return {Msg::FileCreateFailed, false};
    case kCodeFileWrite: return {Msg::FileWriteFailed, false};
    case kCodeFileBackup: return {Msg::BackupFailed, false};
    default: break;
    }
    return {Msg::ProgramError, true};
}

void reportFailure(Operator& op, FailureContext context, int code)
{
    const FailureReport r = failureReport(context, code);
    // The message is shown before termination is requested; kCodeOk does neither.
    if (r.message) op.showMessage(Catalog::instance().text(*r.message));
    if (r.terminates) op.requestTermination();
}

std::optional<Msg> outcomeMessage(BatchKind kind, int outcome)
{
    // 100 is checked first, so it never reaches the numbered lists.
    if (outcome == kOutcomeHeadMismatch) return Msg::HeadMismatchSkip;
    if (kind == BatchKind::Receive) {
        // The memory switch of a receive shares the send list's text.
        if (outcome == kOutcomeMemorySwitchFailed) return sendFailureMessage(2);
        // 0, 99 and anything outside 1..25 give nullopt here.
        return receiveFailureMessage(outcome);
    }
    return sendFailureMessage(outcome);
}

bool knownOutcome(BatchKind kind, int outcome)
{
    if (outcome == kOutcomeOk || outcome == kOutcomeHeadMismatch) return true;
    if (outcome >= 1 && outcome <= kBatchFailureCodes) return true;
    return kind == BatchKind::Receive && (outcome == kOutcomeMemorySwitchFailed || outcome == kOutcomeSkipped);
}

std::string controllerMessage(int id, const std::string& text)
{
    // For id 3 the result is the ErrorIdPrefix text, then "3", a line break and the given text.
    return Catalog::instance().text(Msg::ErrorIdPrefix) + std::to_string(id) + "\n" + text;
}

std::string controllerMessage(int id, Msg text)
{
    return controllerMessage(id, Catalog::instance().text(text));
}

} // namespace tavimo::shell
