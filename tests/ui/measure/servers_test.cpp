// The window's plant-floor servers against the simulator: switched on in the
// "Servers" setting they serve the measured-value screen's ticks (the
// float32 registers and the web server's values equal what the simulated
// controllers hold), the dialog shows them running with their clients, the
// setting is kept and a server on in the configuration runs at start, a bad
// address is refused with nothing stored, a busy port is told once while the
// screen goes on, and switching off or closing the screen frees the port. Network reads run on a worker thread while the window's
// event loop goes on; everything listens on 127.0.0.1 only.
#include "measure_windows_fixture.h"

#include "../../e2e/http_client.h"
#include "../../e2e/mqtt_broker.h"
#include "measure/measured_value_screen.h"
#include "servers/http_server.h"
#include "servers/modbus_server.h"
#include "ui/measure/live_data_panel.h"
#include "ui/measure/live_servers.h"
#include "ui/measure/measured_value_window.h"
#include "ui/servers_dialog.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <future>
#include <sstream>

using namespace tavimo;
using namespace tavimo::ui;

namespace {

bool readAll(int fd, std::uint8_t* out, std::size_t n)
{
    for (std::size_t got = 0; got < n;) {
        const ssize_t r = ::recv(fd, out + got, n - got, 0);
        if (r <= 0) return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

// Holding registers [first, first + count) read with one function 03 request;
// empty when there is no proper answer.
std::vector<std::uint16_t> readHolding(int port, int first, int count)
{
    const int fd = testkit::connectLoopback(port);
    if (fd < 0) return {};
    const std::uint8_t request[] = {0x12, 0x34, 0, 0, 0, 6, 1, 3, std::uint8_t(first >> 8), std::uint8_t(first),
                                    std::uint8_t(count >> 8), std::uint8_t(count)};
    std::vector<std::uint16_t> regs;
    std::uint8_t head[9];
    if (::send(fd, request, sizeof request, MSG_NOSIGNAL) == sizeof request && readAll(fd, head, sizeof head) &&
        head[7] == 3 && head[8] == 2 * count) {
        std::vector<std::uint8_t> body(head[8]);
        if (readAll(fd, body.data(), body.size()))
            for (int i = 0; i < count; ++i) regs.push_back(std::uint16_t(body[2 * i] << 8 | body[2 * i + 1]));
    }
    ::close(fd);
    return regs;
}

float registerFloat(const std::vector<std::uint16_t>& r, int at)
{
    const std::uint32_t bits = std::uint32_t(r[at]) << 16 | r[at + 1];
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::uint32_t registerTick(const std::vector<std::uint16_t>& r, int at) { return std::uint32_t(r[at]) << 16 | r[at + 1]; }

// The body of GET path; empty without a 200 answer.
std::string bodyOf(int port, const std::string& path)
{
    const testkit::HttpReply reply = testkit::httpGet(port, path);
    return reply.status == 200 ? reply.body : std::string();
}

// Runs `fn` on a worker thread while the window's event loop goes on.
template <class Fn> auto offThread(Fn fn)
{
    auto future = std::async(std::launch::async, fn);
    while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) QTest::qWait(20);
    return future.get();
}

// Whether a server could listen on 127.0.0.1:port now (as the servers do,
// with SO_REUSEADDR: a closed connection's wait does not count).
bool portFree(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 1) == 0;
    ::close(fd);
    return ok;
}

std::string fileBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

class ServersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::MeasureWindowsFixture> f;

    MeasuredValueWindow* screen() { return qobject_cast<MeasuredValueWindow*>(f->window->openScreen()); }
    LiveDataPanel* live() { return screen()->liveData(); }
    ServersSwitch* servers() { return f->window->findChild<ServersSwitch*>("ServersSwitch"); }

    void setServer(plant::ServerKind kind, bool on, const std::string& address)
    {
        plant::ServersConfig c = servers()->config();
        c[kind] = {on, address};
        QVERIFY(servers()->store(c));
    }

    // The value the simulated controller holds, as it answers it.
    float held(int id)
    {
        double v = 0;
        f->sim->withController(id, [&](sim::ControllerState& c) { v = c.measuredValue(sim::Clock::now()); });
        return static_cast<float>(std::stod(measure::formatMeasuredValue(v)));
    }

private Q_SLOTS:
    void init() { f = std::make_unique<testkit::MeasureWindowsFixture>(); }
    void cleanup() { f.reset(); }

    void bothServersServeTheValuesTheControllersHold()
    {
        f->openOnline({0, 3}, true);
        QVERIFY(screen());
        for (int id : {0, 3})
            f->sim->withController(id, [id](sim::ControllerState& c) { c.signal.frozen = 0.125 * (id + 1) - 1.0; });
        setServer(plant::ServerKind::Modbus, true, "127.0.0.1:0");
        setServer(plant::ServerKind::Web, true, "127.0.0.1:0");
        QTRY_VERIFY_WITH_TIMEOUT(live()->servers()->modbus() && live()->servers()->web(), 10000);
        const int modbusPort = live()->servers()->modbus()->port();
        const int webPort = live()->servers()->web()->port();
        QVERIFY(modbusPort > 0 && webPort > 0 && modbusPort != webPort);

        // ID0 and ID3 in one request: both of the same tick.
        std::vector<std::uint16_t> regs;
        QTRY_VERIFY_WITH_TIMEOUT((regs = offThread([=] { return readHolding(modbusPort, 0, 64); })).size() == 64 &&
                                     regs[3] == 1 && regs[48 + 3] == 1 && registerFloat(regs, 0) == held(0) &&
                                     registerFloat(regs, 48) == held(3),
                                 15000);
        QCOMPARE(registerFloat(regs, 0), held(0));
        QCOMPARE(registerFloat(regs, 48), held(3));
        QCOMPARE(regs[10], std::uint16_t(0)); // mm
        QVERIFY(registerTick(regs, 4) >= 1);
        QCOMPARE(registerTick(regs, 48 + 4), registerTick(regs, 4));
        // ID1 is not on the line: no value, not answered.
        QVERIFY(std::isnan(registerFloat(regs, 16)));
        QCOMPARE(regs[16 + 3], std::uint16_t(0));
        const auto status = offThread([=] { return readHolding(modbusPort, 128, 3); });
        QCOMPARE(status.size(), std::size_t(3));
        QCOMPARE(status[0], std::uint16_t(1)); // online

        // The web server's last tick: the same values, a tick at least as new.
        const QJsonObject values =
            QJsonDocument::fromJson(QByteArray::fromStdString(offThread([=] { return bodyOf(webPort, "/api/v1/values"); })))
                .object();
        QVERIFY(values.value("tick").toInteger() >= registerTick(regs, 4));
        QCOMPARE(values.value("line").toString(), QString("online"));
        const QJsonArray controllers = values.value("controllers").toArray();
        QCOMPARE(controllers.size(), 2);
        QCOMPARE(controllers[0].toObject().value("id").toInt(), 0);
        QCOMPARE(static_cast<float>(controllers[0].toObject().value("value").toDouble()), held(0));
        QCOMPARE(controllers[1].toObject().value("id").toInt(), 3);
        QCOMPARE(static_cast<float>(controllers[1].toObject().value("value").toDouble()), held(3));
        // The statistics the screen keeps are served too: with the ticks
        // held, the served ones are the window's, of the values held (those
        // before the values were frozen left out by a reset).
        live()->resetStats();
        QTRY_VERIFY_WITH_TIMEOUT(live()->stats()->at(0).values().count() >= 2 && live()->stats()->at(3).values().count() >= 2,
                                 10000);
        screen()->timer().stop();
        const QJsonArray stats =
            QJsonDocument::fromJson(QByteArray::fromStdString(offThread([=] { return bodyOf(webPort, "/api/v1/stats"); })))
                .array();
        QCOMPARE(stats.size(), 2);
        for (int i : {0, 1}) {
            const int id = i == 0 ? 0 : 3;
            const QJsonObject s = stats[i].toObject();
            const auto& kept = live()->stats()->at(id);
            QCOMPARE(s.value("id").toInt(), id);
            QCOMPARE(s.value("unit").toString(), QString("mm"));
            QVERIFY(kept.values().count() >= 1);
            QCOMPARE(s.value("count").toInteger(), static_cast<qint64>(kept.values().count()));
            for (const char* key : {"mean", "min", "max"}) QCOMPARE(static_cast<float>(s.value(key).toDouble()), held(id));
            QCOMPARE(s.value("mean").toDouble(), kept.values().mean());
            QCOMPARE(s.value("stddev").toDouble(), 0.0);
            QCOMPARE(s.value("hi").toInteger(), static_cast<qint64>(kept.judgements().hi));
            QCOMPARE(s.value("go").toInteger(), static_cast<qint64>(kept.judgements().go));
            QCOMPARE(s.value("lo").toInteger(), static_cast<qint64>(kept.judgements().lo));
        }
        screen()->timer().start();
        // And the line's own counters in the metrics.
        const QString metrics = QString::fromStdString(offThread([=] { return bodyOf(webPort, "/metrics"); }));
        const auto transactions =
            QRegularExpression(R"(\ntavimo_line_transactions_total (\d+)\n)").match(metrics);
        QVERIFY2(transactions.hasMatch(), qPrintable(metrics));
        QVERIFY(transactions.captured(1).toULongLong() > 0);
        QVERIFY(metrics.contains("\ntavimo_line_up 1\n"));

        // The dialog shows both running with their clients.
        ServersDialog dialog(*servers(), f->window.get());
        dialog.show();
        const QString modbusWhere = QStringLiteral("running on 127.0.0.1:%1, 0 clients").arg(modbusPort);
        QTRY_COMPARE_WITH_TIMEOUT(dialog.stateLabel(plant::ServerKind::Modbus)->text(), modbusWhere, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(dialog.stateLabel(plant::ServerKind::Web)->text(),
                                  QStringLiteral("running on 127.0.0.1:%1, 0 clients").arg(webPort), 5000);
        const int client = testkit::connectLoopback(modbusPort);
        QVERIFY(client >= 0);
        QTRY_COMPARE_WITH_TIMEOUT(dialog.stateLabel(plant::ServerKind::Modbus)->text(),
                                  QStringLiteral("running on 127.0.0.1:%1, 1 clients").arg(modbusPort), 10000);
        ::close(client);
        dialog.grab().save(f->dir.path() + "/servers_dialog.png");
        if (const char* shot = std::getenv("TAVIMO_SERVERS_SHOT")) dialog.grab().save(QString::fromUtf8(shot));
        QVERIFY(f->messages.isEmpty());
    }

    void switchingOffOrClosingTheScreenFreesThePort()
    {
        f->openOnline({0}, true);
        QVERIFY(screen());
        const int port = testkit::freeLoopbackPort();
        setServer(plant::ServerKind::Modbus, true, "127.0.0.1:" + std::to_string(port));
        QTRY_VERIFY_WITH_TIMEOUT(live()->servers()->modbus(), 10000);
        QCOMPARE(live()->servers()->modbus()->port(), port);
        QVERIFY(!portFree(port));
        setServer(plant::ServerKind::Modbus, false, "127.0.0.1:" + std::to_string(port));
        QTRY_VERIFY_WITH_TIMEOUT(!live()->servers()->modbus(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(portFree(port), 10000);
        QCOMPARE(serverStateText(servers()->config()[plant::ServerKind::Modbus],
                                 servers()->state(plant::ServerKind::Modbus)),
                 QString("off"));

        // On again, then the screen closed (offline): the port is freed too.
        setServer(plant::ServerKind::Web, true, "127.0.0.1:" + std::to_string(port));
        QTRY_VERIFY_WITH_TIMEOUT(live()->servers()->web(), 10000);
        QVERIFY(!portFree(port));
        QTest::mouseClick(f->window->findChild<QPushButton*>("OnlineButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(portFree(port), 15000);
        QCOMPARE(serverStateText(servers()->config()[plant::ServerKind::Web], servers()->state(plant::ServerKind::Web)),
                 QString("on: runs while the measured-value screen is open"));
    }

    void aServerOnInTheConfigurationRunsAtStart()
    {
        registerMeasureWindows();
        f->writeConfig("[ENVIRONMENT]\r\nSEND_INTERVAL=0\r\nLANGUAGE=1\r\n[RS232C]\r\nTIMEOUT=0\r\n"
                       "[SERVERS]\r\nMODBUS=1\r\nMODBUS_ADDRESS=127.0.0.1:0\r\nWEB=yes\r\nWEB_ADDRESS=::1\r\n");
        f->open({0});
        QTest::mouseClick(f->window->findChild<QPushButton*>("OnlineButton"), Qt::LeftButton);
        QVERIFY(screen());
        f->sim->withController(0, [](sim::ControllerState& c) { c.signal.frozen = 0.25; });
        QTRY_VERIFY_WITH_TIMEOUT(live()->servers()->modbus(), 10000);
        QVERIFY(!live()->servers()->web()); // the hand-edited WEB=yes is not on
        const int port = live()->servers()->modbus()->port();
        std::vector<std::uint16_t> regs;
        QTRY_VERIFY_WITH_TIMEOUT((regs = offThread([=] { return readHolding(port, 0, 16); })).size() == 16 &&
                                     regs[3] == 1 && registerFloat(regs, 0) == held(0),
                                 15000);
        QCOMPARE(servers()->config()[plant::ServerKind::Web].address, std::string("127.0.0.1:8080"));
    }

    void aBusyPortIsToldOnceAndTheScreenGoesOn()
    {
        f->openOnline({0}, true);
        QVERIFY(screen());
        // Something else listens on the port.
        const int busy = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        QVERIFY(::bind(busy, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(busy, 1) == 0 &&
                ::getsockname(busy, reinterpret_cast<sockaddr*>(&a), &len) == 0);
        const int port = ntohs(a.sin_port);
        setServer(plant::ServerKind::Modbus, true, "127.0.0.1:" + std::to_string(port));
        QTRY_COMPARE_WITH_TIMEOUT(f->messages.size(), 1, 10000);
        QVERIFY(f->messages[0].startsWith("The Modbus TCP server cannot start: "));
        const QString state = serverStateText(servers()->config()[plant::ServerKind::Modbus],
                                              servers()->state(plant::ServerKind::Modbus));
        QVERIFY2(state.startsWith("not running: "), qPrintable(state));
        // The screen goes on with its ticks, and the box is not shown again.
        const std::uint64_t count = live()->stats()->at(0).values().count();
        QTRY_VERIFY_WITH_TIMEOUT(live()->stats()->at(0).values().count() >= count + 5, 15000);
        QCOMPARE(f->messages.size(), 1);
        QVERIFY(!live()->servers()->modbus());
        ::close(busy);
    }

    void theSettingIsKeptAndABadAddressRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("name") << "plc.example:502";
        QTest::newRow("port") << "127.0.0.1:65536";
        QTest::newRow("empty") << "";
    }

    void theSettingIsKeptAndABadAddressRefused()
    {
        QFETCH(QString, address);
        f->openOnline({0}, true);
        auto* dialog = new ServersDialog(*servers(), f->window.get()); // goes with the window
        QStringList told;
        dialog->showMessage = [&](const QString& text) { told << text; };
        dialog->onBox(plant::ServerKind::Modbus)->setChecked(true);
        dialog->addressEdit(plant::ServerKind::Modbus)->setText("0.0.0.0:1502");
        dialog->onBox(plant::ServerKind::Web)->setChecked(true);
        dialog->addressEdit(plant::ServerKind::Web)->setText("9090");
        QVERIFY(dialog->apply());
        QVERIFY(told.isEmpty());
        const plant::ServersConfig stored = servers()->config();
        QCOMPARE(stored[plant::ServerKind::Modbus], (plant::ServerSetting{true, "0.0.0.0:1502"}));
        QCOMPARE(stored[plant::ServerKind::Web], (plant::ServerSetting{true, "9090"}));

        // A bad address: told with the reason, the file not touched.
        const std::string before = fileBytes(f->configPath());
        dialog->onBox(plant::ServerKind::Modbus)->setChecked(false);
        dialog->addressEdit(plant::ServerKind::Web)->setText(address);
        QVERIFY(!dialog->apply());
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith("The address of Web (page, REST, WebSocket, metrics) is not [ADDR:]PORT: "),
                 qPrintable(told[0]));
        QVERIFY(told[0].size() > QString("The address of Web (page, REST, WebSocket, metrics) is not [ADDR:]PORT: ").size());
        QCOMPARE(fileBytes(f->configPath()), before);
        QCOMPARE(servers()->config(), stored);

        // Kept across a restart of the window.
        f->window.reset();
        ServersSwitch again(f->configPath(), nullptr);
        QCOMPARE(again.config(), stored);
    }
};

QTEST_MAIN(ServersTest)
#include "servers_test.moc"
