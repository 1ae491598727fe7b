// WaveformScreen in the main window offscreen, against the simulator on a real
// pty: how the screen opens, capture through the display timer, the files
// through the window, the cursors and their read-outs, and the screen's
// configuration keys. The acquisition itself is tested in tests/core/waveform.
#include "chart/chart_events.h"
#include "main_window_fixture.h"

#include "files/app_config.h"
#include "catalog/catalog.h"
#include "catalog/screen_keys.h"
#include "ui/chart/cursor_chart.h"
#include "ui/number_edit.h"
#include "ui/qt_text.h"
#include "ui/screen_texts.h"
#include "ui/waveform/waveform_screen.h"
#include "waveform/tmd_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <iterator>

using namespace tavimo;
using namespace tavimo::ui;
using waveform::CursorLine;

namespace {

// Reads the whole file as raw bytes, so saved captures can be compared byte for byte with what the
// acquisition holds; a file that cannot be opened gives an empty string.
std::string fileBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A small capture of controllers 0 and 3, as a file of two blocks.
waveform::WaveArchive sampleArchive()
{
    // Interval 200 is what a replay of this archive must set on the display timer. Ticks start at
    // 1000 and step 20 over both blocks, so the 20 records run from 1000 to 1380.
    waveform::WaveArchive a;
    a.header().captureInterval = 200;
    std::uint32_t tick = 1000;
    for (int k = 0; k < 2; ++k) {
        measure::WaveBlock b;
        for (int i = 0; i < 10; ++i) {
            // Records are indexed by position in the block and slots by controller id. Only slots
            // 0 and 3 are filled, so only those two controllers carry data.
            auto& r = b.records[static_cast<std::size_t>(i)];
            r.tick = tick;
            tick += 20;
            for (int id : {0, 3}) {
                auto& s = r.slot[static_cast<std::size_t>(id)];
                s.valid = 1;
                // Example: record 4 gives controller 0 the value 1.4 and controller 3 the value
                // 4.4; every value lies between the lower limit 1 and the upper limit 4, except
                // controller 3's, which all reach 4 or more.
                s.value = 1.0 + id + 0.1 * i;
                s.upper = 4;
                s.lower = 1;
                s.go = 1;
            }
        }
        // Each call adds one block, so the archive ends with two, which the load test checks as
        // its size.
        a.archive(b, 10);
    }
    return a;
}

} // namespace

