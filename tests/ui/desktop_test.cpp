// What a desktop user expects of the main window: the title bar names the
// settings file and marks unsaved changes; the View menu keeps a language
// for the next start, `--language` chooses one for a run; Qt's own buttons
// speak the interface language.
#include "main_window_fixture.h"

#include "files/app_config.h"
#include "files/settings_file.h"
#include "ui/number_edit.h"
#include "ui/qt_text.h"
#include "ui/qt_translation.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <QWindow>

using namespace tavimo;
using namespace tavimo::ui;

// init and cleanup give each test a new main window fixture, and f->open() builds the window and
// its session.
class DesktopTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::MainWindowFixture> f;

    MainWindow& w() { return *f->window; }
    // The title as the window system shows it ("[*]" resolved).
    QString shownTitle() { return w().windowHandle()->title(); }
    // Emits activated directly, the signal a user's pick sends, with `index` taken as given.
    void activate(const char* combo, int index)
    {
        Q_EMIT w().findChild<QComboBox*>(QString::fromLatin1(combo))->activated(index);
    }
    std::string readFile(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Reads the configuration file from disk into a new config and a throwaway model, so checks
    // see what was stored rather than what the session holds in memory.
    files::AppConfig storedConfig()
    {
        files::AppConfig config;
        settings::SettingsModel model;
        files::loadAppConfig(f->configPath(), config, model);
        return config;
    }

private Q_SLOTS:
    void init() { f = std::make_unique<testkit::MainWindowFixture>(); }
    void cleanup() { f.reset(); }

    // The title is "Tavimo" with no file and "path - Tavimo" once one is in use, and "*" marks
    // content that differs from the file. Returning AVERAGE to its saved value removes the mark
    // again.
    void titleNamesTheSettingsFileAndMarksUnsavedChanges()
    {
        f->open();
        QCOMPARE(shownTitle(), QString("Tavimo"));
        QVERIFY(!w().isWindowModified());
        const int average = f->session->model.controllers[0].memories[0].AVERAGE;
        activate("AVGComboB", average + 1);
        QCOMPARE(shownTitle(), QString("Tavimo*"));

        const QString a = QDir::toNativeSeparators(f->dir.filePath("a.TSD"));
        QString next = a;
        // The chooser returns whatever `next` holds when it is called, since it is captured by
        // reference, so each later assignment decides the next save, export or open.
        w().setFileChooser([&](FileDialogKind, const QString&) { return next; });
        w().SaveButtonClick();
        settings::SettingsModel saved;
        QCOMPARE(files::loadSettingsFile(a.toStdString(), saved), files::FileError::None);
        QCOMPARE(saved.controllers[0].memories[0].AVERAGE, average + 1);
        QCOMPARE(shownTitle(), a + " - Tavimo");

        // A change, and the change undone: the mark follows the content.
        activate("AVGComboB", average);
        QCOMPARE(shownTitle(), a + "* - Tavimo");
        activate("AVGComboB", average + 1);
        QCOMPARE(shownTitle(), a + " - Tavimo");

        // A save that fails keeps the file in use and the mark.
        activate("AVGComboB", average + 2);
        // The folder does not exist, so the save fails with a message; the title keeps file `a`
        // and the mark.
        next = f->dir.filePath("missing-folder/b.TSD");
        w().SaveButtonClick();
        QVERIFY(!f->messages.isEmpty());
        QCOMPARE(shownTitle(), a + "* - Tavimo");
        // The text export is no settings file.
        next = f->dir.filePath("export.TXT");
        w().exportTextClicked();
        QVERIFY(QFile::exists(next));
        QCOMPARE(shownTitle(), a + "* - Tavimo");

        // Opening a file makes it the file in use, unchanged.
        next = a;
        w().OpenButtonClick();
        QCOMPARE(w().findChild<QComboBox*>("AVGComboB")->currentIndex(), average + 1);
        QCOMPARE(shownTitle(), a + " - Tavimo");
        QCOMPARE(w().document().path(), a.toStdString());
    }

    // A language picked in the menu is written to the configuration at once and announced in the
    // running language, but captions change only at the next start. The second start is in
    // English, so its announcement is in English and choosing Japanese stores 0.
    void languageChoiceIsStoredAndAppliedAtTheNextStart()
    {
        f->open(); // first start: Japanese
        auto* ja = w().findChild<QAction*>("LanguageJapanese");
        auto* en = w().findChild<QAction*>("LanguageEnglish");
        QVERIFY(ja && en && ja->isChecked() && !en->isChecked());
        const QString japaneseCaption = w().findChild<QPushButton*>("SendButton")->text();
        QCOMPARE(japaneseCaption, QString("一括送信"));

        en->trigger();
        QCOMPARE(f->messages, QStringList{msgText(shell::Msg::LanguageAtNextStart)});
        QCOMPARE(f->messages.first(), QString("表示言語は次回Tavimoを起動したときに切り替わります"));
        QCOMPARE(storedConfig().environment.LANGUAGE, 1);
        QVERIFY(en->isChecked());
        QCOMPARE(w().findChild<QPushButton*>("SendButton")->text(), japaneseCaption); // this run stays
        w().close(); // the close's save keeps the choice
        QVERIFY(w().closedNormally());
        QCOMPARE(storedConfig().environment.LANGUAGE, 1);

        // The next start is English.
        f->window.reset();
        f->session.reset();
        f->messages.clear();
        f->open();
        QCOMPARE(w().findChild<QPushButton*>("SendButton")->text(), QString("Batch send"));
        QVERIFY(w().findChild<QAction*>("LanguageEnglish")->isChecked());
        w().findChild<QAction*>("LanguageJapanese")->trigger();
        QCOMPARE(f->messages, QStringList{"The interface language changes at the next start of Tavimo."});
        QCOMPARE(storedConfig().environment.LANGUAGE, 0);
    }

    // With a folder where the configuration file belongs, the choice cannot be written: the
    // message says so, Japanese stays checked, and the session keeps LANGUAGE 0.
    void aLanguageChoiceThatCannotBeStoredSaysSo()
    {
        f->open();
        // The configuration file's place is taken by a folder.
        std::filesystem::create_directories(f->configPath());
        w().findChild<QAction*>("LanguageEnglish")->trigger();
        QCOMPARE(f->messages, QStringList{msgText(shell::Msg::LanguageNotStored)});
        QVERIFY(w().findChild<QAction*>("LanguageJapanese")->isChecked());
        QCOMPARE(f->session->config.environment.LANGUAGE, 0);
    }

    // The run's language sets the captions, while the menu and the file keep the stored choice:
    // with no file an English run stores 0, and with LANGUAGE=1 a Japanese run keeps 1.
    void languageOfOneRunLeavesTheStoredChoice()
    {
        struct Case {
            const char* config;
            shell::Language run;
            const char* caption;
            int stored;
        };
        for (const Case c : {Case{"", shell::Language::English, "Batch send", 0},
                             Case{"[ENVIRONMENT]\r\nLANGUAGE=1\r\n", shell::Language::Japanese, "一括送信", 1}}) {
            // Called by hand so that each case gets its own fixture; Qt's automatic init and
            // cleanup still run once around the whole test.
            init();
            // An empty text writes no configuration file at all.
            if (*c.config) f->writeConfig(c.config);
            f->language = c.run;
            f->open();
            QCOMPARE(w().findChild<QPushButton*>("SendButton")->text(), QString::fromUtf8(c.caption));
            // The menu shows the stored choice, the one of the next start.
            QCOMPARE(w().findChild<QAction*>("LanguageEnglish")->isChecked(), c.stored == 1);
            w().close();
            QCOMPARE(storedConfig().environment.LANGUAGE, c.stored);
            cleanup();
        }
    }

    void qtButtonsSpeakJapaneseWhenTheCatalogDoes()
    {
        // English needs no Qt translation, and a folder that does not exist yields none, so both
        // calls return false and Qt's buttons keep their English text.
        QVERIFY(!installQtTranslation(shell::Language::English));
        QVERIFY(!installQtTranslation(shell::Language::Japanese, QDir::tempPath() + "/no-such-folder"));
        {
            QMessageBox box(QMessageBox::Question, "Tavimo", "?", QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(box.button(QMessageBox::Yes)->text(), QString("&Yes"));
        }
        // Skipped when the system has no Japanese Qt translation file in Qt's translations path.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ja.qm"))
            QSKIP("qt6-translations-l10n is not installed");
        QVERIFY(installQtTranslation(shell::Language::Japanese));
        QMessageBox box(QMessageBox::Question, "Tavimo", "?",
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QString("はい(&Y)"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QString("いいえ(&N)"));
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QString("OK"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QString("キャンセル"));
    }
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
