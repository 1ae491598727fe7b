// Every window of the program opens fully inside the screen's available
// area, in both languages: the main window, the three screens (online with
// eight controllers, the widest measured-value window) and the dialogs of
// the menus. Run once per screen size (see CMakeLists.txt); the splash's
// subtitle fits its room.
#include "main_window_fixture.h"

#include "stats/stats_cells.h"
#include "ui/measure/live_data_panel.h"
#include "ui/measure/measured_value_window.h"
#include "ui/measure/spc_window.h"
#include "ui/measure/value_panel.h"
#include "ui/screens/register_screens.h"
#include "ui/splash.h"
#include "window/screen_switch.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace tavimo;
using namespace tavimo::ui;

class ScreenFitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::MainWindowFixture> f;

    static QRect area() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    static bool inside(const QWidget* w) { return w && area().contains(w->frameGeometry()); }
    static QString where(const QWidget* w)
    {
        const QRect r = w ? w->frameGeometry() : QRect();
        const QRect a = area();
        return QStringLiteral("%1 at %2,%3 %4x%5 on %6x%7")
            .arg(w ? w->objectName() : QStringLiteral("nothing"))
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .arg(a.width())
            .arg(a.height());
    }
    // Runs `open` (which shows a modal dialog) and records where the dialog is.
    QString modalPlace(const std::function<void()>& open)
    {
        QString seen;
        QTimer look;
        connect(&look, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            QCoreApplication::processEvents();
            seen = inside(modal) ? QStringLiteral("inside") : where(modal);
            modal->close();
        });
        look.start(20);
        open();
        look.stop();
        return seen;
    }

