/*
 * Answers the core's questions with message boxes and shows its progress and busy state. Every box
 * goes through showBox, which checks in turn for termination, hushing, the test hook, and only
 * then the real box. Progress is a stack with one entry per progressBegin, each entry being an own
 * ProgressDialog or nullptr when the level is shown on an external bar. Link reports from other
 * threads are queued under queuedLock_ and replayed on the window's thread through mailbox_.
 */
#include "ui/gui_operator.h"

#include "catalog/language.h"
#include "ui/progress_dialog.h"
#include "ui/qt_text.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <algorithm>

namespace tavimo::ui {

GuiOperator::GuiOperator(QWidget* owner) : owner_(owner), mailbox_(std::make_unique<QObject>()) {}

// Restores every wait cursor setBusy still holds, so none outlives the operator.
GuiOperator::~GuiOperator()
{
    while (busy_ > 0) setBusy(false);
}

std::optional<shell::Answer> GuiOperator::showBox(QuestionKind kind, const QString& text)
{
    // Only messages are dropped here; askYesNo, askOk, askDefaultNo and askYesNoCancel check
    // terminated_ themselves before any question is shown.
    if (terminated_ && kind == QuestionKind::Message) return std::nullopt;
    if (hushed_) {
        if (kind == QuestionKind::Message) return std::nullopt;
        return kind == QuestionKind::YesNoCancel ? shell::Answer::Cancel : shell::Answer::No;
    }
    // The hook skips the cursor and the box; its empty answer never equals Yes, so the boolean
    // askers read it as false and askYesNoCancel as Cancel.
    if (hook_) return hook_(kind, text);
    // The normal arrow while the box waits for the user.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const QString caption = qs(shell::kMessageCaption);
    std::optional<shell::Answer> answer;
    switch (kind) {
    case QuestionKind::Message:
        QMessageBox::information(owner_, caption, text);
        break;
    case QuestionKind::YesNo:
    case QuestionKind::YesNoDefaultNo: {
        // NoButton leaves the choice of the default button to QMessageBox itself.
        const auto preselected = kind == QuestionKind::YesNoDefaultNo ? QMessageBox::No : QMessageBox::NoButton;
        answer = QMessageBox::question(owner_, caption, text, QMessageBox::Yes | QMessageBox::No, preselected) ==
                         QMessageBox::Yes
                     ? shell::Answer::Yes
                     : shell::Answer::No;
        break;
    }
    case QuestionKind::OkCancel:
        // OK is reported as Yes so that askOk can test the same value as the Yes/No questions.
        answer = QMessageBox::question(owner_, caption, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok
                     ? shell::Answer::Yes
                     : shell::Answer::No;
        break;
    case QuestionKind::YesNoCancel: {
        const auto b = QMessageBox::question(owner_, caption, text,
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        answer = b == QMessageBox::Yes ? shell::Answer::Yes : b == QMessageBox::No ? shell::Answer::No
                                                                                   : shell::Answer::Cancel;
        break;
    }
    }
    // Pops the arrow pushed above, so each box leaves the cursor stack as it found it; a Message
    // leaves the answer empty.
    QApplication::restoreOverrideCursor();
    return answer;
}

void GuiOperator::message(const QString& text) { showBox(QuestionKind::Message, text); }

bool GuiOperator::ask(const QString& text) { return showBox(QuestionKind::YesNo, text) == shell::Answer::Yes; }

bool GuiOperator::askOk(const QString& text)
{
    return !terminated_ && showBox(QuestionKind::OkCancel, text) == shell::Answer::Yes;
}

bool GuiOperator::askDefaultNo(const QString& text)
{
    return !terminated_ && showBox(QuestionKind::YesNoDefaultNo, text) == shell::Answer::Yes;
}

void GuiOperator::showMessage(const std::string& text) { message(qs(text)); }

bool GuiOperator::askYesNo(const std::string& text) { return !terminated_ && ask(qs(text)); }

bool GuiOperator::askYesNoDefaultNo(const std::string& text) { return askDefaultNo(qs(text)); }

bool GuiOperator::askOkCancel(const std::string& text) { return askOk(qs(text)); }

shell::Answer GuiOperator::askYesNoCancel(const std::string& text)
{
    if (terminated_) return shell::Answer::Cancel;
    return showBox(QuestionKind::YesNoCancel, qs(text)).value_or(shell::Answer::Cancel);
}

void GuiOperator::progressBegin(int max)
{
    // With a bar set, a nested begin restarts the bar at 0..max and pushes nullptr, so each
    // progressEnd still pops exactly one level.
    if (bar_) {
        bar_->setRange(0, max);
        bar_->setValue(0);
        progress_.push_back(nullptr);
        return;
    }
    auto dialog = std::make_unique<ProgressDialog>(owner_);
    dialog->setRange(0, max);
    // Counted before it paints: the events it lets through come with a
    // progress window open.
    ProgressDialog* shown = dialog.get();
    progress_.push_back(std::move(dialog));
    shown->showNow();
}

void GuiOperator::setProgressBar(QProgressBar* bar)
{
    bar_ = bar;
    // Acts only when the innermost level is an own dialog: its range and value move to the bar,
    // then reset destroys the dialog and leaves nullptr, so later progressSet calls go to the bar.
    if (!bar || progress_.empty() || !progress_.back()) return;
    const QProgressBar* open = progress_.back()->bar();
    bar->setRange(open->minimum(), open->maximum());
    bar->setValue(open->value());
    progress_.back().reset();
}

void GuiOperator::progressSet(int value)
{
    if (progress_.empty()) return;
    // The bar's value is clamped, e.g. 12 on a 0..10 bar shows 10.
    if (progress_.back()) progress_.back()->setPosition(value);
    else if (bar_) bar_->setValue(std::clamp(value, bar_->minimum(), bar_->maximum()));
}

void GuiOperator::progressEnd()
{
    // Popping an own level destroys its dialog; an extra progressEnd on an empty stack is ignored.
    if (!progress_.empty()) progress_.pop_back();
}

void GuiOperator::setBusy(bool busy)
{
    if (busy) {
        ++busy_;
        // Each busy call pushes one wait cursor, and each matching false pops one; a false with
        // nothing pushed is ignored.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busy_ > 0) {
        --busy_;
        QApplication::restoreOverrideCursor();
    }
}

namespace {

bool onWindowThread()
{
    // Without an application instance this is false, so the report is queued.
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

void GuiOperator::deliverLinkMessages()
{
    std::vector<std::optional<link::LinkMessage>> queued;
    {
        std::lock_guard lock(queuedLock_);
        // The queue is swapped out under the lock so the boxes, which run event loops, are shown
        // without holding it; reports arriving meanwhile collect in the fresh queue.
        queued.swap(queued_);
    }
    for (const auto& m : queued) {
        // An empty entry stands for a termination request.
        if (m) showLinkMessage(*m);
        else requestTermination();
    }
}

void GuiOperator::requestTermination()
{
    if (!onWindowThread()) {
        std::lock_guard lock(queuedLock_);
        queued_.emplace_back(std::nullopt);
        // mailbox_ lives on the window's thread, so the queued call runs there; any call drains
        // the whole queue, and a later call may find it empty.
        QMetaObject::invokeMethod(mailbox_.get(), [this] { deliverLinkMessages(); }, Qt::QueuedConnection);
        return;
    }
    // Only the first request sets the flag and calls the handler.
    if (terminated_) return;
    terminated_ = true;
    if (onTerminate_) onTerminate_();
}

void GuiOperator::showLinkMessage(link::LinkMessage m)
{
    if (!onWindowThread()) {
        std::lock_guard lock(queuedLock_);
        queued_.emplace_back(m);
        QMetaObject::invokeMethod(mailbox_.get(), [this] { deliverLinkMessages(); }, Qt::QueuedConnection);
        return;
    }
    // Every link message other than AlarmNotCleared is shown as a program error.
    message(msgText(m == link::LinkMessage::AlarmNotCleared ? shell::Msg::AlarmCannotRemove
                                                            : shell::Msg::ProgramError));
}

} // namespace tavimo::ui
