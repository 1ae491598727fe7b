// The broker's state in the measured-value screen's live-data row, against a
// real Mosquitto broker on loopback: connected with its counts, a broker
// stopped mid-run shown as retrying while messages are dropped, a broker
// that cannot be reached shown as such after 5 s, and a broker host whose
// name lookup hangs never holding the user-interface thread (the lookup is
// held here by this program's own getaddrinfo).
#include "measure_windows_fixture.h"
#include "mqtt_subscriber.h"

#include "../../e2e/mqtt_broker.h"
#include "ui/measure/live_data_panel.h"
#include "ui/measure/measured_value_window.h"
#include "ui/publish_switch.h"

#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <netdb.h>
#include <thread>

using namespace tavimo;
using namespace tavimo::ui;

namespace {

// A host whose name lookup does not end until the test lets it.
constexpr const char* kHangingHost = "broker.hanging-lookup.test";

struct HeldLookup {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<bool> entered{false};
    std::atomic<bool> onMainThread{false};
    std::thread::id main = std::this_thread::get_id();
};

HeldLookup& held()
{
    static HeldLookup h;
    return h;
}

} // namespace

// Every name lookup of the program passes here; only kHangingHost is held.
extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** res)
{
    using Real = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (!node || std::strcmp(node, kHangingHost) != 0) return real(node, service, hints, res);
    HeldLookup& h = held();
    if (std::this_thread::get_id() == h.main) h.onMainThread = true;
    h.entered = true;
    std::unique_lock lock(h.mutex);
    h.released.wait_for(lock, std::chrono::seconds(60), [&] { return h.release; });
    return EAI_AGAIN;
}

class BrokerStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::MeasureWindowsFixture> f;

    MeasuredValueWindow* screen() { return qobject_cast<MeasuredValueWindow*>(f->window->openScreen()); }
    LiveDataPanel* live() { return screen()->liveData(); }
    QString broker() { return live()->brokerLabel()->text(); }
    PublishSwitch* publish() { return f->window->findChild<PublishSwitch*>("PublishSwitch"); }
    void togglePublish() { f->window->findChild<QAction*>("PublishItem")->trigger(); }

    // "published" and "dropped" of the label, in either language.
    std::pair<qulonglong, qulonglong> labelCounts()
    {
        auto m = QRegularExpression(R"((\d+) published, (\d+) dropped)").match(broker());
        if (!m.hasMatch()) m = QRegularExpression(QString::fromUtf8(R"(配信 (\d+) 件、破棄 (\d+) 件)")).match(broker());
        if (!m.hasMatch()) return {0, 0};
        return {m.captured(1).toULongLong(), m.captured(2).toULongLong()};
    }

private Q_SLOTS:
    void initTestCase() { held(); } // notes the main thread
    void init() { f = std::make_unique<testkit::MeasureWindowsFixture>(); }
    void cleanup() { f.reset(); }

    void connectedThenRetryingWhenTheBrokerStops()
    {
        testkit::MqttBroker mqtt(f->dir.path().toStdString(), testkit::freeLoopbackPort());
        QVERIFY(mqtt.start());
        f->openOnline({0, 3}, true);
        QVERIFY(screen());
        QVERIFY(!live()->brokerLabel()->isVisibleTo(screen())); // not publishing
        const QString where = QStringLiteral("127.0.0.1:%1").arg(mqtt.port());
        QVERIFY(publish()->setTarget("mqtt://127.0.0.1:" + std::to_string(mqtt.port()), "plant/line3"));
        testkit::MqttSubscriber sub;
        QVERIFY(sub.start(mqtt.port(), "plant/line3/ID0", 5));
        togglePublish();
        QVERIFY(live()->brokerLabel()->isVisibleTo(screen()));
        QTRY_VERIFY_WITH_TIMEOUT(broker().startsWith("Broker " + where + ": connected;"), 10000);
        // Five messages of ID0 arrived: at least ten (two controllers) were published.
        QTRY_VERIFY_WITH_TIMEOUT(sub.ended(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(labelCounts().first >= 10, 10000);
        QCOMPARE(labelCounts().second, 0ull);

        mqtt.stop();
        QTRY_VERIFY_WITH_TIMEOUT(broker().startsWith("Broker " + where + ": connection lost, retrying;"), 15000);
        const auto atLoss = labelCounts();
        QTRY_VERIFY_WITH_TIMEOUT(labelCounts().second >= atLoss.second + 4, 10000); // the ticks go on, dropped
        QCOMPARE(labelCounts().first, atLoss.first);
        // It comes back by itself on the same port.
        QVERIFY(mqtt.start());
        QTRY_VERIFY_WITH_TIMEOUT(broker().contains(": connected;"), 20000);
        togglePublish();
        QVERIFY(!live()->brokerLabel()->isVisibleTo(screen()));
    }

    void anUnreachableBrokerIsSaidAfterFiveSecondsInBothLanguages_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("words");
        QTest::newRow("en") << true << QString("cannot be reached within 5 s, retrying");
        QTest::newRow("ja") << false << QString::fromUtf8("5 秒以内に接続できません。再試行中");
    }

    void anUnreachableBrokerIsSaidAfterFiveSecondsInBothLanguages()
    {
        QFETCH(bool, english);
        QFETCH(QString, words);
        f->openOnline({0}, english);
        QVERIFY(screen());
        const int port = testkit::freeLoopbackPort(); // nobody listens there
        QVERIFY(publish()->setTarget("mqtt://127.0.0.1:" + std::to_string(port), "plant/line4"));
        togglePublish();
        QTRY_VERIFY_WITH_TIMEOUT(broker().contains(words), 20000);
        QVERIFY(broker().contains(QStringLiteral("127.0.0.1:%1").arg(port)));
        QVERIFY(labelCounts().second > 0);
        QCOMPARE(labelCounts().first, 0ull);
        // The row shows the whole state, the dropped count with it.
        QTRY_COMPARE(testkit::cutText(live()->brokerLabel()), QString());
    }

    void aHangingNameLookupNeverHoldsTheWindow()
    {
        f->openOnline({0}, true);
        QVERIFY(screen());
        QVERIFY(publish()->setTarget(std::string("mqtt://") + kHangingHost, "plant/line5"));
        togglePublish(); // returns although the lookup does not end
        QTRY_VERIFY_WITH_TIMEOUT(held().entered.load(), 10000);
        QVERIFY(!held().onMainThread.load());
        // The window goes on: its ticks come and show the broker in the row.
        QTRY_VERIFY_WITH_TIMEOUT(broker().contains(kHangingHost), 5000);
        togglePublish(); // off, with the lookup still held
        QVERIFY(!live()->publisher());
        QTest::mouseClick(f->window->findChild<QPushButton*>("OnlineButton"), Qt::LeftButton); // offline
        {
            std::lock_guard lock(held().mutex);
            QVERIFY(!held().release); // all of the above while the lookup hung
            held().release = true;
        }
        held().released.notify_all();
    }
};

QTEST_MAIN(BrokerStateTest)
#include "broker_state_test.moc"
