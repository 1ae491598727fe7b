#include "ui/list_index.h"

#include <QComboBox>

namespace tavimo::ui {

void showComboIndex(QComboBox* combo, int index)
{
    showComboIndex(combo, index, QString::number(index));
}

void showComboIndex(QComboBox* combo, int index, const QString& outside)
{
    const bool inList = index >= 0 && index < combo->count();
    // The placeholder is what a list without a selection shows.
    combo->setPlaceholderText(inList ? QString() : outside);
    combo->setCurrentIndex(inList ? index : -1);
}

} // namespace tavimo::ui
