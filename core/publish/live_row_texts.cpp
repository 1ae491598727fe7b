/*
 * Builds localized texts for the live-data row from the catalog singleton: a statistics heading
 * picked by its offset from StatsCount, and a broker status line filled in from the target, the
 * state and the counts.
 */
#include "publish/live_row_texts.h"

#include "link/host_port.h"
#include "catalog/catalog.h"
#include "catalog/fill_in.h"
#include "stats/stats_cells.h"

namespace tavimo::sinks {

using shell::Msg;

std::string statsColumnTitle(int column)
{
    // The headings are consecutive catalog entries in the order of the columns.
    static_assert(static_cast<int>(Msg::StatsLo) - static_cast<int>(Msg::StatsCount) == kStatsColumns - 1);
    // Column 0 gives StatsCount and column kStatsColumns - 1 gives StatsLo, so the static_assert
    // keeps the columns and the catalog entries in step. The column is not range-checked here.
    return shell::Catalog::instance().text(static_cast<Msg>(static_cast<int>(Msg::StatsCount) + column));
}

std::string brokerStatusText(const MqttTarget& target, const MqttCounts& counts)
{
    // Connecting keeps this default. Retrying reads as "lost" after an earlier connection and as
    // "unreachable" before any.
    Msg state = Msg::BrokerConnecting;
    switch (counts.state) {
    case BrokerState::Connected: state = Msg::BrokerConnected; break;
    case BrokerState::Retrying: state = counts.everConnected ? Msg::BrokerLost : Msg::BrokerUnreachable; break;
    case BrokerState::Connecting: break;
    }
    const shell::Catalog& catalog = shell::Catalog::instance();
    return shell::fillIn(catalog.text(Msg::BrokerStatus),
                         {link::hostPortText(target.host, target.port), catalog.text(state),
                          std::to_string(counts.sent), std::to_string(counts.dropped)});
}

} // namespace tavimo::sinks
