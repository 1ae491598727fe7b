// AboutDialog, the about box: the program's name and version, the maker, the
// licence, and an information box with the version, the licence and the
// configuration file's path.
#pragma once

#include <QDialog>

namespace tavimo::ui {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(const QString& configFile = QString(), QWidget* parent = nullptr);
};

} // namespace tavimo::ui