private Q_SLOTS:
    void initTestCase() { registerScreens(); }
    void init() { f = std::make_unique<testkit::MainWindowFixture>(); }
    void cleanup() { f.reset(); }

    void everyWindowOpensInsideTheScreen_data()
    {
        QTest::addColumn<QString>("config");
        QTest::newRow("Japanese") << QString();
        QTest::newRow("English") << QString("[ENVIRONMENT]\r\nLANGUAGE=1\r\n");
    }

    void everyWindowOpensInsideTheScreen()
    {
        QFETCH(QString, config);
        if (!config.isEmpty()) f->writeConfig(config.toStdString());
        f->open({0, 1, 2, 3, 4, 5, 6, 7});
        QVERIFY(f->sim);
        QTRY_VERIFY(f->window->isVisible());
        QVERIFY2(inside(f->window.get()), qPrintable(where(f->window.get())));

        // The dialogs of the menus: the line settings offline, the
        // calculation setting online (its controllers start without trigger).
        const auto dialogOf = [&](const char* action) {
            auto* a = f->window->findChild<QAction*>(action);
            QVERIFY2(a && a->isEnabled(), action);
            const QString seen = modalPlace([a] { a->trigger(); });
            QVERIFY2(seen == "inside", qPrintable(QStringLiteral("%1: %2").arg(action, seen.isEmpty() ? "not shown" : seen)));
        };
        for (const char* action : {"C1", "N3", "About1"}) dialogOf(action);
        f->window->OnlineButtonClick();
        QVERIFY(f->session->active.online());
        dialogOf("E1");

        for (int id = 0; id < 8; ++id)
            f->sim->withController(id, [](sim::ControllerState& c) {
                for (auto& m : c.memories) m.triggerMode = 2;
            });
        for (int mode : {window::kScreenMeasuredValues, window::kScreenWaveform, window::kScreenBuffering}) {
            f->window->switchScreenTo(mode);
            QWidget* screen = f->window->openScreen();
            QVERIFY2(screen, qPrintable(QString::number(mode)));
            QTRY_VERIFY(screen->isVisible());
            // The measured values come in (every panel shows one), and the
            // window takes its size.
            if (auto* values = qobject_cast<MeasuredValueWindow*>(screen))
                for (int id = 0; id < 8; ++id)
                    QTRY_VERIFY2_WITH_TIMEOUT(!values->panel(id)->value()->text().isEmpty(), qPrintable(QString::number(id)), 10000);
            QTRY_VERIFY2_WITH_TIMEOUT(inside(screen), qPrintable(where(screen)), 5000);
        }
        QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(" | ")));
    }

    // Eight controllers with their statistics: the measured-value window
    // inside the screen with every statistics row in sight, the main
    // window's screen buttons free (and the whole main window where the
    // screen is wide enough for both side by side); a lost line's banner
    // whole, also with the SPC screen open.
    void theMeasuredValuesLeaveTheMainWindowFree_data()
    {
        QTest::addColumn<QString>("config");
        QTest::newRow("Japanese") << QString();
        QTest::newRow("English") << QString("[ENVIRONMENT]\r\nLANGUAGE=1\r\n");
    }

    void theMeasuredValuesLeaveTheMainWindowFree()
    {
        QFETCH(QString, config);
        if (!config.isEmpty()) f->writeConfig(config.toStdString());
        f->open({0, 1, 2, 3, 4, 5, 6, 7});
        QVERIFY(f->sim);
        QTRY_VERIFY(f->window->isVisible());
        f->window->OnlineButtonClick();
        QVERIFY(f->session->active.online());
        f->window->switchScreenTo(window::kScreenMeasuredValues);
        // Held as QPointer: a screen opened anew meanwhile fails the test
        // instead of being read after its deletion.
        const QPointer<MeasuredValueWindow> screen = qobject_cast<MeasuredValueWindow*>(f->window->openScreen());
        QVERIFY(screen);
        QTRY_VERIFY(screen->isVisible());
        const QPointer<LiveDataPanel> live = screen->liveData();
        QTest::mouseClick(live->statsButton(), Qt::LeftButton);
        // The values come in (each controller's count in its row), and the
        // window takes its size.
        for (int row = 0; row < 8; ++row)
            QTRY_VERIFY2_WITH_TIMEOUT(live->table()->item(row, sinks::kCount) &&
                                          live->table()->item(row, sinks::kCount)->text().toInt() > 0,
                                      qPrintable(QStringLiteral("ID%1").arg(row)), 10000);
        QTRY_VERIFY2_WITH_TIMEOUT(inside(screen), qPrintable(where(screen)), 5000);

        const auto frameOf = [](const QWidget* w) { return w->frameGeometry(); };
        const auto check = [&](const char* when) {
            QVERIFY2(live, "the screen was opened anew");
            QVERIFY2(inside(screen), qPrintable(QStringLiteral("%1: %2").arg(when, where(screen))));
            QTableWidget* table = live->table();
            QVERIFY2(table->isVisible(), when);
            QCOMPARE(table->rowCount(), 8);
            QTRY_COMPARE(table->verticalScrollBar()->maximum(), 0);
            // Every row in sight once the table has taken its new height.
            for (int row = 0; row < 8; ++row)
                QTRY_VERIFY2_WITH_TIMEOUT(table->viewport()->rect().contains(table->visualRect(table->model()->index(row, 0))),
                                          qPrintable(QStringLiteral("%1: ID%2").arg(when).arg(row)), 5000);
            for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton3"}) {
                auto* b = f->window->findChild<QWidget*>(name);
                const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
                QVERIFY2(!frameOf(screen).intersects(r), qPrintable(QStringLiteral("%1: %2 under %3").arg(when, name, where(screen))));
            }
            // The live-data row's buttons ("SPC...", "Gauge study...") whole, in the window.
            for (const QPushButton* b : live->findChildren<QPushButton*>()) {
                if (!b->isVisible() || b->window() != screen) continue;
                const QRect r(b->mapTo(screen, QPoint(0, 0)), b->size());
                QVERIFY2(b->width() >= b->sizeHint().width() && screen->rect().contains(r),
                         qPrintable(QStringLiteral("%1: %2 %3 of %4 px wide in %5")
                                        .arg(when, b->objectName())
                                        .arg(b->width())
                                        .arg(b->sizeHint().width())
                                        .arg(where(screen))));
            }
            if (area().width() >= 1920)
                QVERIFY2(!frameOf(screen).intersects(frameOf(f->window.get())),
                         qPrintable(QStringLiteral("%1: %2 over %3").arg(when, where(screen), where(f->window.get()))));
        };
        check("statistics");
        if (QTest::currentTestFailed()) return;
        // The gauge study dialog opens inside the screen.
        QCOMPARE(modalPlace([&] { QTest::mouseClick(live->gaugeButton(), Qt::LeftButton); }), QString("inside"));

        // The SPC screen open, then the line lost: the banner whole.
        QTest::mouseClick(live->spcButton(), Qt::LeftButton);
        QTRY_VERIFY(live->spcWindow() && live->spcWindow()->isVisible());
        f->sim->stop();
        QTRY_VERIFY_WITH_TIMEOUT(!live || live->lineLostBanner()->isVisible(), 10000);
        QVERIFY2(live, "the screen was opened anew");
        for (QLabel* banner : {live->lineLostBanner(), f->window->findChild<QLabel*>("MainLineLostBanner")}) {
            QTRY_VERIFY_WITH_TIMEOUT(banner && banner->isVisible(), 10000);
            QWidget* w = banner->window();
            // The windows take their new size.
            QTRY_VERIFY2_WITH_TIMEOUT(banner->height() >= banner->heightForWidth(banner->width()),
                     qPrintable(QStringLiteral("%1 %2 high, its text needs %3")
                                    .arg(banner->objectName())
                                    .arg(banner->height())
                                    .arg(banner->heightForWidth(banner->width()))),
                                      10000);
            QTRY_VERIFY2_WITH_TIMEOUT(w->rect().contains(QRect(banner->mapTo(w, QPoint(0, 0)), banner->size())),
                                      qPrintable(banner->objectName()), 10000);
        }
        check("line lost");
    }

    void theSplashSubtitleFitsItsRoom_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("width");
        QTest::newRow("as drawn") << 11 << kSplashSubtitleWidth;
        QTest::newRow("a wide font") << 30 << kSplashSubtitleWidth;
        QTest::newRow("plenty of room") << 11 << 2000;
    }

    void theSplashSubtitleFitsItsRoom()
    {
        QFETCH(int, points);
        QFETCH(int, width);
        QFont font = QApplication::font();
        font.setPointSize(points);
        const QFont fitted = fittedFont(font, kSplashSubtitle, width);
        QVERIFY(fitted.pointSize() <= points);
        QVERIFY(QFontMetrics(fitted).horizontalAdvance(kSplashSubtitle) <= width);
        // The largest size that fits: one point more would not.
        if (fitted.pointSize() < points) {
            QFont larger = fitted;
            larger.setPointSize(fitted.pointSize() + 1);
            QVERIFY(QFontMetrics(larger).horizontalAdvance(kSplashSubtitle) > width);
        }
    }
};

QTEST_MAIN(ScreenFitTest)
#include "screen_fit_test.moc"
