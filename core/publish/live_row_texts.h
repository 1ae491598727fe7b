// The words of the live-data row that depend on its state, from the catalog
// in the interface language: the statistics headings and the broker's
// state with its counts.
#pragma once

#include "publish/mqtt_publisher.h"

#include <string>

namespace tavimo::sinks {

// The heading of a statistics column (StatsColumn): "count", "mean", ...
std::string statsColumnTitle(int column);

// "Broker 127.0.0.1:1883: connected; 120 published, 0 dropped"
std::string brokerStatusText(const MqttTarget& target, const MqttCounts& counts);

} // namespace tavimo::sinks
