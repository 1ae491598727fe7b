#include "ui/file_dialog.h"

#include "catalog/screen_keys.h"
#include "ui/file_filters.h"
#include "ui/screen_texts.h"

#include <QFileDialog>

#include <algorithm>

namespace tavimo::ui {

ChosenFile chooseCatalogFile(QWidget* parent, const QObject* holder, const QString& folder, bool save)
{
    QFileDialog dialog(parent, QString(), folder);
    const QString filter = screenProperty(holder, shell::property::kFilter);
    const QStringList filters = nameFilters(filter);
    const QStringList suffixes = filterSuffixes(filter);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(screenProperty(holder, shell::property::kDefaultExt));
    // A name typed without extension takes the chosen filter's: saved as CSV,
    // it must not become NAME.TMD (and overwrite a capture of that name).
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& chosen) {
        const auto i = filters.indexOf(chosen);
        if (i >= 0 && !suffixes.value(i).isEmpty()) dialog.setDefaultSuffix(suffixes.value(i));
    });
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return {dialog.selectedFiles().first(), std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())))};
}

} // namespace tavimo::ui
