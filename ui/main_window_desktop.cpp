// MainWindow as a desktop user expects it: the title bar names the settings
// file in use and marks unsaved changes, and the View menu keeps a language
// for the next start.
#include "ui/main_window.h"

#include "files/app_config.h"
#include "ui/gui_operator.h"
#include "ui/qt_text.h"

#include <QActionGroup>
#include <QDir>
#include <QMenu>

namespace tavimo::ui {

// The language menu goes into the View menu found by its object name "Show1"; without that menu no
// language menu is built. The checked item is the language stored in the configuration, and the
// exclusive group keeps exactly one item checked.
void MainWindow::buildLanguageMenu()
{
    QMenu* view = findChild<QMenu*>(QStringLiteral("Show1"));
    if (!view) return;
    view->addSeparator();
    QMenu* menu = view->addMenu(msgText(shell::Msg::LanguageMenu));
    menu->setObjectName("LanguageMenu");
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    const shell::Language stored = shell::languageFromInteger(session_.config.environment.LANGUAGE);
    const struct {
        const char* name;
        shell::Msg text;
        shell::Language language;
    } items[] = {{"LanguageJapanese", shell::Msg::LanguageJapanese, shell::Language::Japanese},
                 {"LanguageEnglish", shell::Msg::LanguageEnglish, shell::Language::English}};
    for (const auto& item : items) {
        QAction* a = menu->addAction(msgText(item.text));
        a->setObjectName(QString::fromLatin1(item.name));
        a->setCheckable(true);
        a->setChecked(item.language == stored);
        group->addAction(a);
        // Each action's handler captures its own language by value, so a click passes that item's
        // language and not the last one in the loop.
        connect(a, &QAction::triggered, this, [this, language = item.language] { chooseLanguage(language); });
    }
}

// Picking the stored language again changes nothing. The file is written first, and the in-memory
// setting changes only once that write succeeds.
void MainWindow::chooseLanguage(shell::Language language)
{
    const shell::Language stored = shell::languageFromInteger(session_.config.environment.LANGUAGE);
    if (language == stored) return;
    if (files::saveLanguageChoice(session_.options().configPath, language) != files::FileError::None) {
        // Nothing stored: the menu shows the stored choice again.
        const char* kept = stored == shell::Language::English ? "LanguageEnglish" : "LanguageJapanese";
        if (auto* a = findChild<QAction*>(QString::fromLatin1(kept))) a->setChecked(true);
        return op_.message(msgText(shell::Msg::LanguageNotStored));
    }
    // English is kept as 1 and every other language as 0. The message says the change takes effect
    // at the next start.
    session_.config.environment.LANGUAGE = language == shell::Language::English ? 1 : 0;
    op_.message(msgText(shell::Msg::LanguageAtNextStart));
}

// The path is handed over with native separators and as UTF-8, together with the current model,
// and the title then names the new file.
void MainWindow::attachDocument(const QString& path)
{
    document_.attach(utf8(QDir::toNativeSeparators(path)), state_.modelWithWindow());
    updateTitle();
}

void MainWindow::updateTitle()
{
    setWindowTitle(qs(window::documentTitle(document_.path(), shell::kMessageCaption)));
    // The modified flag comes from comparing the document with the current model. Qt shows it only
    // where the title holds its "[*]" placeholder.
    setWindowModified(document_.modified(state_.modelWithWindow()));
}

} // namespace tavimo::ui
