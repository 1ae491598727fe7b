/*
 * Turns the link's counters into a status report and then into text. LineStatusMeter::read copies
 * the atomic counters and derives a rate from the difference to its previous reading. It also
 * picks up the port's last error and the newest failure. lineStatusText puts the state word, rate,
 * counts, alarm-clearing phrase and error words into the catalog's summary template for the given
 * language.
 */
#include "link/line_status.h"

#include "link/transaction.h"
#include "catalog/catalog.h"
#include "catalog/fill_in.h"
#include "text/quantity_text.h"

#include <cstdio>

namespace tavimo::link {

std::string lineStateWord(LineState state, shell::Language language)
{
    const auto& catalog = shell::Catalog::instance();
    // Offline leaves the switch to share the final return, which also covers a value outside the
    // enum.
    switch (state) {
    case LineState::Online: return catalog.text(shell::Msg::LineOnline, language);
    case LineState::Lost: return catalog.text(shell::Msg::LineLost, language);
    case LineState::Offline: break;
    }
    return catalog.text(shell::Msg::LineOffline, language);
}

std::string statusWords(LinkStatus s, shell::Language language)
{
    auto id = shell::Msg::LinkCommandFailed;
    switch (s) {
    // Only a failure is ever described: a transaction that ended well under a
    // failed command means its answer was not a value.
    case LinkStatus::Ok: id = shell::Msg::LinkNotAValue; break;
    case LinkStatus::NotSent: id = shell::Msg::LinkNotSent; break;
    case LinkStatus::WriteIncomplete: id = shell::Msg::LinkWriteIncomplete; break;
    case LinkStatus::NoAnswer:
    // A missing answer and an invalid one share one message.
    case LinkStatus::NoValidAnswer: id = shell::Msg::LinkNoValidAnswer; break;
    case LinkStatus::WriteError: id = shell::Msg::LinkWriteError; break;
    case LinkStatus::ReadError: id = shell::Msg::LinkReadError; break;
    case LinkStatus::LockTimeout: id = shell::Msg::LinkBusy; break;
    case LinkStatus::OtherFailure: id = shell::Msg::LinkCommandFailed; break;
    case LinkStatus::AlarmNotCleared: id = shell::Msg::LinkAlarmNotCleared; break;
    case LinkStatus::PortClosed: id = shell::Msg::LinkPortClosed; break;
    }
    return shell::Catalog::instance().text(id, language);
}

LineStatusReport LineStatusMeter::read(Link& link, LineState state, std::chrono::steady_clock::time_point now)
{
    const LinkCounters& c = link.counters();
    LineStatusReport r;
    r.state = state;
    r.transactions = c.transactions.load();
    r.failed = c.failed.load();
    r.alarmClearings = c.alarmClearings.load();
    // No rate is given on the first reading, when time did not move forward, or when the count
    // fell (as after a counter reset); the report keeps 0 then. For example, 1042 to 1094
    // transactions over 1 s gives 52 per second.
    if (started_ && now > lastTime_ && r.transactions >= lastCount_) {
        const double seconds = std::chrono::duration<double>(now - lastTime_).count();
        r.transactionsPerSecond = static_cast<double>(r.transactions - lastCount_) / seconds;
    }
    // The baseline moves on every call, including one that gave no rate, so the next rate covers
    // only the time since this call.
    started_ = true;
    lastCount_ = r.transactions;
    lastTime_ = now;
    // The port's own words are the most precise; else the newest failure.
    r.lastError = link.port().lastError();
    // Zero stands for no failure, so lastFailure stays empty then.
    if (c.lastFailure.load() != 0) r.lastFailure = static_cast<LinkStatus>(c.lastFailure.load());
    return r;
}

std::string lineStatusText(const LineStatusReport& r, shell::Language language)
{
    const auto& catalog = shell::Catalog::instance();
    const std::string rate = text::quantityText(r.transactionsPerSecond, text::Quantity::Rate);
    const std::string clearings = std::to_string(r.alarmClearings);
    std::string error = r.lastError;
    // An empty port error falls back to the newest failure's words, and then to the catalog's text
    // for no error.
    if (error.empty()) error = r.lastFailure ? statusWords(*r.lastFailure, language)
                                             : catalog.text(shell::Msg::LinkErrorNone, language);
    // The six values fill the summary in this order: state, rate, total, failed, alarm-clearing
    // phrase, error. The singular phrase is used only for exactly 1 clearing.
    return shell::fillIn(catalog.text(shell::Msg::LineStatusSummary, language),
                         {lineStateWord(r.state, language), rate, std::to_string(r.transactions),
                          std::to_string(r.failed),
                          shell::fillIn(catalog.text(r.alarmClearings == 1 ? shell::Msg::AlarmClearingOne
                                                                           : shell::Msg::AlarmClearingMany,
                                                     language),
                                        {clearings}),
                          error});
}

} // namespace tavimo::link
