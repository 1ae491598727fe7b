// MainWindow's creation and close, going online and offline, and the screen
// switch.
#include "ui/main_window.h"

#include "catalog/screen_keys.h"
#include "catalog/window_fonts.h"
#include "files/file_error.h"
#include "ui/busy_guard.h"
#include "ui/gui_operator.h"
#include "ui/progress_cancel_dialog.h"
#include "ui/qt_text.h"
#include "ui/screen_registry.h"
#include "ui/screen_texts.h"
#include "ui/tavimo_mark.h"
#include "ui/window_placement.h"
#include "window/dialog_rules.h"
#include "window/precondition_checks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCloseEvent>
#include <QLabel>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <iostream>
#include <system_error>
#include <thread>

namespace tavimo::ui {

namespace {

// The open screen is running a modal action (the buffering readout).
bool screenBusy(const QWidget* screen)
{
    const auto* s = dynamic_cast<const BusyScreen*>(screen);
    return s && s->screenBusy();
}

} // namespace

MainWindow::MainWindow(window::Session& session, GuiOperator& op, HelpOpener& help, Options options, QWidget* parent)
    : QMainWindow(parent), session_(session), op_(op), help_(help), options_(options), state_(session.model)
{
    setObjectName("TForm1");
    // Configuration, language, lists and the suspended worker come first:
    // the texts below are in the configured language.
    session_.open();
    if (options_.demo) session_.config.port.COM = 0; // the demo line leads the list
    session_.link.setReporter(&op_);
    op_.setOwner(this);
    op_.hush(false);
    op_.setTerminationHandler([this] { fatalExit(); });
    tellAtEnd = [](const QString& text) { std::cerr << "Tavimo: " << text.toStdString() << std::endl; };

    prepareWindow(this);
    setWindowIcon(tavimoIcon());
    buildControls();
    applyScreenTexts(this, shell::form::kMain);
    connectControls();
    buildLineStatus();
    restorePosition();

    const files::EnvironmentConfig& e = session_.config.environment;
    state_.setChecks(e.CONTCHECK);
    state_.start(e.CONTROLER_PAGE);
    settingTab_->setCurrentIndex(e.TAB_PAGE);
    document_.start(state_.modelWithWindow());
    showOnline(false);
    render();
}

MainWindow::~MainWindow()
{
    // Destroyed without the close sequence (a fatal end, a test): the worker
    // still ends before the objects it uses.
    if (!closed_) session_.stopWorker();
    op_.setTerminationHandler({});
    op_.setOwner(nullptr);
    session_.link.setReporter(nullptr);
}

void MainWindow::restorePosition()
{
    resize(1060, 700);
    const files::EnvironmentConfig& e = session_.config.environment;
    if (e.MAIN_LEFT == 0 && e.MAIN_TOP == 0) return;
    const QPoint at(e.MAIN_LEFT, e.MAIN_TOP);
    // Only where a screen still is (a monitor may have gone).
    for (const QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().contains(at)) return move(at);
}

void MainWindow::keepWindowState()
{
    files::EnvironmentConfig& e = session_.config.environment;
    e.CONTROLER_PAGE = state_.controller();
    e.TAB_PAGE = settingTab_->currentIndex();
    e.CONTCHECK = state_.checks();
    e.MAIN_LEFT = x();
    e.MAIN_TOP = y();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (widened_) return;
    widened_ = true;
    // --online: as if the online button were pressed once the window shows.
    if (options_.online) QTimer::singleShot(0, this, [this] {
            if (!session_.active.online()) OnlineButtonClick();
        });
    // English texts of the mode list are long: its drop-down is widened.
    auto* mode = control<QComboBox>("MDEComboB1");
    const double factor = shell::modeDropDownWidthFactor(shell::Catalog::instance().language());
    if (mode && factor > 1.0) mode->view()->setMinimumWidth(static_cast<int>(mode->width() * factor));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (fatal_ || closed_) return event->accept();
    if (waiting_) {
        // The port's open is broken off first; the close follows it.
        closeWanted_ = true;
        return event->ignore();
    }
    // The user is asked; a stop signal ends whatever the screen holds.
    if (!stopping_ && (screenBusy(screen_) || !screenMayClose(screen_))) return event->ignore();
    // From here on no box opens: nothing may hold the end.
    op_.hush();
    session_.markOffline();
    storeWindow();
    closeScreen();
    session_.shared.screenMode = window::kScreenNone;
    keepWindowState();
    std::string why;
    const files::FileError saved = session_.finish(true, &why);
    closed_ = true;
    if (saved != files::FileError::None) {
        if (why.empty()) why = std::string(files::errorText(saved));
        tellAtEnd(msgText(shell::Msg::ConfigNotSaved).arg(qs(session_.options().configPath.string()), qs(why)));
    }
    event->accept();
}

bool MainWindow::holdsWork() const
{
    return QThread::currentThread()->loopLevel() > 1 || !isEnabled() || screenBusy(screen_) || waiting_;
}

void MainWindow::stopBySignal()
{
    if (fatal_ || closed_ || stopping_) return;
    stopping_ = true;
    op_.hush();
    if (waiting_) {
        closeWanted_ = true; // the port's open breaks off, the close follows it
        return;
    }
    if (!holdsWork()) {
        close();
        return;
    }
    // A progress with Cancel is cancelled; every box and dialog returns as
    // its Cancel does and nothing opens again: the program's stack unwinds
    // to main(), which then closes.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<ProgressCancelDialog*>(w)) progress->cancel();
    QCoreApplication::exit(0);
}

void MainWindow::closeAfterStop()
{
    if (!stopping_ || fatal_ || closed_) return;
    close();
    // The screens closed meanwhile are deleted now, without an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void MainWindow::fatalExit()
{
    if (fatal_) return;
    fatal_ = true;
    // Nothing is saved, but the worker must not outlive what it uses.
    session_.stopWorker();
    QCoreApplication::exit(0);
}

void MainWindow::OnlineButtonClick()
{
    if (screenBusy(screen_)) return;
    if (!session_.active.online()) {
        storeWindow();
        session_.goOnline(op_, *this);
        if (closeWanted_) {
            closeWanted_ = false;
            close();
            return;
        }
    } else {
        if (!screenMayClose(screen_)) return; // the screen keeps its data, the line stays online
        session_.goOffline(op_, *this);
    }
    if (!fatal_) render();
}

namespace {
// A wait shorter than this shows no window of its own.
constexpr int kWaitShownAfterMs = 300;
} // namespace

bool MainWindow::tellsPortFailureReason() const { return true; }

bool MainWindow::runBlocking(const std::function<void(const Notify& notify)>& work, const Notify& step)
{
    BusyGuard busy({this, screen_.data()}, [this] { applyEnablingRules(); });
    std::atomic<bool> done{false};
    std::atomic<bool> stepped{false};
    // Wakes the wait below.
    const auto wake = [] { QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection); };
    const Notify notify = [&] {
        stepped = true;
        wake();
    };
    std::thread thread;
    try {
        thread = std::thread([&] {
            work(notify);
            done = true;
            wake();
        });
    } catch (const std::system_error&) {
        work(step ? step : Notify([] {})); // no thread to be had: the work waits here
        return true;
    }
    // The window's events go on meanwhile (a close request among them), and
    // the work's steps are shown as they come. A wait that lasts shows what
    // it waits for and a Cancel (its own window: this one is disabled).
    ProgressCancelDialog wait;
    wait.setText(msgText(step ? shell::Msg::GoingOnlineScanning : shell::Msg::GoingOnlineOpening)
                     .arg(qs(session_.onlineLine().port)));
    if (!step) wait.bar()->setRange(0, 0); // no steps: the bar only moves
    op_.setProgressBar(wait.bar());
    QTimer showWait;
    showWait.setSingleShot(true);
    connect(&showWait, &QTimer::timeout, this, [this, &wait] {
        wait.adjustSize();
        wait.move(frameGeometry().center() - QPoint(wait.width() / 2, wait.height() / 2));
        wait.showNow();
    });
    showWait.start(kWaitShownAfterMs);
    waiting_ = true;
    while (!done && !closeWanted_ && !fatal_ && !wait.cancelled()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (stepped.exchange(false) && step) step();
        op_.deliverLinkMessages();
    }
    waiting_ = false;
    showWait.stop();
    // A close, a fatal end or Cancel came first: the port's waits end at
    // once and the thread with them.
    const bool cut = !done;
    if (cut) session_.port.interrupt();
    thread.join();
    if (cut) session_.port.clearInterrupt();
    // What the work reported from its thread is shown now, before the caller
    // goes on (a fatal line status: its message and the program's end).
    if (stepped.exchange(false) && step && !cut) step();
    op_.setProgressBar(nullptr);
    op_.deliverLinkMessages();
    return !cut && !closeWanted_ && !fatal_;
}

void MainWindow::showOnline(bool online)
{
    auto* b = control<QPushButton>("OnlineButton");
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, online ? QColor(Qt::red) : QGuiApplication::palette().color(QPalette::ButtonText));
    b->setPalette(p);
    restartLineWatch();
    if (lineBanner_ && !lineBanner_->isHidden()) showLineLost(false);
    applyEnablingRules();
}

