// The Japanese window says everything in Japanese: the status bar (the
// line's state, its counts, the port), the live-data row and the
// statistics headings come from the catalog; none of their English words
// remain.
#include "measure_windows_fixture.h"

#include "publish/live_row_texts.h"
#include "ui/measure/live_data_panel.h"
#include "ui/measure/measured_value_window.h"

#include <QLabel>
#include <QTableWidget>

using namespace tavimo;
using namespace tavimo::ui;

namespace {

// The English words of the status bar and of the live-data row.
const char* const kEnglishWords[] = {"Port", "online", "offline", "lost", "transactions", "in all", "failed",
                                     "alarm", "last link error", "none", "Record", "recording", "Statistics",
                                     "count", "mean", "stddev", "min", "max", "Reset"};

QString englishIn(const QString& text)
{
    for (const char* w : kEnglishWords)
        if (text.contains(QLatin1String(w))) return QLatin1String(w);
    return {};
}

} // namespace

class JapaneseTextsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::MeasureWindowsFixture> f;

    MeasuredValueWindow* screen() { return qobject_cast<MeasuredValueWindow*>(f->window->openScreen()); }
    QString status() { return f->window->findChild<QLabel*>("LineStatus")->text(); }

private Q_SLOTS:
    void init() { f = std::make_unique<testkit::MeasureWindowsFixture>(); }
    void cleanup() { f.reset(); }

    void statusBarLiveRowAndStatisticsAreJapanese()
    {
        f->openOnline({0, 3}, false);
        QVERIFY(screen());
        QTRY_VERIFY_WITH_TIMEOUT(status().contains(qs(" | オンライン、")), 10000);
        const QString port = QString::fromStdString(f->session->onlineLine().port);
        QVERIFY2(status().startsWith(qs("ポート: ") + port + " 19200 "), qPrintable(status()));
        QVERIFY2(status().contains(qs("アラーム解除 ")) && status().contains(qs("最後の通信エラー: なし")),
                 qPrintable(status()));
        // The port's own path may hold any letters: look at the rest.
        const QString words = QString(status()).remove(port);
        QVERIFY2(englishIn(words).isEmpty(), qPrintable(englishIn(words) + " in " + words));

        LiveDataPanel* live = screen()->liveData();
        live->showStats(true);
        QStringList headings;
        for (int c = 0; c < live->table()->columnCount(); ++c) headings << live->table()->horizontalHeaderItem(c)->text();
        QCOMPARE(headings, (QStringList{qs("個数"), qs("平均"), qs("標準偏差"), qs("群内標準偏差"), qs("最小"), qs("最大"),
                                        "Cp", "Cpk", "Pp", "Ppk", "HI", "GO", "LO"}));
        for (const QWidget* w : live->findChildren<QWidget*>()) {
            QString text;
            if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
            else if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
            QVERIFY2(englishIn(text).isEmpty(), qPrintable(w->objectName() + ": " + text));
        }
        QCOMPARE(live->recordButton()->text(), qs("記録"));
        QCOMPARE(live->recordLabel()->text(), qs("記録していません"));

        // The broker's state as the live-data row shows it while publishing.
        sinks::MqttCounts counts;
        counts.sent = 120;
        counts.state = sinks::BrokerState::Connected;
        QCOMPARE(qs(sinks::brokerStatusText({"127.0.0.1", 1883, "line"}, counts)),
                 qs("ブローカー 127.0.0.1:1883: 接続済み、配信 120 件、破棄 0 件"));
        counts.state = sinks::BrokerState::Retrying;
        QCOMPARE(qs(sinks::brokerStatusText({"127.0.0.1", 1883, "line"}, counts)),
                 qs("ブローカー 127.0.0.1:1883: 5 秒以内に接続できません。再試行中、配信 120 件、破棄 0 件"));
    }
};

QTEST_MAIN(JapaneseTextsTest)
#include "japanese_texts_test.moc"
