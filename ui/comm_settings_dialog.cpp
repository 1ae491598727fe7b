/*
 * Builds five labelled combo boxes for port, speed, parity, stop bits and timeout from the given
 * lists, each preselected from the stored PortConfig index. The port combo is editable; its items
 * hold the bare path as data while their text may add an adapter label, and chosenPort maps the
 * visible text back to that path. Each change of the port text reruns showNetworkNote, which
 * disables the three line-setting combos and shows a note when the chosen port's kind takes no
 * line settings. chosen() returns the stored config with each combo's current index.
 */
#include "ui/comm_settings_dialog.h"

#include "link/line_settings.h"
#include "link/port_kind.h"
#include "catalog/screen_keys.h"
#include "ui/list_index.h"
#include "ui/qt_text.h"
#include "ui/screen_texts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tavimo::ui {

namespace {

// Converts any iterable of strings to a QStringList through qs.
template <class List>
QStringList toList(const List& items)
{
    QStringList out;
    for (const auto& i : items) out << qs(i);
    return out;
}

// Uses the fallback when the combo has no current item, as with an empty list.
int pickIndex(const QComboBox* c, int fallback) { return c->currentIndex() >= 0 ? c->currentIndex() : fallback; }

// Position of the timeout combo in combos_, whose stored row is shown as seconds.
constexpr int kTimeoutCombo = 4;

// "20" for row 7, "0.1" for row 8, "30" for the fallback row.
QString timeoutText(int row) { return QString::number(link::timeoutMsForIndex(row) / 1000.0); }

} // namespace

CommSettingsDialog::CommSettingsDialog(const std::vector<std::string>& ports, const std::vector<std::string>& labels,
                                       const files::PortConfig& current, QWidget* parent)
    : QDialog(parent), initial_(current)
{
    setObjectName("TForm22");
    prepareWindow(this);
    auto* grid = new QGridLayout;
    const QStringList lists[] = {toList(ports), toList(link::kSpeedChoices), toList(link::kParityChoices),
                                 toList(link::kStopChoices), toList(link::kTimeoutChoices)};
    // Same order as lists, so row i pairs list i with its stored index.
    const int stored[] = {current.COM, current.SPEED, current.PARITY, current.STOP_BIT, current.TIMEOUT};
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        auto* c = new QComboBox(this);
        c->setObjectName(QStringLiteral("ComboBox%1").arg(i + 1));
        c->addItems(lists[i]);
        // A row outside the offered ones (TIMEOUT 7 or 8 written by hand)
        // shows its time in seconds, as the offered rows do.
        showComboIndex(c, stored[i], i == kTimeoutCombo ? timeoutText(stored[i]) : QString::number(stored[i]));
        c->setMinimumWidth(180);
        combos_[static_cast<std::size_t>(i)] = c;
        grid->addWidget(label, i, 0);
        grid->addWidget(c, i, 1);
    }
    // The ports: each item's data is the path to open, its text the path
    // and the adapter's label; any other path may be typed.
    QComboBox* portCombo = combo(0);
    // Labels pair with ports by position.
    for (int i = 0; i < portCombo->count() && static_cast<std::size_t>(i) < labels.size(); ++i) {
        // The path is saved as item data before the label changes the visible text.
        portCombo->setItemData(i, portCombo->itemText(i));
        const std::string& label = labels[static_cast<std::size_t>(i)];
        if (!label.empty()) portCombo->setItemText(i, portCombo->itemText(i) + QStringLiteral("  (") + qs(label) + ")");
    }
    portCombo->setEditable(true);
    // NoInsert keeps a typed path out of the list, so the items stay the ones built here.
    portCombo->setInsertPolicy(QComboBox::NoInsert);
    portCombo->setMinimumWidth(360);
    auto* note = new QLabel(this);
    note->setObjectName("NetworkNote");
    note->setWordWrap(true);
    networkNote_ = note;
    grid->addWidget(note, 5, 0, 1, 2);
    // Typing or picking a port refreshes the note and the line-setting combos.
    connect(portCombo, &QComboBox::currentTextChanged, this, [this] { showNetworkNote(); });
    auto* ok = new QPushButton(this);
    ok->setObjectName("OkButton");
    ok->setDefault(true);
    auto* cancel = new QPushButton(this);
    cancel->setObjectName("CancelButton");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    applyScreenTexts(this, shell::form::kCommunicationSettings);
    // Run once so the initial port sets the note and the combos before the dialog shows.
    showNetworkNote();
}

// An exact match on an item's visible text returns that item's stored path, so a labelled entry
// yields the path without its label; any other text comes back trimmed, as typed.
std::string CommSettingsDialog::chosenPort() const
{
    const QComboBox* c = combo(0);
    const QString text = c->currentText().trimmed();
    const int item = c->findText(text, Qt::MatchExactly);
    if (item >= 0) return utf8(c->itemData(item).toString());
    return utf8(text);
}

void CommSettingsDialog::showNetworkNote()
{
    // A device server holds speed, parity and stop bits itself.
    const bool network = !link::takesLineSettings(link::portKindOf(chosenPort()));
    networkNote_->setVisible(network);
    for (int i = 1; i <= 3; ++i) combo(i)->setEnabled(!network);
}

// Starts from the config given at construction, so any fields beyond these five keep their values
// and an empty list keeps its stored index.
files::PortConfig CommSettingsDialog::chosen() const
{
    files::PortConfig c = initial_;
    c.COM = pickIndex(combo(0), initial_.COM);
    c.SPEED = pickIndex(combo(1), initial_.SPEED);
    c.PARITY = pickIndex(combo(2), initial_.PARITY);
    c.STOP_BIT = pickIndex(combo(3), initial_.STOP_BIT);
    c.TIMEOUT = pickIndex(combo(4), initial_.TIMEOUT);
    return c;
}

} // namespace tavimo::ui