void MainWindow::showControllers(const link::ActiveControllers& active)
{
    collect();
    state_.showControllers(active);
    if (!active.online()) state_.showAllControllers();
    render();
}

void MainWindow::switchScreen(bool online)
{
    window::ScreenButton pressed = window::ScreenButton::Value;
    for (int i = 1; i <= 3; ++i)
        if (findChild<QAbstractButton*>(QStringLiteral("SpeedButton%1").arg(i))->isChecked())
            pressed = static_cast<window::ScreenButton>(i);
    switchScreenTo(window::modeForButton(pressed, online));
}

void MainWindow::ScreenButtonClick(window::ScreenButton button)
{
    const auto target = window::buttonTarget(button, screenMode(), session_.active.online());
    if (target) switchScreenTo(*target);
    applyEnablingRules();
}

bool MainWindow::runLoggingCheck()
{
    BusyGuard busy({this}, [this] { applyEnablingRules(); });
    settings::OperationContext ctx = context();
    return window::checkLoggingPreconditions(ctx).passed;
}

void MainWindow::closeScreen()
{
    if (!screen_) return;
    QWidget* s = screen_;
    screen_ = nullptr;
    if (screenMode() == window::kScreenMeasuredValues) {
        session_.config.environment.MESUREDISP_TOP = s->y();
        session_.config.environment.MESUREDISP_LEFT = s->x();
    }
    s->hide();
    s->deleteLater();
}

