// mosquitto_sub on a loopback broker, started and known to be subscribed
// (the broker's SUBACK seen in its debug output, which stdbuf makes come
// line by line), so that nothing published afterwards can be missed.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTest>

namespace tavimo::testkit {

class MqttSubscriber {
public:
    // Subscribes to `topic` and ends after `count` messages; false when it
    // did not start or was not subscribed within 10 s.
    bool start(int port, const QString& topic, int count)
    {
        process_.start("/usr/bin/stdbuf", {"-oL", "/usr/bin/mosquitto_sub", "-d", "-h", "127.0.0.1", "-p",
                                           QString::number(port), "-t", topic, "-C", QString::number(count)});
        if (!process_.waitForStarted()) return false;
        return QTest::qWaitFor(
            [this] {
                out_ += process_.readAllStandardOutput();
                return out_.contains("Subscribed (mid: ");
            },
            10000);
    }
    bool ended() const { return process_.state() == QProcess::NotRunning; }
    // The payloads received, one per line (the debug lines left out).
    QStringList messages()
    {
        out_ += process_.readAllStandardOutput();
        QStringList payloads;
        for (const QString& line : QString::fromUtf8(out_).split('\n', Qt::SkipEmptyParts))
            if (!line.startsWith("Client ") && !line.startsWith("Subscribed (")) payloads << line;
        return payloads;
    }

private:
    QProcess process_;
    QByteArray out_;
};

} // namespace tavimo::testkit
