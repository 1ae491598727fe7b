/*
 * Turns a buffering procedure and a failure code into the message to show and whether the
 * application must end, then carries that report out through the operator. bufferingFailure
 * switches on the code first and checks the procedure second. A code that belongs to the procedure
 * gives its message; any other code falls through to the program-error report, which ends the
 * application. reportBufferingFailure applies that report to the operator.
 */
#include "buffering/buffering_failures.h"

#include "catalog/catalog.h"

namespace tavimo::buffering {

namespace {

using shell::FailureReport;
using shell::Msg;

// A report that shows its message and lets the application go on.
FailureReport message(Msg m)
{
    return {m, false};
}

// A report that shows its message and ends the application.
FailureReport fatal(Msg m)
{
    return {m, true};
}

// Only the File procedure owns the dialog and file codes.
bool fileProcedure(Procedure p)
{
    return p == Procedure::File;
}

} // namespace

FailureReport bufferingFailure(Procedure p, int code)
{
    switch (code) {
    case kCodeOk:
    // Success and refusal give an empty report, so nothing is shown.
    case kCodeRefused: return {};
    case kCodeSharedBuffer:
        // Selection gets its own ID-change message for this code; every other procedure gets the
        // shared-buffer message.
        return message(p == Procedure::Selection ? Msg::IdChangeFailed : Msg::SharedBufferFailure);
    case kCodeSettingTransfer:
        if (p == Procedure::Closing) return message(Msg::BufferingEndFailed);
        if (p == Procedure::Toggle || p == Procedure::AutoEnd) return message(Msg::SettingSendFailed);
        // Under Readout, Settings, Selection or File, 402 falls through to the program error.
        break;
    case kCodeReadoutNotPossible:
        if (p == Procedure::Readout) return message(Msg::ReadoutNotPossible);
        break;
    case kCodeReadoutFailed:
        if (p == Procedure::Readout) return message(Msg::ReadoutFailed);
        break;
    case kCodeReadoutCancelled:
        if (p == Procedure::Readout) return message(Msg::DataReceiveStopped);
        break;
    case kCodeWorkerNotPaused:
        // Closing the screen knows no pause failure of its own and reports
        // it as a program error; both end the application.
        return fatal(p == Procedure::Closing ? Msg::ProgramError : Msg::WorkerPauseFailed);
    case kCodeWorkerNotResumed:
        return fatal(p == Procedure::Closing ? Msg::ProgramError : Msg::WorkerResumeFailed);
    case kCodeDialogCancelled:
        // A cancelled file dialog is silent, but only under File.
        if (fileProcedure(p)) return {};
        break;
    case kCodeFileNotFound:
        if (fileProcedure(p)) return message(Msg::FileNotFound);
        break;
    case kCodeFileRead:
        if (fileProcedure(p)) return message(Msg::FileReadFailed);
        break;
    case kCodeFileCreate:
        if (fileProcedure(p)) return message(Msg::FileCreateFailed);
        break;
    case kCodeFileWrite:
        if (fileProcedure(p)) return message(Msg::FileWriteFailed);
        break;
    case kCodeFileBackup:
        if (fileProcedure(p)) return message(Msg::BackupFailed);
        break;
    default: break;
    }
    // For example, kCodeFileWrite reported under Procedure::Readout reaches this line and ends the
    // application.
    return fatal(Msg::ProgramError);
}

void reportBufferingFailure(shell::Operator& op, Procedure p, int code)
{
    const FailureReport r = bufferingFailure(p, code);
    // The message is shown before termination is requested.
    if (r.message) op.showMessage(shell::Catalog::instance().text(*r.message));
    if (r.terminates) op.requestTermination();
}

} // namespace tavimo::buffering
