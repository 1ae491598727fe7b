// The measured-value screen's live-data row against the simulator: Record
// writes the screen's values to the file chosen once (remembered in the
// configuration, appended to on the next Record), the statistics show what
// the controllers hold and reset, a screen switch or going offline asks
// first and ends the recording with whole lines, a file that is not a recording is refused and left byte for
// byte, a file that cannot grow loses and counts lines while recording goes
// on, and the Publish setting sends every tick to a real broker.
#include "measure_windows_fixture.h"
#include "mqtt_subscriber.h"

#include "../../core/files/file_size_limit.h"
#include "../../e2e/known_values.h"
#include "../../e2e/mqtt_broker.h"
#include "stats/stats_cells.h"
#include "ui/measure/live_data_panel.h"
#include "ui/measure/measured_value_window.h"
#include "ui/publish_switch.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTableWidget>
#include <QToolButton>

#include <fstream>
#include <regex>
#include <sstream>

using namespace tavimo;
using namespace tavimo::ui;

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> crlfLines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
        out.push_back(text.substr(from, end - from));
    return out;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

const std::regex kLine(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d,0\.3456,GO,0\.6543,HI)");

} // namespace

class LiveDataPanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::MeasureWindowsFixture> f;

    MeasuredValueWindow* screen() { return qobject_cast<MeasuredValueWindow*>(f->window->openScreen()); }
    LiveDataPanel* live() { return screen()->liveData(); }
    // Empty until the first tick with readings has filled the table.
    QString cell(int row, int column)
    {
        const auto* item = live()->table()->item(row, column);
        return item ? item->text() : QString();
    }

    void openWithKnownValues()
    {
        f->openOnline({0, 3}, true);
        testkit::holdKnownValues(*f->sim);
        QVERIFY(screen());
        // The limits are read on opening: open the screen again to read the ones just set.
        QTest::mouseClick(f->window->findChild<QPushButton*>("OnlineButton"), Qt::LeftButton);
        QTest::mouseClick(f->window->findChild<QPushButton*>("OnlineButton"), Qt::LeftButton);
        QVERIFY(screen());
    }

