/*
 * Keeps a grid of exclusive radio buttons filled column by column, with a red label below them for
 * a value that has no button. setItems rebuilds the buttons, moves that label to the row after the
 * last, and restores the previous selection by index; showValue selects and shows or hides the
 * label.
 */
#include "ui/radio_group.h"

#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

namespace tavimo::ui {

RadioGroup::RadioGroup(const QString& name, int columns, QWidget* parent)
    : QGroupBox(parent), grid_(new QGridLayout(this)), outside_(new QLabel(this)), columns_(columns < 1 ? 1 : columns)
{
    setObjectName(name);
    outside_->setObjectName(name + "Outside");
    outside_->setStyleSheet("color: #c00000; font-weight: bold;");
    outside_->hide();
    placeOutsideLabel();
    buttons_.setExclusive(true);
    grid_->setContentsMargins(6, 4, 6, 4);
    grid_->setVerticalSpacing(2);
    connect(&buttons_, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
}

void RadioGroup::setItems(const QStringList& items)
{
    const int selected = itemIndex();
    for (QAbstractButton* b : buttons_.buttons()) {
        buttons_.removeButton(b);
        delete b;
    }
    // Buttons fill each column top to bottom: 5 items in 2 columns give 3 rows, so item 3 lands in
    // row 0, column 1.
    const int rows = (static_cast<int>(items.size()) + columns_ - 1) / columns_;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(objectName() + QString::number(i));
        // The button's id is its index, which items, itemIndex and setItemIndex rely on.
        buttons_.addButton(b, i);
        grid_->addWidget(b, rows > 0 ? i % rows : 0, rows > 0 ? i / rows : 0);
    }
    placeOutsideLabel();
    // A previous selection whose index no longer exists ends up cleared.
    setItemIndex(selected);
}

void RadioGroup::placeOutsideLabel()
{
    const int rows = (static_cast<int>(buttons_.buttons().size()) + columns_ - 1) / columns_;
    grid_->removeWidget(outside_);
    grid_->addWidget(outside_, rows, 0, 1, columns_);
}

void RadioGroup::showValue(int index)
{
    setItemIndex(index);
    const bool inList = buttons_.button(index) != nullptr;
    outside_->setText(inList ? QString() : QString::number(index));
    outside_->setVisible(!inList);
}

// isVisibleTo checks the label's own hidden state relative to the group, so the text is reported
// even while the window itself is not shown.
QString RadioGroup::outsideText() const { return outside_->isVisibleTo(this) ? outside_->text() : QString(); }

QStringList RadioGroup::items() const
{
    QStringList out;
    for (int i = 0; i < buttons_.buttons().size(); ++i) out << buttons_.button(i)->text();
    return out;
}

int RadioGroup::itemIndex() const { return buttons_.checkedId(); }

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton* b = buttons_.button(index)) {
        b->setChecked(true);
        return;
    }
    // No exclusive group lets its last button be unchecked directly.
    buttons_.setExclusive(false);
    for (QAbstractButton* b : buttons_.buttons()) b->setChecked(false);
    buttons_.setExclusive(true);
}

} // namespace tavimo::ui
