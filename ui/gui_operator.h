// The windows' Operator and LinkReporter: message boxes captioned "Tavimo",
// the progress window ProgressDialog, the wait cursor, and the fatal exit.
// After a termination has been requested nothing more is shown: the operations
// that are still unwinding meet failures that only repeat the first one; nor
// once the program closes (hush).
#pragma once

#include "link/link_reporter.h"
#include "catalog/operator.h"

#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tavimo::ui {

class ProgressDialog;

// YesNoDefaultNo: Yes and No with No preselected. OkCancel answers Yes for OK.
enum class QuestionKind { Message, YesNo, YesNoCancel, YesNoDefaultNo, OkCancel };

class GuiOperator : public shell::Operator, public link::LinkReporter {
public:
    explicit GuiOperator(QWidget* owner = nullptr);
    ~GuiOperator() override;

    void setOwner(QWidget* owner) { owner_ = owner; }
    // Called once on the first termination request.
    void setTerminationHandler(std::function<void()> handler) { onTerminate_ = std::move(handler); }
    bool terminationRequested() const { return terminated_; }
    // The program is closing: no box is shown from now on (a message is
    // dropped, a question answered No or Cancel), so nothing holds the end.
    // A new main window speaks again.
    void hush(bool on = true) { hushed_ = on; }
    bool hushed() const { return hushed_; }

    // Replaces the message boxes (tests, scripted runs): called with the
    // kind and text, returns the answer (nothing counts as No/OK).
    using MessageHook = std::function<std::optional<shell::Answer>(QuestionKind, const QString&)>;
    void setMessageHook(MessageHook hook) { hook_ = std::move(hook); }

    void showMessage(const std::string& text) override;
    bool askYesNo(const std::string& text) override;
    bool askYesNoDefaultNo(const std::string& text) override;
    shell::Answer askYesNoCancel(const std::string& text) override;
    bool askOkCancel(const std::string& text) override;
    void progressBegin(int max) override;
    void progressSet(int value) override;
    void progressEnd() override;
    void setBusy(bool busy) override;
    // Both may come from a thread that runs line work for the window (the
    // scan of going online): there they are queued and shown on the
    // window's thread, in order, by deliverLinkMessages (called by whoever
    // waits for that work, and from the event loop in any case).
    void requestTermination() override;
    void showLinkMessage(link::LinkMessage message) override;
    void deliverLinkMessages();

    // A message box of the windows themselves, captioned "Tavimo".
    void message(const QString& text);
    bool ask(const QString& text);
    // OK / Cancel.
    bool askOk(const QString& text);
    // Yes/No with No preselected (Enter answers No).
    bool askDefaultNo(const QString& text);
    int busyDepth() const { return busy_; }
    int progressDepth() const { return static_cast<int>(progress_.size()); }
    // While set, progress is shown on this bar (a wait window with its own
    // text and Cancel) instead of a ProgressDialog of its own; a
    // ProgressDialog already open hands its range and position over and
    // closes.
    void setProgressBar(QProgressBar* bar);

private:
    std::optional<shell::Answer> showBox(QuestionKind kind, const QString& text);

    QPointer<QWidget> owner_;
    std::function<void()> onTerminate_;
    MessageHook hook_;
    bool terminated_ = false;
    bool hushed_ = false;
    int busy_ = 0;
    std::vector<std::unique_ptr<ProgressDialog>> progress_; // nullptr: shown on bar_
    QPointer<QProgressBar> bar_;
    // Link reports from other threads: a message, or nothing for the
    // termination request.
    std::mutex queuedLock_;
    std::vector<std::optional<link::LinkMessage>> queued_;
    std::unique_ptr<QObject> mailbox_; // lives on the window's thread
};

} // namespace tavimo::ui
