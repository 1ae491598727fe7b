// BufferingWindow's handlers: the actions forwarded to the screen's core
// object, the file dialogs, the status and completion timers.
#include "ui/buffering/buffering_window.h"

#include "catalog/screen_keys.h"
#include "ui/buffering/settings_dialog.h"
#include "ui/busy_guard.h"
#include "ui/file_dialog.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "ui/screen_texts.h"
#include "files/csv_choice.h"

#include <QFileInfo>

#include <chrono>

namespace tavimo::ui {

namespace {

using Clock = buffering::MonitorClock;

// The controls an action disables.
constexpr const char* kActionControls[] = {"Button1", "Button2", "BitBtn2", "RadioGroup1", "Button3", "Button4"};

} // namespace

// Does nothing while the screen is busy or closed. Otherwise the named controls are disabled for
// the duration of the action. Afterwards renderControls enables them again by the screen's rules;
// their earlier state is not restored.
void BufferingWindow::runAction(const std::function<void()>& action, bool disableMain)
{
    if (screen_->busy() || screen_->closed()) return;
    {
        // The main window stays disabled for a modal action (the readout).
        BusyGuard busy(disableMain ? std::initializer_list<QWidget*>{&main_} : std::initializer_list<QWidget*>{});
        for (const char* name : kActionControls)
            if (auto* w = findChild<QWidget*>(QString::fromLatin1(name))) w->setEnabled(false);
        action();
    }
    // After a fatal end the screen is left as it is: no data is shown and no timer is started.
    if (main_.fatalEnded()) return;
    // Only actions refresh the points and the grid; render alone redraws just the mark.
    showData();
    render();
    scheduleCompletion();
}

void BufferingWindow::controllerChosen(int position)
{
    // Unsaved read data is offered for keeping first; No shows the
    // selected controller again.
    runAction([this, position] { screen_->pickController(position); });
}

void BufferingWindow::reselect()
{
    runAction([this] { screen_->reselect(); });
}

void BufferingWindow::startStopClicked()
{
    runAction([this] { screen_->toggle(); });
}

void BufferingWindow::readClicked()
{
    // Only a read gets the progress window with Cancel. Resetting the flag afterwards sends other
    // progress to the plain window.
    op_.setCancellable(true);
    runAction([this] { screen_->read(); }, true);
    op_.setCancellable(false);
}

void BufferingWindow::settingClicked()
{
    runAction([this] {
        // The test hook, when set, replaces the real settings dialog. Either one runs inside
        // openSettings.
        screen_->openSettings([this] {
            if (settingsDialog_)
                settingsDialog_();
            else
                BufferingSettingsDialog::run(record_, op_, this);
        });
    });
}

waveform::CsvFormat BufferingWindow::csvFormat() const
{
    const files::CsvChoice csv = files::configuredCsvChoice(main_.session().config.environment);
    return {csv.separator, csv.decimal};
}

QString BufferingWindow::chooseFile(BufferingFileKind kind)
{
    const bool save = kind == BufferingFileKind::Save;
    // The start folder comes from the configuration the screen would save, so it follows the
    // folders used last in this session.
    const buffering::BufferScreenConfig c = screen_->configToSave();
    const QString folder = qs(save ? c.DATABUFF_SAVEFOLDER : c.DATABUFF_OPENFOLDER);
    if (chooser_) return chooser_(kind, folder);
    const QObject* holder = findChild<QObject*>(save ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1"));
    return chooseCatalogFile(this, holder, folder, save).path;
}

void BufferingWindow::loadClicked()
{
    // The order matters: a cancelled dialog returns before mayDiscardData, so the question about
    // unsaved data is asked only once a file was chosen.
    if (screen_->busy()) return;
    const QString path = chooseFile(BufferingFileKind::Load);
    if (path.isEmpty()) return; // cancelled: nothing changes
    if (!screen_->mayDiscardData()) return;
    runAction([this, path] { screen_->load(std::filesystem::path(utf8(path)), csvFormat()); });
}

void BufferingWindow::saveClicked()
{
    // With no data, Save returns before any dialog opens.
    if (screen_->busy() || screen_->data().empty()) return;
    const QString path = chooseFile(BufferingFileKind::Save);
    if (path.isEmpty()) return;
    runAction([this, path] {
        screen_->save(std::filesystem::path(utf8(path)), shell::Catalog::instance().language(), csvFormat());
    });
}

bool BufferingWindow::mayCloseScreen()
{
    return screen_->mayDiscardData();
}

void BufferingWindow::displaySwitchClicked()
{
    // Unlike the actions, the display switch neither disables controls nor reloads the points and
    // grid.
    screen_->view().displaySwitched();
    render();
}

void BufferingWindow::statusTick()
{
    // Ticks that come while an action runs are skipped, not queued.
    if (screen_->busy() || screen_->closed()) return;
    screen_->statusTick(Clock::now());
    if (main_.fatalEnded()) return;
    scheduleCompletion();
    renderControls();
}

void BufferingWindow::completionTimerTimer()
{
    if (screen_->closed()) return;
    screen_->completionTimerFired(Clock::now());
    if (main_.fatalEnded()) return;
    scheduleCompletion();
    renderControls();
}

// Re-times the one-shot timer from the screen's due time. With no due time, or a closed screen,
// the timer is stopped.
void BufferingWindow::scheduleCompletion()
{
    const auto due = screen_->completionDueAt();
    if (!due || screen_->closed()) {
        completionTimer_.stop();
        return;
    }
    // If the due time is 1200 ms ahead, the timer starts with 1200. If it passed 150 ms ago, left
    // is -150 and is clamped to 0, so the timer fires on the next pass of the event loop. A start
    // also restarts a timer that is already running.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*due - Clock::now()).count();
    completionTimer_.start(static_cast<int>(std::max<long long>(0, left)));
}

} // namespace tavimo::ui
