// TForm21, the about box: the program's name and version, the maker, the
// licence, and an information box with the version, the licence and the
// configuration file's path.
#pragma once

#include <QDialog>

namespace tavimo::ui {

class TForm21 : public QDialog {
    Q_OBJECT
public:
    explicit TForm21(const QString& configFile = QString(), QWidget* parent = nullptr);
};

} // namespace tavimo::ui
