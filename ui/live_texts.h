// The texts of the live-data controls (recording, statistics, publishing)
// and of the broker's state, from the catalog in the interface language.
#pragma once

#include "shell/msg.h"
#include "sinks/mqtt_publisher.h"

#include <QString>

namespace tavimo::ui {

// The live-data texts are catalog entries (group LiveData).
using LiveText = shell::Msg;

QString liveText(LiveText id);

// The heading of a column of the statistics table (sinks::StatsColumn).
QString statsTitle(int column);

// "Broker 127.0.0.1:1883: connected; 120 published, 0 dropped"
QString brokerText(const sinks::MqttTarget& target, const sinks::MqttCounts& counts);

} // namespace tavimo::ui
