// CommSettingsDialog, the communication settings: port, speed, parity, stop
// bits and timeout as indexes into their lists. "Set" copies them into the
// port configuration; "Cancel" leaves it unchanged. They take effect the next
// time the port opens. The port list is editable: a typed path (or a network
// port, tcp:// or rfc2217://) is taken as the port; a USB adapter shows its
// label beside its stable name. Line settings do not apply to a raw TCP port,
// which the dialog says when one is chosen.
#pragma once

#include "files/app_config.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;

namespace tavimo::ui {

class CommSettingsDialog : public QDialog {
    Q_OBJECT
public:
    CommSettingsDialog(const std::vector<std::string>& ports, const std::vector<std::string>& labels,
                       const files::PortConfig& current, QWidget* parent = nullptr);
    // Ports without labels.
    CommSettingsDialog(const std::vector<std::string>& ports, const files::PortConfig& current,
                       QWidget* parent = nullptr)
        : CommSettingsDialog(ports, {}, current, parent)
    {
    }

    // The choices as they stand (the stored values where a list is empty).
    files::PortConfig chosen() const;
    // The port chosen or typed, by its path; empty when none.
    std::string chosenPort() const;

private:
    void showNetworkNote();
    QComboBox* combo(int i) const { return combos_[static_cast<std::size_t>(i)]; }
    std::array<QComboBox*, 5> combos_{};
    files::PortConfig initial_;
    QWidget* networkNote_ = nullptr;
};

} // namespace tavimo::ui
