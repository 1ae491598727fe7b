// Showing a stored list index in a drop-down list. An index without an item
// (only possible from a hand-edited file) selects nothing and shows a text in
// its place, so the value is never read outside the list nor shown as item 0.
#pragma once

#include <QString>

class QComboBox;

namespace tavimo::ui {

// Selects item `index`; outside the list selects nothing and shows the
// number itself.
void showComboIndex(QComboBox* combo, int index);
// The same with `outside` shown in place of an index without an item.
void showComboIndex(QComboBox* combo, int index, const QString& outside);

} // namespace tavimo::ui
