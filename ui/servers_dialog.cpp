/*
 * Builds and runs the dialog that edits each server's on/off setting and listen address and shows
 * how each server is doing. The constructor makes one check box, address edit and state label per
 * entry of kServerRows and fills them from the switch's stored config. It then starts a 500 ms
 * timer whose refresh keeps the state column in step with what the running screen reports to the
 * switch. apply reads every row, stops at the first address parseListenAddress refuses, and
 * otherwise hands the new config to the switch's store only when it differs. serverStateText turns
 * a setting and a reported state into the state column's words.
 */
#include "ui/servers_dialog.h"

#include "catalog/catalog.h"
#include "ui/qt_text.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tavimo::ui {

namespace {

// Period of the state column's refresh, in milliseconds.
constexpr int kRefreshMs = 500;

} // namespace

// The checks run in order: an off setting wins over any report, so a server switched off but still
// reported running reads as off. A running server shows its address and client count, a stopped
// one its error, and one with neither is waiting.
QString serverStateText(const plant::ServerSetting& setting, const ServerState& state)
{
    if (!setting.on) return msgText(shell::Msg::ServerOff);
    if (state.running)
        return msgText(shell::Msg::ServerRunning).arg(qs(state.where)).arg(static_cast<qulonglong>(state.clients));
    if (!state.error.empty()) return msgText(shell::Msg::ServerNotRunning).arg(qs(state.error));
    return msgText(shell::Msg::ServerWaiting);
}

ServersDialog::ServersDialog(ServersSwitch& servers, QWidget* parent) : QDialog(parent), servers_(servers)
{
    setObjectName("ServersDialog");
    setWindowTitle(msgText(shell::Msg::ServersTitle));
    // The default tells by a warning box; tests or callers can replace it to avoid a modal box.
    showMessage = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
    auto* column = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    grid->addWidget(new QLabel(msgText(shell::Msg::ServerAddress), this), 0, 1);
    grid->addWidget(new QLabel(msgText(shell::Msg::ServerState), this), 0, 2);
    // Grid row 0 holds the headers, so servers start at row 1, and the same number keys the object
    // names: the first server's controls are ServerOn1, ServerAddress1 and ServerState1.
    int line = 1;
    for (const ServerRow& r : kServerRows) {
        const plant::ServerSetting& s = servers_.config()[r.kind];
        Row& row = rows_[index(r.kind)];
        row.on = new QCheckBox(msgText(r.name), this);
        row.on->setChecked(s.on);
        row.address = new QLineEdit(qs(s.address), this);
        // Wide enough for the longest IPv4 address with a port, plus a 16 px margin.
        row.address->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255:65535")) + 16);
        row.state = new QLabel(this);
        // The state label is kept at least as wide as the waiting text.
        row.state->setMinimumWidth(fontMetrics().horizontalAdvance(msgText(shell::Msg::ServerWaiting)));
        const QString key = QString::number(line);
        row.on->setObjectName("ServerOn" + key);
        row.address->setObjectName("ServerAddress" + key);
        row.state->setObjectName("ServerState" + key);
        grid->addWidget(row.on, line, 0);
        grid->addWidget(row.address, line, 1);
        grid->addWidget(row.state, line, 2);
        ++line;
    }
    // Only the state column takes spare width.
    grid->setColumnStretch(2, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* applyButton = buttons->addButton(msgText(shell::Msg::ServersApply), QDialogButtonBox::ApplyRole);
    applyButton->setObjectName("ServersApplyButton");
    column->addWidget(buttons);
    // Close rejects without applying; Apply below stores but leaves the dialog open.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { refresh(); });
    timer_->start(kRefreshMs);
    // Fills the state column at once rather than after the first 500 ms tick.
    refresh();
}

bool ServersDialog::apply()
{
    // Starts from the stored config, so kinds without a row keep their values.
    plant::ServersConfig next = servers_.config();
    for (const ServerRow& r : kServerRows) {
        const Row& row = rows_[index(r.kind)];
        // The trimmed text is both what is checked and what is stored.
        const std::string address = utf8(row.address->text().trimmed());
        std::string error;
        // The error text comes in the catalog's current language.
        if (!plant::parseListenAddress(address, error, shell::Catalog::instance().language())) {
            showMessage(msgText(shell::Msg::ServerBadAddress).arg(msgText(r.name), qs(error)));
            // Returns before any store, so rows that were already read are not stored either.
            return false;
        }
        next[r.kind] = {row.on->isChecked(), address};
    }
    // An unchanged config writes no file; a failed store returns false without a message from this
    // dialog.
    if (next != servers_.config() && !servers_.store(next)) return false;
    // Shows the new settings at once, for example "off" for a server just switched off.
    refresh();
    return true;
}

void ServersDialog::refresh()
{
    // Reads the stored config, not the check boxes, so unapplied edits do not change the state
    // text.
    for (const ServerRow& r : kServerRows)
        rows_[index(r.kind)].state->setText(serverStateText(servers_.config()[r.kind], servers_.state(r.kind)));
}

} // namespace tavimo::ui