void MainWindow::openScreenFor(int mode)
{
    if (!window::opensScreen(mode, session_.active.online())) return;
    const ScreenFactory make = screenFactory(mode);
    if (!make) return; // that screen is not part of this build
    screen_ = make(*this);
    if (!screen_) return;
    screen_->show();
    // The measured-value screen takes its height when it is shown.
    if (mode == window::kScreenMeasuredValues) {
        const files::EnvironmentConfig& e = session_.config.environment;
        placeScreenWindow(*screen_, *this, e.MESUREDISP_LEFT, e.MESUREDISP_TOP);
    }
}

void MainWindow::switchScreenTo(int mode)
{
    if (screenBusy(screen_)) return applyEnablingRules();
    const bool online = session_.active.online();
    bool passed = true;
    if (window::needsLoggingCheck(mode, online)) passed = runLoggingCheck();
    if (fatal_) return;
    const window::SwitchPlan plan = window::planSwitch(mode, screenMode(), online, passed);
    findChild<QAbstractButton*>(QStringLiteral("SpeedButton%1").arg(static_cast<int>(plan.pressed)))->setChecked(true);
    if (plan.proceed && screen_ && !screenMayClose(screen_)) {
        // The screen keeps its data: its button again.
        const int shown = screenMode();
        if (shown >= 1 && shown <= 3) findChild<QAbstractButton*>(QStringLiteral("SpeedButton%1").arg(shown))->setChecked(true);
        return applyEnablingRules();
    }
    if (plan.proceed) {
        try {
            closeScreen();
            openScreenFor(plan.target);
            session_.shared.screenMode = plan.target;
            session_.wakeWorker();
        } catch (...) {
            op_.message(msgText(shell::Msg::ProgramError));
            return fatalExit();
        }
    }
    applyEnablingRules();
}

} // namespace tavimo::ui
