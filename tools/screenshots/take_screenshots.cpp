// tavimo-screenshots LANG OUTDIR: the program's windows on a simulated line
// with controllers 0 to 3, each saved as OUTDIR/NAME-LANG.png, for the user
// manual. Run it under Xvfb (scripts/screenshots.sh): menus and message
// boxes are taken from the screen, windows with QWidget::grab.
#include "catalog/catalog.h"
#include "catalog/screen_keys.h"
#include "sim/simulator.h"
#include "ui/buffering/buffering_window.h"
#include "ui/gui_operator.h"
#include "ui/help_opener.h"
#include "ui/main_window.h"
#include "ui/progress_dialog.h"
#include "ui/qt_text.h"
#include "ui/qt_translation.h"
#include "ui/screen_registry.h"
#include "ui/screens/register_screens.h"
#include "ui/splash.h"
#include "window/screen_switch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <functional>

using namespace tavimo;

namespace {

QString outDir;
QString suffix;
int saved = 0;

void wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void save(const QPixmap& pixmap, const QString& name)
{
    const QString file = QStringLiteral("%1/%2-%3.png").arg(outDir, name, suffix);
    if (pixmap.isNull() || !pixmap.save(file)) {
        std::fprintf(stderr, "not saved: %s\n", qPrintable(file));
        return;
    }
    ++saved;
    std::printf("%s\n", qPrintable(file));
    std::fflush(stdout);
}

void shoot(QWidget* w, const QString& name)
{
    if (!w) return (void)std::fprintf(stderr, "no window for %s\n", qPrintable(name));
    wait(300);
    save(w->grab(), name);
}

// The screen around a set of widgets (menus that are open, a window).
void shootScreen(const QRect& area, const QString& name)
{
    wait(300);
    save(QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()), name);
}

// Runs `trigger`, which opens a modal window; `whileOpen` gets that window
// once it is up and must close it.
void withModal(const std::function<void()>& trigger, const std::function<void(QWidget*)>& whileOpen)
{
    QTimer::singleShot(800, [whileOpen] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m) return (void)std::fprintf(stderr, "no modal window\n");
        whileOpen(m);
    });
    trigger();
}

void shootModal(const std::function<void()>& trigger, const QString& name)
{
    withModal(trigger, [name](QWidget* m) {
        save(m->grab(), name);
        if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
        else m->close();
    });
}

// Presses the first of `buttons` the message box has.
void press(QWidget* box, std::initializer_list<QMessageBox::StandardButton> buttons)
{
    auto* b = qobject_cast<QMessageBox*>(box);
    for (QMessageBox::StandardButton which : buttons)
        if (QAbstractButton* button = b ? b->button(which) : nullptr) return button->click();
    if (auto* d = qobject_cast<QDialog*>(box)) d->reject();
}

