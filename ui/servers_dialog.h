// The "Servers" dialog: one row per server of kServerRows (on/off, its
// address, how it is doing with its clients, refreshed while open), Apply
// stores the rows when every address reads (a bad one is told, nothing
// stored), Close leaves.
#pragma once

#include "ui/servers_switch.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace tavimo::ui {

class ServersDialog : public QDialog {
    Q_OBJECT
public:
    ServersDialog(ServersSwitch& servers, QWidget* parent);

    // Stores the rows; false after telling why (nothing stored).
    bool apply();
    // The state column from the switch's reports.
    void refresh();

    // Told when an address is refused (a message box unless replaced).
    std::function<void(const QString&)> showMessage;

    QCheckBox* onBox(plant::ServerKind k) const { return rows_[index(k)].on; }
    QLineEdit* addressEdit(plant::ServerKind k) const { return rows_[index(k)].address; }
    QLabel* stateLabel(plant::ServerKind k) const { return rows_[index(k)].state; }

private:
    static std::size_t index(plant::ServerKind k) { return static_cast<std::size_t>(k); }

    struct Row {
        QCheckBox* on = nullptr;
        QLineEdit* address = nullptr;
        QLabel* state = nullptr;
    };
    ServersSwitch& servers_;
    std::array<Row, plant::kServerKinds> rows_{};
    QTimer* timer_ = nullptr;
};

} // namespace tavimo::ui