private Q_SLOTS:
    void init() { f = std::make_unique<testkit::MeasureWindowsFixture>(); }
    void cleanup() { f.reset(); }

    void recordWritesTheScreensValuesToTheRememberedFile()
    {
        openWithKnownValues();
        const std::string file = f->dir.path().toStdString() + "/line.csv";
        int asked = 0;
        live()->chooseFile = [&] {
            ++asked;
            return QString::fromStdString(file);
        };
        QTest::mouseClick(live()->recordButton(), Qt::LeftButton);
        QCOMPARE(asked, 1);
        QVERIFY(live()->recordButton()->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(live()->recorder()->linesWritten() >= 5, 10000);
        QTest::mouseClick(live()->recordButton(), Qt::LeftButton); // stop
        QVERIFY(!live()->recordButton()->isChecked());
        const auto first = crlfLines(readFile(file));
        QVERIFY(first.size() >= 6);
        QCOMPARE(first[0], std::string("time,ID0 value [mm],ID0 judgement,ID3 value [mm],ID3 judgement"));
        // A tick that came before the worker read a controller again (a
        // loaded machine) holds no value for it, and no "-" either (it did
        // answer): never an old reading shown twice.
        const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d(,0\.3456,GO|,,)(,0\.6543,HI|,,))");
        for (std::size_t i = 1; i < first.size(); ++i) QVERIFY2(std::regex_match(first[i], line), first[i].c_str());
        QVERIFY(readFile(f->configPath().string()).find("RECORD_FILE=" + file) != std::string::npos);

        // Record again: the remembered file, appended to, its header once.
        QTest::mouseClick(live()->recordButton(), Qt::LeftButton);
        QCOMPARE(asked, 1);
        QTRY_VERIFY_WITH_TIMEOUT(live()->recorder()->linesWritten() >= 2, 10000);
        QVERIFY(live()->recordLabel()->text().contains(QString::fromStdString(file)));
        // A screen switch closes the screen and ends the recording with whole lines.
        QTest::mouseClick(f->window->findChild<QToolButton*>("SpeedButton2"), Qt::LeftButton);
        QVERIFY(!screen());
        const std::string after = readFile(file);
        QVERIFY(after.size() > 0 && after.substr(after.size() - 2) == "\r\n");
        const auto all = crlfLines(after);
        QVERIFY(all.size() >= first.size() + 2);
        QVERIFY(std::equal(first.begin(), first.end(), all.begin()));
        for (std::size_t i = 1; i < all.size(); ++i) QVERIFY2(std::regex_match(all[i], line), all[i].c_str());
        QTest::qWait(600);
        QCOMPARE(readFile(file), after);
    }

    // Recording runs only while the measured-value screen is open: leaving
    // it (another screen, offline) asks first, naming the file, with No
    // preselected. No stays on the screen and the recording goes on; Yes
    // ends the file with whole lines, then leaves.
    void leavingTheScreenWhileRecordingAsksFirst_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::newRow("the waveform screen") << false;
        QTest::newRow("offline") << true;
    }

    void leavingTheScreenWhileRecordingAsksFirst()
    {
        QFETCH(bool, offline);
        openWithKnownValues();
        const std::string file = f->dir.path().toStdString() + "/line.csv";
        live()->chooseFile = [&] { return QString::fromStdString(file); };
        QTest::mouseClick(live()->recordButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(live()->recorder() && live()->recorder()->linesWritten() >= 2, 10000);
        MeasuredValueWindow* const recording = screen();
        const QString question = f->text(shell::Msg::RecordingStopsWithScreen).arg(QString::fromStdString(file));
        const auto leave = [&] {
            if (offline) QTest::mouseClick(f->window->findChild<QPushButton*>("OnlineButton"), Qt::LeftButton);
            else QTest::mouseClick(f->window->findChild<QToolButton*>("SpeedButton2"), Qt::LeftButton);
        };

        f->messages.clear();
        f->kinds.clear();
        f->answers = {false};
        leave();
        QCOMPARE(f->messages, QStringList{question});
        QCOMPARE(f->kinds, QList<QuestionKind>{QuestionKind::YesNoDefaultNo});
        QCOMPARE(screen(), recording);
        QVERIFY(f->session->active.online());
        QVERIFY(f->window->findChild<QToolButton*>("SpeedButton1")->isChecked());
        QVERIFY(live()->recordButton()->isChecked());
        const auto stayed = live()->recorder()->linesWritten();
        QTRY_VERIFY_WITH_TIMEOUT(live()->recorder()->linesWritten() >= stayed + 2, 10000);

        f->messages.clear();
        f->answers = {true};
        leave();
        QCOMPARE(f->messages, QStringList{question}); // asked once for the whole switch
        QVERIFY(!screen());
        QCOMPARE(f->session->active.online(), !offline);
        const std::string after = readFile(file);
        QVERIFY(after.size() > 2 && after.substr(after.size() - 2) == "\r\n");
        const auto all = crlfLines(after);
        QVERIFY(all.size() >= 5);
        QCOMPARE(all[0], std::string("time,ID0 value [mm],ID0 judgement,ID3 value [mm],ID3 judgement"));
        const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d(,0\.3456,GO|,,)(,0\.6543,HI|,,))");
        for (std::size_t i = 1; i < all.size(); ++i) QVERIFY2(std::regex_match(all[i], line), all[i].c_str());
        QTest::qWait(600);
        QCOMPARE(readFile(file), after);
    }

    void recordRefusesAFileThatIsNotARecording()
    {
        openWithKnownValues();
        const std::string file = f->dir.path().toStdString() + "/f.csv";
        const std::string bytes = "name,value\nimportant,42";
        writeFile(file, bytes);
        live()->chooseFile = [&] { return QString::fromStdString(file); };
        QStringList told;
        live()->showMessage = [&](const QString& text) { told << text; };
        QTest::mouseClick(live()->recordButton(), Qt::LeftButton);
        QVERIFY(!live()->recordButton()->isChecked());
        QVERIFY(!live()->recorder());
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(QString::fromStdString(file)), qPrintable(told[0]));
        // Three ticks with values pass, none of them written.
        const auto counted = live()->stats()->at(0).values().count();
        QTRY_VERIFY_WITH_TIMEOUT(live()->stats()->at(0).values().count() >= counted + 3, 10000);
        QCOMPARE(readFile(file), bytes);
    }

    void aFileThatCannotGrowLosesLinesAndRecordingGoesOn()
    {
        openWithKnownValues();
        const std::string file = f->dir.path().toStdString() + "/line.csv";
        live()->chooseFile = [&] { return QString::fromStdString(file); };
        QStringList told;
        live()->showMessage = [&](const QString& text) { told << text; };
        const std::size_t header = std::string("time,ID0 value [mm],ID0 judgement,ID3 value [mm],ID3 judgement\r\n").size();
        const std::size_t line = std::string("2026-12-13T17:00:00.000+00:00,0.3456,GO,0.6543,HI\r\n").size();
        QTest::mouseClick(live()->recordButton(), Qt::LeftButton);
        auto* rec = live()->recorder();
        QVERIFY(rec);
        QString row;
        {
            files::testing::FileSizeLimit limit(header + 2 * line + line / 2);
            QTRY_VERIFY_WITH_TIMEOUT(rec->linesLost() >= 5, 15000);
            // The row counts every line lost so far (refreshed in the same tick).
            row = live()->recordLabel()->text();
            QVERIFY2(row.contains(QStringLiteral(", %1 lost: ").arg(rec->linesLost())), qPrintable(row));
        }
        QVERIFY(live()->recordButton()->isChecked());
        QCOMPARE(live()->recorder(), rec);
        QCOMPARE(rec->linesWritten(), std::uint64_t(2));
        QCOMPARE(told.size(), 1); // once, then the row counts
        QVERIFY2(told[0].contains("line.csv"), qPrintable(told[0]));
        // The row names the file it cannot write to and shows the whole text.
        QVERIFY2(row.contains("cannot write to " + QString::fromStdString(file) + ": "), qPrintable(row));
        QTRY_COMPARE(testkit::cutText(live()->recordLabel()), QString());
        // Room again: the same file goes on.
        QTRY_VERIFY_WITH_TIMEOUT(rec->linesWritten() >= 4, 10000);
        const auto written = rec->linesWritten(); // no tick comes between this and the stop
        QTest::mouseClick(live()->recordButton(), Qt::LeftButton); // stop
        QVERIFY(!live()->recorder());
        const std::string after = readFile(file);
        QVERIFY(after.substr(after.size() - 2) == "\r\n");
        const auto all = crlfLines(after);
        QCOMPARE(all.size(), written + 1); // the header and every line counted as written, whole
        for (std::size_t i = 1; i < all.size(); ++i) QVERIFY2(std::regex_match(all[i], kLine), all[i].c_str());
        QCOMPARE(told.size(), 1);
    }

    void aNameWithoutAnExtensionRecordsIntoACsvFile_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("recorded");
        QTest::newRow("no extension") << "line" << "line.csv";
        QTest::newRow("an extension of its own") << "line.txt" << "line.txt";
        QTest::newRow("csv already") << "line.csv" << "line.csv";
    }

    void aNameWithoutAnExtensionRecordsIntoACsvFile()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, recorded);
        openWithKnownValues();
        const QString folder = f->dir.path() + "/";
        live()->chooseFile = [&] { return folder + chosen; };
        QTest::mouseClick(live()->recordButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(live()->recorder()->linesWritten() >= 1, 10000);
        QTest::mouseClick(live()->recordButton(), Qt::LeftButton); // stop
        QVERIFY(readFile((folder + recorded).toStdString()).find("time,ID0 value [mm]") == 0);
        if (chosen != recorded) QVERIFY(!QFileInfo::exists(folder + chosen));
        QVERIFY(readFile(f->configPath().string()).find("RECORD_FILE=" + (folder + recorded).toStdString() + "\r\n") !=
                std::string::npos);
    }

    void statisticsShowWhatTheControllersHoldAndReset()
    {
        openWithKnownValues();
        QVERIFY(!live()->table()->isVisibleTo(screen()));
        const int height = screen()->height();
        QTest::mouseClick(live()->statsButton(), Qt::LeftButton);
        QVERIFY(live()->table()->isVisibleTo(screen()));
        QVERIFY(screen()->height() > height); // the window makes room
        QTRY_VERIFY_WITH_TIMEOUT(cell(0, 0).toInt() >= 3 && cell(1, 0).toInt() >= 3, 10000);
        QCOMPARE(live()->table()->verticalHeaderItem(1)->text(), QString("ID3"));
        QCOMPARE(cell(0, sinks::kMean), QString("0.345600"));
        QCOMPARE(cell(0, sinks::kStddev), QString("0.000000")); // no spread
        QCOMPARE(cell(0, sinks::kMin), QString("0.3456"));
        for (int c : {sinks::kCp, sinks::kCpk, sinks::kPp, sinks::kPpk}) QCOMPARE(cell(0, c), QString("-")); // so no index
        QCOMPARE(cell(0, sinks::kGo), cell(0, 0)); // every value GO
        QCOMPARE(cell(1, sinks::kHi), cell(1, 0)); // every value HI
        QCOMPARE(live()->stats()->limits(3)->upper, 0.5);
        QCOMPARE(live()->stats()->limits(3)->lower, 0.2);
        QTest::mouseClick(live()->findChild<QPushButton*>("StatsResetButton"), Qt::LeftButton);
        QCOMPARE(cell(0, 0), QString("0"));
        QCOMPARE(cell(1, sinks::kHi), QString("0"));
    }

    void publishSendsEveryTickToTheBroker()
    {
        testkit::MqttBroker broker(f->dir.path().toStdString(), testkit::freeLoopbackPort());
        QVERIFY(broker.start());
        openWithKnownValues();
        auto* publish = f->window->findChild<PublishSwitch*>("PublishSwitch");
        QVERIFY(publish->setTarget("mqtt://127.0.0.1:" + std::to_string(broker.port()), "plant/line2"));
        testkit::MqttSubscriber sub;
        QVERIFY(sub.start(broker.port(), "plant/line2/ID3", 3));
        f->window->findChild<QAction*>("PublishItem")->trigger();
        QVERIFY(publish->config().publish);
        QVERIFY(readFile(f->configPath().string()).find("PUBLISH=1") != std::string::npos);
        // The event loop runs meanwhile: the screen's ticks publish.
        QTRY_VERIFY_WITH_TIMEOUT(sub.ended(), 10000);
        const QStringList messages = sub.messages();
        QCOMPARE(messages.size(), 3);
        for (const QString& m : messages) {
            // Each a fresh reading, once.
            QVERIFY2(m.contains("\"id\":3,\"state\":\"fresh\",\"age_ms\":"), qPrintable(m));
            QVERIFY2(m.contains("\"value\":0.6543,\"unit\":\"mm\",\"judgement\":\"HI\""), qPrintable(m));
        }
        f->window->findChild<QAction*>("PublishItem")->trigger(); // off
        QVERIFY(!live()->publisher());
    }

    // What an output other than the recording has to say is shown under the
    // row, never in a box: here the broker that is not there.
    void anOutputsNoticeIsShownUnderTheRow()
    {
        openWithKnownValues();
        const int port = testkit::freeLoopbackPort(); // nobody listens there
        auto* publish = f->window->findChild<PublishSwitch*>("PublishSwitch");
        QVERIFY(publish->setTarget("mqtt://127.0.0.1:" + std::to_string(port), "plant/line3"));
        f->window->findChild<QAction*>("PublishItem")->trigger();
        QVERIFY(live()->publisher());
        auto* notice = live()->noticeLabel();
        QVERIFY(notice);
        const QString said = QString("MQTT: cannot reach the broker 127.0.0.1:%1 within 5 s").arg(port);
        QTRY_VERIFY_WITH_TIMEOUT(notice->text().startsWith(said), 15000);
        QVERIFY(notice->isVisibleTo(live()));
        QVERIFY(f->messages.isEmpty());
        f->window->findChild<QAction*>("PublishItem")->trigger(); // off
    }
};

QTEST_MAIN(LiveDataPanelTest)
#include "live_data_panel_test.moc"
