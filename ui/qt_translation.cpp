/*
 * Loads Qt's own Japanese translation into a translator owned by the application object and
 * installs it, deleting the translator again when loading or installing fails.
 */
#include "ui/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tavimo::ui {

bool installQtTranslation(shell::Language language, const QString& folder)
{
    if (language != shell::Language::Japanese) return false;
    // An empty folder falls back to Qt's installed translations path.
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_ja"), from) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace tavimo::ui