// A fresh MainWindowFixture is made before each test and dropped after it, so no window,
// configuration or file passes from one test to the next.
class WaveformScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::MainWindowFixture> f;
    // The fixture's temporary directory, where the tests write and read their capture files.
    std::filesystem::path folder() const { return f->dir.path().toStdString(); }

    MainWindow& w() { return *f->window; }
    // Looked up again on each call, so it follows the screen when going online or offline builds a
    // new one. It is null when no screen, or another kind of screen, is open.
    WaveformScreen* screen() { return qobject_cast<WaveformScreen*>(w().openScreen()); }
    template <class T>
    T* get(const char* name)
    {
        // Searches only under the current screen by object name, and logs the missing name so a
        // renamed control shows up in the output.
        T* c = screen()->findChild<T*>(QString::fromLatin1(name));
        if (!c) qWarning() << "no control" << name;
        return c;
    }
    // The message text for a shell::Msg, as the screen and its message boxes show it.
    QString text(shell::Msg m) const { return msgText(m); }

    // An empty list opens offline. Otherwise the listed controllers are connected, Online is
    // clicked and the session is confirmed online before SpeedButton2 opens the waveform screen,
    // so the screen checked is the one built for that session.
    void openWaveform(std::vector<int> ids)
    {
        const bool online = !ids.empty();
        f->open(std::move(ids));
        if (online) {
            QTest::mouseClick(w().findChild<QPushButton*>("OnlineButton"), Qt::LeftButton);
            QVERIFY(f->session->active.online());
        }
        QTest::mouseClick(w().findChild<QToolButton*>("SpeedButton2"), Qt::LeftButton);
        QVERIFY(screen());
        QCOMPARE(w().screenMode(), window::kScreenWaveform);
    }
    // Ticks of the display timer until the chart holds points of `id`.
    void collectUntilPlotted(int id)
    {
        // Button1 toggles collecting: the first click must leave the acquisition Collecting with
        // timer1 running. The wait of up to 20 s lets the display timer plot at least 10 points of
        // the chosen controller's series, and the second click must return it to Idle.
        QTest::mouseClick(get<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(screen()->acquisition().state(), waveform::AcquisitionState::Collecting);
        QVERIFY(screen()->timer1().isActive());
        const int s = screen()->seriesOf(id);
        QTRY_VERIFY_WITH_TIMEOUT(screen()->chart()->view()->pointCount(s) >= 10, 20000);
        QTest::mouseClick(get<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(screen()->acquisition().state(), waveform::AcquisitionState::Idle);
    }
    // The file dialogs answer with these paths.
    void chooseFiles(const std::filesystem::path& load, const std::filesystem::path& save, int saveFilter = 0)
    {
        // Stands in for the file dialogs. Load gets the load path with filter 0, and any other
        // dialog gets the save path with saveFilter, where 1 selects CSV. The paths are captured
        // by copy, so the chooser stays valid after the caller's paths are gone.
        screen()->setFileChooser([=](WaveDialog d, const QString&) {
            return d == WaveDialog::Load ? ChosenFile{qs(load.string()), 0} : ChosenFile{qs(save.string()), saveFilter};
        });
    }

private Q_SLOTS:
    // Registers the waveform screen once, before any test asks the main window to open it.
    void initTestCase() { registerWaveformScreen(); }
    void init() { f = std::make_unique<testkit::MainWindowFixture>(); }
    void cleanup() { f.reset(); }

    void opensOnlineWithOneSeriesPerConnectedControllerAndItsTexts()
    {
        openWaveform({0, 2, 5});
        // applyScreenTexts returns the control names it found nothing for. The expected list
        // implies the names run one above the ids: ids 0, 2 and 5 keep Series1, Series3 and
        // Series6.
        const QStringList missing = applyScreenTexts(screen(), shell::form::kWaveform);
        // The series of controllers that are not connected are not made.
        QCOMPARE(missing, (QStringList{"Series2", "Series4", "Series5", "Series7", "Series8"}));
        ChartView* view = screen()->chart()->view();
        QCOMPARE(view->seriesCount(), 3 + 2); // and the two limit lines
        // Series indices are given to connected controllers in id order; a controller that is not
        // connected has no series and gets -1.
        QCOMPARE(screen()->seriesOf(0), 0);
        QCOMPARE(screen()->seriesOf(2), 1);
        QCOMPARE(screen()->seriesOf(5), 2);
        QCOMPARE(screen()->seriesOf(1), -1);
        QCOMPARE(view->series(2)->name(), QString("ID5"));
        // The idle caption, which stopping a collection must restore.
        QCOMPARE(get<QPushButton>("Button1")->text(), qs("取　得"));
        QVERIFY(get<QPushButton>("Button1")->isEnabled());
        QVERIFY(!get<QPushButton>("Button2")->isEnabled()); // nothing archived
        QVERIFY(!get<QPushButton>("Button4")->isEnabled());
        QCOMPARE(screen()->windowTitle(), qs("測定値波形表示"));
        QCOMPARE(view->yAxis->label(), QString("mm(V)"));
        QCOMPARE(view->xAxis->label(), QString("ms"));
        // The cursors were placed from the chart's size at creation.
        QVERIFY(view->height() > 200);
        // The height check makes sure the chart was laid out at a real size before its initial
        // cursor positions are compared with those computed from that size.
        QCOMPARE(screen()->cursors().positions(), waveform::initialCursorPositions(view->width(), view->height()));
    }

    void collectPlotsTheSampledPointsAndStopRestoresTheControls()
    {
        openWaveform({0, 2, 5});
        // Starting disables the replay button, the load button, the width field and the chart
        // gestures. The second click stops again, so collectUntilPlotted starts from Idle.
        QTest::mouseClick(get<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(get<QPushButton>("Button1")->text(), text(shell::Msg::Stop));
        QVERIFY(!get<QPushButton>("Button2")->isEnabled());
        QVERIFY(!get<QPushButton>("Button3")->isEnabled());
        QVERIFY(!get<UNumberEdit>("XWidthEdit")->isEnabled());
        QVERIFY(!screen()->chart()->view()->gesturesEnabled());
        QTest::mouseClick(get<QPushButton>("Button1"), Qt::LeftButton);

        collectUntilPlotted(0);
        const waveform::WavePlot& plot = screen()->acquisition().plot();
        ChartView* view = screen()->chart()->view();
        // Each connected controller's series mirrors the acquisition's plot, with the same number
        // of points and the first point's x as the first key.
        for (int id : {0, 2, 5}) {
            const int s = screen()->seriesOf(id);
            QCOMPARE(view->pointCount(s), static_cast<int>(plot.controllers[static_cast<std::size_t>(id)].size()));
            QCOMPARE(view->series(s)->data()->at(0)->key, plot.controllers[static_cast<std::size_t>(id)][0].x);
        }
        // After the stop the chart's time axis is the acquisition's own, and the controls are back
        // to their idle state.
        QCOMPARE(view->timeAxis(), screen()->acquisition().axes().time);
        QVERIFY(!screen()->timer1().isActive());
        QCOMPARE(get<QPushButton>("Button1")->text(), qs("取　得"));
        QVERIFY(get<QPushButton>("Button2")->isEnabled());
        QVERIFY(get<QPushButton>("Button4")->isEnabled());
        QVERIFY(screen()->chart()->view()->gesturesEnabled());
    }

    void aBadFileShowsTheReadFailureAndKeepsTheShownCapture()
    {
        openWaveform({}); // offline: load and replay work
        const auto good = folder() / "good.TMD";
        QCOMPARE(waveform::saveTmdFile(good, sampleArchive()), waveform::WaveFileError::None);
        std::string bytes = fileBytes(good);
        const auto bad = folder() / "bad.TMD";
        std::ofstream(bad, std::ios::binary) << bytes.substr(0, bytes.size() - 100); // a block cut short

        // The empty save path is never used, since only loading happens here.
        chooseFiles(good, {});
        screen()->loadClicked();
        QVERIFY(f->messages.isEmpty());
        QCOMPARE(screen()->acquisition().archive().size(), std::size_t{2});
        QTest::mouseClick(get<QPushButton>("Button2"), Qt::LeftButton); // replay
        QCOMPARE(screen()->timer1().interval(), 200);                   // the file's capture interval
        // A replay runs on the display timer until the acquisition returns to Idle by itself.
        QTRY_COMPARE_WITH_TIMEOUT(screen()->acquisition().state(), waveform::AcquisitionState::Idle, 10000);
        ChartView* view = screen()->chart()->view();
        const int shown = view->pointCount(screen()->seriesOf(3));
        // Two blocks of 10 records each give controller 3 its 20 points.
        QCOMPARE(shown, 20);

        chooseFiles(bad, {});
        screen()->loadClicked();
        // The cut file yields exactly one message. The archive, its bytes and the shown points are
        // those of the good file, so a failed read neither replaces nor partly merges the capture.
        QCOMPARE(f->messages, QStringList{text(shell::Msg::FileReadFailed)});
        QCOMPARE(screen()->acquisition().archive().size(), std::size_t{2});
        QCOMPARE(waveform::tmdBytes(screen()->acquisition().archive()), bytes);
        QCOMPARE(view->pointCount(screen()->seriesOf(3)), shown);
        QVERIFY(get<QPushButton>("Button2")->isEnabled());
    }

    void aCaptureSavedThroughTheWindowLoadsBackAndCsvFollowsTheFilter()
    {
        openWaveform({1, 4});
        collectUntilPlotted(1);
        // A snapshot of the capture taken before saving, against which both the saved file and the
        // reloaded archive are compared.
        const std::string captured = waveform::tmdBytes(screen()->acquisition().archive());
        const auto tmd = folder() / "capture.TMD";
        chooseFiles(tmd, tmd, 0);
        QTest::mouseClick(get<QPushButton>("Button4"), Qt::LeftButton);
        QVERIFY(f->messages.isEmpty());
        QCOMPARE(fileBytes(tmd), captured);

        // The CSV filter writes CSV, whatever the name says.
        const auto csv = folder() / "capture-as-csv.TMD";
        // Filter 1 is the CSV one. The .TMD name is kept, yet the file must hold CSV lines.
        chooseFiles(tmd, csv, 1);
        QTest::mouseClick(get<QPushButton>("Button4"), Qt::LeftButton);
        const std::string text = fileBytes(csv);
        QVERIFY(text.find("\r\n1, ") != std::string::npos);

        // Loaded again: the same archive, the chart emptied until a replay.
        QTest::mouseClick(get<QPushButton>("Button3"), Qt::LeftButton);
        QVERIFY(f->messages.isEmpty());
        QCOMPARE(waveform::tmdBytes(screen()->acquisition().archive()), captured);
        QCOMPARE(screen()->chart()->view()->pointCount(screen()->seriesOf(1)), 0);
        QCOMPARE(screen()->acquisition().trackBar().selectionEnd,
                 static_cast<int>(screen()->acquisition().archive().size()));
    }

    // The real save dialog: the CSV filter chosen, a name typed without
    // extension. The file gets the filter's extension; a capture of that
    // name stays as it was.
    void aNameTypedWithTheCsvFilterGetsTheCsvExtension()
    {
        openWaveform({});
        const auto tmd = folder() / "capture.TMD";
        QCOMPARE(waveform::saveTmdFile(tmd, sampleArchive()), waveform::WaveFileError::None);
        const std::string kept = fileBytes(tmd);
        // The sample is loaded first, so there is a capture for Button4 to save.
        chooseFiles(tmd, tmd);
        QTest::mouseClick(get<QPushButton>("Button3"), Qt::LeftButton);
        QVERIFY(f->messages.isEmpty());

        // With an empty chooser the screen shows the real QFileDialog.
        screen()->setFileChooser({});
        QStringList seen; // what the user met, in order
        // The file dialog runs its own modal loop inside the click, so a 20 ms timer plays the
        // user from within that loop.
        QTimer user;
        connect(&user, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // Any overwrite question is answered Yes and recorded. The final check expects none,
            // because the typed name gets .CSV and so does not match capture.TMD.
            if (auto* box = qobject_cast<QMessageBox*>(modal)) { // "replace it?": a hurried Yes
                seen << "overwrite question";
                box->button(QMessageBox::Yes)->click();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !seen.contains("dialog")) {
                seen << "dialog";
                dialog->setDirectory(QString::fromStdString(folder().string()));
                auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
                types->setFocus();
                // One step down in the type list moves from the first filter to the CSV filter.
                QTest::keyClick(types, Qt::Key_Down); // the CSV filter
                dialog->findChild<QLineEdit*>("fileNameEdit")->setText("capture");
                // Queued, so the dialog accepts from its own loop after this timer slot has
                // returned.
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            }
        });
        user.start(20);
        QTest::mouseClick(get<QPushButton>("Button4"), Qt::LeftButton);
        user.stop();
        QCOMPARE(seen, QStringList{"dialog"});
        QVERIFY(f->messages.isEmpty());
        QCOMPARE(fileBytes(tmd), kept);
        const std::string csv = fileBytes(folder() / "capture.CSV");
        QVERIFY(csv.find("\r\n1, ") != std::string::npos);
    }

    void zoomAndPanKeepToTheAcquisitionsLimits()
    {
        openWaveform({});
        ChartView* view = screen()->chart()->view();
        // Waits until the chart has a plot area, because zoom and drag positions are taken from
        // it.
        QTRY_VERIFY(view->hasPlotArea());
        const QPoint centre = view->axisRect()->rect().center();
        // Twenty wheel steps at the centre ask for far smaller spans, and both axes stop at their
        // minimum spans.
        testkit::wheel(view, centre, 20); // far below the smallest spans
        QCOMPARE(view->timeAxis().span(), waveform::kMinZoomTimeSpanMs);
        QCOMPARE(view->valueAxis().span(), waveform::kMinZoomValueSpan);
        QCOMPARE(view->timeAxis(), screen()->acquisition().axes().time);

        // A drag that would leave the panning range is refused; a small one moves.
        const waveform::AxisSpan zoomed = view->timeAxis();
        const waveform::PlotArea a = view->plotArea();
        // At this zoom half the plot width maps to about 50 ms, as the check after the drag
        // expects.
        testkit::drag(view, centre, centre + QPoint(a.width / 2 - 2, 0)); // 50 ms earlier
        QVERIFY(std::abs(view->timeAxis().min - (zoomed.min - 50)) < 1);
        // A drag far past the start is refused entirely: the minimum stays where the small drag
        // left it instead of being clamped to 0.
        testkit::drag(view, centre, centre + QPoint(a.width * 200, 0)); // before 0
        QVERIFY(view->timeAxis().min >= 0);
        QVERIFY(std::abs(view->timeAxis().min - (zoomed.min - 50)) < 1);
        QCOMPARE(view->timeAxis(), screen()->acquisition().axes().time);
    }

    void theCursorReadOutsFollowTheBarsAndTheBoxes()
    {
        openWaveform({0});
        // The cursor scale becomes valid only once the chart has been drawn.
        QTRY_VERIFY(screen()->cursors().scale().valid); // the chart has been drawn
        QVERIFY(!get<QScrollBar>("ScrollBar1")->isEnabled());
        QCOMPARE(get<QLabel>("StaticText1")->text(), QString("0.0000"));

        // CheckBox9 enables only the value cursor bars; the time bars stay disabled until
        // CheckBox10 is checked.
        get<QCheckBox>("CheckBox9")->click();
        QVERIFY(get<QScrollBar>("ScrollBar1")->isEnabled());
        QVERIFY(!get<QScrollBar>("ScrollBar3")->isEnabled());
        // The bar value and the cursor position differ by one: a value of plotTop + 9 puts L1 at
        // plotTop + 10.
        get<QScrollBar>("ScrollBar1")->setValue(screen()->cursors().scale().plotTop + 9);
        get<QScrollBar>("ScrollBar2")->setValue(screen()->cursors().scale().plotTop + 99);
        // The read-outs are recomputed from the current axes and fields, so the labels are checked
        // against the same calculation the screen uses.
        const auto expected = [&] {
            const auto& f3 = screen()->acquisition().fields();
            return screen()->cursors().readouts(screen()->acquisition().axes(), f3.MEASURE_CURSOR, f3.TIME_CURSOR);
        };
        QCOMPARE(screen()->cursors().positions().L1, screen()->cursors().scale().plotTop + 10);
        QCOMPARE(get<QLabel>("StaticText1")->text(), qs(expected().L1));
        QCOMPARE(get<QLabel>("StaticText3")->text(), qs(expected().PP));
        QVERIFY(get<QLabel>("StaticText3")->text() != QString("0.0000"));
        // The time read-out stays at zero while the time cursors are off.
        QCOMPARE(get<QLabel>("StaticText4")->text(), QString("0.00"));

        get<QCheckBox>("CheckBox10")->click();
        get<QScrollBar>("ScrollBar3")->setValue(screen()->cursors().scale().plotLeft + 49);
        QCOMPARE(get<QLabel>("StaticText4")->text(), qs(expected().T1));
        QVERIFY(get<QLabel>("StaticText6")->text() != QString("0.00"));
        // The lines drawn on the chart follow the positions the cursor model holds.
        QCOMPARE(screen()->chart()->view()->cursors(), screen()->cursors().positions());

        get<QCheckBox>("CheckBox9")->click(); // off: zero texts
        QCOMPARE(get<QLabel>("StaticText1")->text(), QString("0.0000"));
    }

    void cursorMovesOnAnEmptyOrMinimisedChartDoNothingHarmful()
    {
        openWaveform({});
        // A minimised screen with a zero-sized view, redrawn at once so the cursor scale is worked
        // out for that size.
        screen()->showMinimized();
        ChartView* view = screen()->chart()->view();
        view->resize(0, 0);
        view->redrawNow();
        get<QCheckBox>("CheckBox9")->click();
        get<QCheckBox>("CheckBox10")->click();
        const waveform::CursorPositions before = screen()->cursors().positions();
        // Each bar is driven to both ends of its range.
        for (const char* bar : {"ScrollBar1", "ScrollBar2", "ScrollBar3", "ScrollBar4"}) {
            get<QScrollBar>(bar)->setValue(0);
            get<QScrollBar>(bar)->setValue(get<QScrollBar>(bar)->maximum());
        }
        // Lets queued updates from the bar moves run before the labels are read.
        QTest::qWait(50);
        for (const char* t : {"StaticText1", "StaticText2", "StaticText3", "StaticText4", "StaticText5", "StaticText6"}) {
            bool ok = false;
            // Every read-out must still parse as a finite number.
            QVERIFY(std::isfinite(get<QLabel>(t)->text().toDouble(&ok)));
            QVERIFY(ok);
        }
        // While the scale is invalid, bar moves must leave the cursor positions as they were.
        if (!screen()->cursors().scale().valid) QCOMPARE(screen()->cursors().positions(), before);
    }

    void aFieldShowsTheValueTheAcquisitionKeeps()
    {
        openWaveform({});
        const auto enter = [&](const char* name, const QString& text) {
            UNumberEdit* e = get<UNumberEdit>(name);
            e->setText(text);
            Q_EMIT e->changed();
        };
        // Every field shows its figure from the start, a zero included.
        QCOMPARE(get<UNumberEdit>("UNumberEdit2")->text(), QString("5.00"));
        QCOMPARE(get<UNumberEdit>("UNumberEdit3")->text(), QString("0.00"));
        enter("UNumberEdit2", "2.00");
        // A maximum of 2 gives a value axis from 0 to 2.
        QCOMPARE(screen()->chart()->view()->valueAxis(), (waveform::AxisSpan{0, 2}));
        enter("UNumberEdit3", "3.00"); // not below the maximum: the minimum goes to its own lowest
        QCOMPARE(get<UNumberEdit>("UNumberEdit3")->text(), QString("-1000.00"));
        QCOMPARE(screen()->chart()->view()->valueAxis(), (waveform::AxisSpan{-1000, 2}));
        // SpeedButton1 brings the value range fields back to 5.00 and 0.00.
        get<QToolButton>("SpeedButton1")->click();
        QCOMPARE(get<UNumberEdit>("UNumberEdit2")->text(), QString("5.00"));
        QCOMPARE(get<UNumberEdit>("UNumberEdit3")->text(), QString("0.00"));
        enter("XWidthEdit", "7");
        // The width is in units of 100 ms: 7 gives a time axis from 0 to 700.
        QCOMPARE(screen()->chart()->view()->timeAxis(), (waveform::AxisSpan{0, 700}));
    }

    // Going online or offline builds the screen anew: it shows what the user
    // set on the screen it replaces, and the file holds the same.
    void theSettingsSurviveGoingOnlineAndOfflineWhileTheScreenIsShown()
    {
        // Controller 0 is connected but the session stays offline, so the first screen is the
        // offline one.
        f->open({0});
        QTest::mouseClick(w().findChild<QToolButton*>("SpeedButton2"), Qt::LeftButton);
        QVERIFY(screen());
        const auto enter = [&](const char* name, const QString& text) {
            UNumberEdit* e = get<UNumberEdit>(name);
            e->setText(text);
            Q_EMIT e->changed();
        };
        enter("IntervalEdit", "400");
        enter("XWidthEdit", "20");
        get<QCheckBox>("CheckBox11")->click();
        // A QPointer becomes null when the screen it watches is deleted, which shows whether the
        // old screen went.
        const QPointer<WaveformScreen> offline = screen();

        QTest::mouseClick(w().findChild<QPushButton*>("OnlineButton"), Qt::LeftButton);
        QVERIFY(f->session->active.online());
        QVERIFY(screen() && screen() != offline);
        QCOMPARE(get<UNumberEdit>("IntervalEdit")->text(), QString("400"));
        QCOMPARE(get<UNumberEdit>("XWidthEdit")->text(), QString("20"));
        QVERIFY(get<QCheckBox>("CheckBox11")->isChecked());
        QCOMPARE(screen()->acquisition().fields().INTERVAL, 400);
        // Runs the pending deferred deletes, so the old screen is destroyed here and any keys it
        // writes are written before the file is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!offline); // the old screen is gone, and wrote nothing over the keys
        QCOMPARE(waveform::loadWaveConfig(f->configPath()).INTERVAL, 400);

        // Changed on the online screen, then carried through going offline and into the file,
        // while the width of 20 set earlier also stays.
        enter("IntervalEdit", "150");
        QTest::mouseClick(w().findChild<QPushButton*>("OnlineButton"), Qt::LeftButton);
        QVERIFY(!f->session->active.online());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(get<UNumberEdit>("IntervalEdit")->text(), QString("150"));
        QCOMPARE(waveform::loadWaveConfig(f->configPath()).INTERVAL, 150);
        QCOMPARE(waveform::loadWaveConfig(f->configPath()).HORIZONTAL, 20);
    }

    void theScreensKeysAreReadAtCreationAndWrittenWhenItCloses()
    {
        // A configuration read when the screen is created. HORIZONTAL=20 must show as a 2000 ms
        // time axis, 100 ms per unit.
        f->writeConfig("[MEASUREWAVE]\nHORIZONTAL=20\nTHRESHOLD=1\nSELECT_ID=3\nOUT_POSITION=-2\n");
        openWaveform({});
        QCOMPARE(get<UNumberEdit>("XWidthEdit")->text(), QString("20"));
        QCOMPARE(get<UNumberEdit>("OutputPositionEdit")->text(), QString("-2"));
        QVERIFY(get<QCheckBox>("CheckBox11")->isChecked());
        QCOMPARE(screen()->chart()->view()->timeAxis(), (waveform::AxisSpan{0, 2000}));
        // CheckBox12 enables the output position field.
        get<QCheckBox>("CheckBox12")->click();
        QVERIFY(get<UNumberEdit>("OutputPositionEdit")->isEnabled());
        get<QToolButton>("SpeedButton2")->click(); // width back to 50

        QTest::mouseClick(get<QPushButton>("Button5"), Qt::LeftButton); // close
        QVERIFY(!w().openScreen());
        // Lets the close finish, then runs the deferred delete, so the closing screen has written
        // its keys before they are read back.
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const waveform::WaveScreenConfig keys = waveform::loadWaveConfig(f->configPath());
        // SpeedButton2 set the width to 50, which is what gets written. SELECT_ID and OUT_POSITION
        // come back as read at creation.
        QCOMPARE(keys.HORIZONTAL, 50);
        QVERIFY(keys.THRESHOLD);
        QVERIFY(keys.HI_PASS_LO);
        QCOMPARE(keys.SELECT_ID, 3);
        QCOMPARE(keys.OUT_POSITION, -2);
    }
};

QTEST_MAIN(WaveformScreenTest)
#include "waveform_screen_test.moc"
