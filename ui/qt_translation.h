// Qt's own texts (the standard buttons of message boxes and file dialogs,
// context menus of text fields) in the interface language: the Japanese
// translation that Debian ships in qt6-translations-l10n, installed on the
// application object when the language is Japanese.
#pragma once

#include "catalog/language.h"

#include <QString>

namespace tavimo::ui {

// Installs Qt's translation for `language` (Japanese: qtbase_ja from
// `folder`, by default Qt's own translations folder). False when the
// language needs none or the file is missing; the English texts stay then.
bool installQtTranslation(shell::Language language, const QString& folder = {});

} // namespace tavimo::ui
