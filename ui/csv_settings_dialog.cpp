/*
 * Shows the CSV value separator and decimal separator as two radio groups and keeps the current
 * pair in choice_, which chosen() returns. The constructor starts from the resolved stored choice
 * and shows it before connecting the groups. Each click then passes the clicked index through a
 * window rule function, and showChoice stores the result and shows it in both groups.
 */
#include "ui/csv_settings_dialog.h"

#include "catalog/screen_keys.h"
#include "ui/radio_group.h"
#include "ui/screen_texts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavimo::ui {

CsvSettingsDialog::CsvSettingsDialog(window::CsvChoice current, QWidget* parent)
    : QDialog(parent), separator_(new RadioGroup("RadioGroup1", 1, this)),
      decimal_(new RadioGroup("RadioGroup2", 1, this)), choice_(files::resolvedCsvChoice(current))
{
    setObjectName("TForm8");
    prepareWindow(this);
    auto* ok = new QPushButton(this);
    ok->setObjectName("BitBtn1");
    ok->setDefault(true);
    auto* cancel = new QPushButton(this);
    cancel->setObjectName("BitBtn2");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* groups = new QHBoxLayout;
    groups->addWidget(separator_);
    groups->addWidget(decimal_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    applyScreenTexts(this, shell::form::kCsvSettings);
    showChoice(choice_);
    // The initial choice is shown before these connections are made, so only the user's clicks
    // reach the rule functions.
    connect(separator_, &RadioGroup::itemClicked, this, [this](int i) { showChoice(window::chooseSeparator(choice_, i)); });
    connect(decimal_, &RadioGroup::itemClicked, this, [this](int i) { showChoice(window::chooseDecimal(choice_, i)); });
}

void CsvSettingsDialog::showChoice(window::CsvChoice c)
{
    // Both groups are set from the one returned choice, so a rule that also changes the other
    // field shows at once in the other group.
    choice_ = c;
    separator_->setItemIndex(c.separator);
    decimal_->setItemIndex(c.decimal);
}

} // namespace tavimo::ui