template <class T>
T* find(QWidget* in, const char* name)
{
    return in ? in->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tavimo-screenshots en|ja OUTDIR\n");
        return 2;
    }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
    QApplication::setApplicationName(QStringLiteral("Tavimo"));
    const shell::Language language = QString(argv[1]) == "en" ? shell::Language::English : shell::Language::Japanese;
    suffix = QString::fromLatin1(argv[1]);
    outDir = QString::fromLocal8Bit(argv[2]);
    ui::installQtTranslation(language);

    QTemporaryDir home;
    sim::Simulator simulator;
    if (!simulator.start()) return 1;
    window::SessionOptions options;
    options.configPath = home.filePath("Orvik/Tavimo/Tavimo.INI").toStdString();
    options.firstPort = simulator.portPath();
    options.language = language;
    window::Session session(options);
    ui::registerScreens();
    ui::GuiOperator op;
    ui::HelpOpener help(QString{});
    ui::MainWindow main(session, op, help, {true});
    main.move(0, 0);
    main.show();
    wait(500);

    {
        auto* splash = new ui::Tsplash;
        splash->showNow();
        shoot(splash, "splash");
    }

    // The settings pages, offline.
    auto* pages = find<QTabWidget>(&main, "SettingTab");
    const char* pageNames[] = {"main-application", "main-general", "main-environment", "main-head"};
    for (int i = 0; i < 4; ++i) {
        pages->setCurrentIndex(i);
        shoot(&main, pageNames[i]);
    }
    pages->setCurrentIndex(0);

    // The View menu with its language choice open.
    {
        QMenu* view = find<QMenu>(&main, "Show1");
        QMenu* languages = find<QMenu>(&main, "LanguageMenu");
        main.menuBar()->setActiveAction(view->menuAction());
        wait(300);
        if (QAction* a = languages->menuAction()) view->setActiveAction(a);
        wait(300);
        languages->popup(view->geometry().topRight());
        wait(300);
        const QRect area = main.frameGeometry().united(view->geometry()).united(languages->geometry());
        shootScreen(area.intersected(QRect(0, 0, 900, 420)), "view-menu");
        languages->hide();
        view->hide();
        main.menuBar()->setActiveAction(nullptr);
    }

    // The dialogs of the main window.
    shootModal([&] { main.communicationSettingsClicked(); }, "comm-settings");
    shootModal([&] { main.csvSettingsClicked(); }, "csv-settings");
    shootModal([&] { main.aboutClicked(); }, "about");
    // The read confirmation (OK / Cancel), then the file dialog behind OK.
    withModal([&] { main.OpenButtonClick(); },
              [](QWidget* box) {
                  save(box->grab(), "confirm-open");
                  QTimer::singleShot(800, [] {
                      if (QWidget* m = QApplication::activeModalWidget()) {
                          save(m->grab(), "file-dialog");
                          qobject_cast<QDialog*>(m)->reject();
                      }
                  });
                  press(box, {QMessageBox::Ok, QMessageBox::Yes});
              });

    // The progress window as a batch receive shows it.
    {
        ui::ProgressDialog progress(&main);
        progress.setRange(0, 4);
        progress.setPosition(2);
        progress.showNow();
        shoot(&progress, "progress");
    }

    // Online: the tabs of the connected controllers and the measured values.
    main.OnlineButtonClick();
    wait(1500);
    shoot(&main, "main-online");
    shoot(main.openScreen(), "measured-values");
    // The live-data row with the statistics shown, and the status bar.
    if (QWidget* values = main.openScreen()) {
        if (auto* stats = find<QPushButton>(values, "StatsButton")) {
            stats->click();
            wait(1500);
            shoot(values, "measured-statistics");
            stats->click();
        }
    }
    if (auto* bar = main.findChild<QStatusBar*>()) shoot(bar, "status-bar");

    // Waveform: a capture of about two seconds, the cursors shown.
    main.switchScreenTo(window::kScreenWaveform);
    if (QWidget* wave = main.openScreen()) {
        wave->move(0, 0);
        if (auto* collect = find<QPushButton>(wave, "Button1")) collect->click();
        wait(2500);
        if (auto* stop = find<QPushButton>(wave, "Button1")) stop->click();
        wait(500);
        for (const char* c : {"CheckBox9", "CheckBox10", "CheckBox11"})
            if (auto* box = find<QCheckBox>(wave, c)) box->setChecked(true);
        shoot(wave, "waveform");
    }

    // Data buffering: its settings, a short run, the readout. Buffering needs
    // a controller trigger other than None.
    for (int id : {0, 1, 2, 3})
        simulator.withController(id, [](sim::ControllerState& c) {
            for (auto& m : c.memories) m.triggerMode = 2;
        });
    main.switchScreenTo(window::kScreenBuffering);
    if (auto* buffering = qobject_cast<ui::BufferingWindow*>(main.openScreen())) {
        buffering->move(0, 0);
        shootModal([&] { buffering->settingClicked(); }, "buffering-setting");
        buffering->startStopClicked();
        for (int i = 0; i < 100 && !find<QPushButton>(buffering, "Button2")->isEnabled(); ++i) wait(200);
        buffering->readClicked();
        wait(500);
        shoot(buffering, "buffering");
        // Another ID over data not saved: the question.
        withModal([&] { buffering->controllerChosen(1); },
                  [](QWidget* box) {
                      save(box->grab(), "buffering-unsaved");
                      press(box, {QMessageBox::No, QMessageBox::Cancel});
                  });
    }

    // Calibration and calculation dialogs; the points read are let go.
    withModal([&] { main.switchScreenTo(window::kScreenMeasuredValues); },
              [](QWidget* box) { press(box, {QMessageBox::Yes, QMessageBox::Ok}); });
    wait(1000);
    shootModal([&] { main.CLBButtonClick(); }, "calibration");
    shootModal([&] { ui::dialogRunner(shell::form::kCalculation)(main); }, "calculation");

    main.OnlineButtonClick();
    wait(500);
    std::printf("%d screenshots\n", saved);
    // Quit without the close sequence's questions; the configuration is a
    // temporary one.
    main.fatalExit();
    return saved > 0 ? 0 : 1;
}
