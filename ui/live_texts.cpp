/*
 * Reads the live-data texts from the catalog singleton as QStrings and builds the statistics
 * headings and the broker status line from them.
 */
#include "ui/live_texts.h"

#include "link/host_port.h"

#include "shell/catalog.h"
#include "sinks/stats_cells.h"

namespace tavimo::ui {

QString liveText(LiveText id)
{
    return QString::fromStdString(shell::Catalog::instance().text(id));
}

QString statsTitle(int column)
{
    // The headings are consecutive catalog entries in the order of the columns.
    static_assert(static_cast<int>(LiveText::StatsLo) - static_cast<int>(LiveText::StatsCount) ==
                  sinks::kStatsColumns - 1);
    // Column 0 reads StatsCount itself and column 2 the second entry after it.
    return liveText(static_cast<LiveText>(static_cast<int>(LiveText::StatsCount) + column));
}

QString brokerText(const sinks::MqttTarget& target, const sinks::MqttCounts& counts)
{
    LiveText state = LiveText::BrokerConnecting;
    switch (counts.state) {
    case sinks::BrokerState::Connected: state = LiveText::BrokerConnected; break;
    case sinks::BrokerState::Retrying:
        // Retrying reads as lost once the broker was ever connected, else as unreachable;
        // Connecting keeps the default.
        state = counts.everConnected ? LiveText::BrokerLost : LiveText::BrokerUnreachable;
        break;
    case sinks::BrokerState::Connecting: break;
    }
    return liveText(LiveText::BrokerStatus)
        .arg(QString::fromStdString(link::hostPortText(target.host, target.port)), liveText(state))
        .arg(static_cast<qulonglong>(counts.sent))
        .arg(static_cast<qulonglong>(counts.dropped));
}

} // namespace tavimo::ui
