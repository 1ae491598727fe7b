// The auxiliary dialogs, the operator of the windows, the busy guard, the
// help opener and the second-instance message.
#include "startup.h"

#include "catalog/catalog.h"
#include "ui/about_dialog.h"
#include "ui/busy_guard.h"
#include "ui/comm_settings_dialog.h"
#include "ui/csv_settings_dialog.h"
#include "ui/gui_operator.h"
#include "ui/help_opener.h"
#include "ui/progress_cancel_dialog.h"
#include "ui/progress_dialog.h"
#include "ui/qt_text.h"
#include "ui/radio_group.h"
#include "ui/splash.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <stdexcept>

using namespace tavimo;
using namespace tavimo::ui;

namespace {

// Sets the catalog language for the lifetime of a scope. The destructor puts Japanese back, the
// language the other tests start from, so the reset still runs when a failing QCOMPARE returns
// early from the test.
struct LanguageScope {
    explicit LanguageScope(shell::Language l) { shell::Catalog::instance().setLanguage(l); }
    ~LanguageScope() { shell::Catalog::instance().setLanguage(shell::Language::Japanese); }
};

// Clicks the radio button whose object name is the group's name followed by the index (group "X",
// index 1: "X1"), so the test takes the same click path as a user instead of setting the index
// directly.
void clickItem(RadioGroup* g, int index)
{
    QTest::mouseClick(g->findChild<QRadioButton*>(g->objectName() + QString::number(index)), Qt::LeftButton);
}

} // namespace

// QtTest runs each private slot as one test, in the order they are declared.
class DialogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Starts from {1, 1}. Clicking separator item 0 gives {0, 0}: the dialog moves the decimal
    // group to item 0 by itself. Clicking decimal item 1 then gives {1, 1}, with the separator
    // moved to item 1. No click ever leaves the same character chosen for both.
    void csvSettingsNeverLeaveCommaTwice()
    {
        CsvSettingsDialog dialog({1, 1});
        dialog.show();
        clickItem(dialog.separatorGroup(), 0); // comma as separator: decimal moves to the period
        QCOMPARE(dialog.chosen(), (window::CsvChoice{0, 0}));
        QCOMPARE(dialog.decimalGroup()->itemIndex(), 0);
        clickItem(dialog.decimalGroup(), 1); // comma as decimal: separator moves to the semicolon
        QCOMPARE(dialog.chosen(), (window::CsvChoice{1, 1}));
        QCOMPARE(dialog.separatorGroup()->itemIndex(), 1);
        // The comma for both (a hand-edited configuration) opens as the comma
        // and the period, the pair every CSV writer and the CLI use.
        CsvSettingsDialog stored({0, 1});
        // The clash is resolved when the dialog is built, before any click, so chosen() is already
        // {0, 0} and both groups show item 0.
        QCOMPARE(stored.chosen(), (window::CsvChoice{0, 0}));
        QCOMPARE(stored.separatorGroup()->itemIndex(), 0);
        QCOMPARE(stored.decimalGroup()->itemIndex(), 0);
        // Ties the dialog's resolution to files::resolvedCsvChoice, so the dialog and the file
        // layer apply the same rule to the same stored pair.
        QCOMPARE(stored.chosen(), files::resolvedCsvChoice({0, 1}));
    }

    // The stored indexes pick items from the lists. COM 1 is the second path given,
    // "/dev/ttyUSB0". SPEED 4 shows "115200". TIMEOUT 6 shows "10". ComboBox3 offers 3 items.
    void communicationSettingsOfferTheListsAndKeepIndexes()
    {
        files::PortConfig stored;
        stored.COM = 1;
        stored.SPEED = 4;
        stored.TIMEOUT = 6;
        CommSettingsDialog dialog({"/dev/ttyS0", "/dev/ttyUSB0"}, stored);
        auto* ports = dialog.findChild<QComboBox*>("ComboBox1");
        QCOMPARE(ports->count(), 2);
        QCOMPARE(ports->currentText(), QString("/dev/ttyUSB0"));
        QCOMPARE(dialog.findChild<QComboBox*>("ComboBox2")->currentText(), QString("115200"));
        QCOMPARE(dialog.findChild<QComboBox*>("ComboBox3")->count(), 3);
        QCOMPARE(dialog.findChild<QComboBox*>("ComboBox5")->currentText(), QString("10"));
        // chosen() reads the widgets back, so the new parity index shows at once while COM keeps
        // its stored value.
        dialog.findChild<QComboBox*>("ComboBox3")->setCurrentIndex(0);
        QCOMPARE(dialog.chosen().PARITY, 0);
        QCOMPARE(dialog.chosen().COM, 1);
        // With an empty port list the stored COM index is still returned. It is not reset to 0 or
        // to -1.
        CommSettingsDialog none({}, stored); // no port found: the stored index stays
        QCOMPARE(none.chosen().COM, 1);
    }

    // Timeout rows the list does not offer (7 and 8 are used by operations,
    // any other row is the 30 s fallback) show their time and are kept.
    void communicationSettingsShowRowsOutsideTheListAndKeepThem()
    {
        // Each out-of-list row is paired with the time expected as its placeholder. Rows 9 and -1
        // both show "30".
        const std::pair<int, QString> cases[] = {{7, "20"}, {8, "0.1"}, {9, "30"}, {-1, "30"}};
        for (const auto& [row, shown] : cases) {
            files::PortConfig stored;
            stored.TIMEOUT = row;
            stored.SPEED = 6;
            CommSettingsDialog dialog({"/dev/ttyS0"}, stored);
            auto* timeout = dialog.findChild<QComboBox*>("ComboBox5");
            // Index -1 means no list item is selected; the stored value is shown only through
            // placeholderText.
            QCOMPARE(timeout->currentIndex(), -1);
            QCOMPARE(timeout->placeholderText(), shown);
            // SPEED 6 is outside the speed list as well and is shown as the bare number.
            QCOMPARE(dialog.findChild<QComboBox*>("ComboBox2")->placeholderText(), QString("6"));
            // Until the user picks an item, chosen() returns the outside values unchanged.
            QCOMPARE(dialog.chosen().TIMEOUT, row);
            QCOMPARE(dialog.chosen().SPEED, 6);
            // Picking row 1 replaces the stored outside value with that row.
            timeout->setCurrentIndex(1);
            QCOMPARE(dialog.chosen().TIMEOUT, 1);
        }
    }

    // The inner block builds each dialog while English is set. When the block ends, LanguageScope
    // restores Japanese, so the dialogs built afterwards are checked in Japanese.
    void textsInBothLanguages()
    {
        {
            LanguageScope english(shell::Language::English);
            CommSettingsDialog comm({}, {});
            QCOMPARE(comm.windowTitle(), QString("Communication setting"));
            QCOMPARE(comm.findChild<QPushButton*>("OkButton")->text(), QString("Set"));
            QCOMPARE(comm.findChild<QComboBox*>("ComboBox4")->toolTip(), QString("Designate the stop bits."));
            CsvSettingsDialog csv({});
            QCOMPARE(csv.findChild<QPushButton*>("BitBtn2")->text(), QString("CANCEL"));
            // QList::value returns an empty string for an index out of range, so a list that is
            // too short fails the comparison instead of crashing.
            QCOMPARE(csv.separatorGroup()->items().value(2), QString("tab"));
            AboutDialog about;
            QCOMPARE(about.windowTitle(), QString("About Tavimo"));
            // Only the prefix is checked, because the rest of the label is the build's version
            // text.
            QVERIFY(about.findChild<QLabel*>("Version")->text().startsWith("Version "));
            ProgressDialog progress;
            QCOMPARE(progress.windowTitle(), QString("Progress"));
        }
        CommSettingsDialog comm({}, {});
        QCOMPARE(comm.windowTitle(), qs("通信設定"));
        QCOMPARE(comm.findChild<QPushButton*>("CancelButton")->text(), qs("キャンセル"));
        ProgressCancelDialog cancel;
        QCOMPARE(cancel.windowTitle(), qs("進捗状況"));
        QCOMPARE(cancel.cancelButton()->text(), qs("キャンセル"));
    }

    // The bar's default maximum is 24. After setRange(0, 12), two stepIt calls reach 8, so each
    // step adds 4. setPosition(100) stops at the maximum, 12.
    void progressWindowFollowsItsCaller()
    {
        ProgressDialog progress;
        QCOMPARE(progress.bar()->maximum(), 24);
        progress.setRange(0, 12);
        // showNow makes the window visible, which the isVisible check at the end relies on.
        progress.showNow();
        progress.stepIt();
        progress.stepIt();
        QCOMPARE(progress.bar()->value(), 8);
        progress.setPosition(100);
        QCOMPARE(progress.bar()->value(), 12);
        progress.close(); // only the caller ends it
        QVERIFY(progress.isVisible());
    }

    // The dialog is made with new and watched through a QPointer, which turns null if the object
    // is deleted. The QPointer still being set after the events run shows that Cancel hid the
    // window but did not delete it. For the kDataBuffering owner, Cancel also sets cancelled() and
    // runs the handler once.
    void cancelHidesButNeverDestroysTheWindow()
    {
        auto* owned = new ProgressCancelDialog;
        QPointer<ProgressCancelDialog> alive(owned);
        int cancels = 0;
        owned->setOwnerCode(kOwnerDataBuffering);
        owned->setCancelHandler([&] { ++cancels; });
        owned->showNow();
        QTest::mouseClick(owned->cancelButton(), Qt::LeftButton);
        // Runs any close or deferred deletion the click queued before the checks below.
        QCoreApplication::processEvents();
        QVERIFY(alive);
        QVERIFY(!owned->isVisible());
        QVERIFY(owned->cancelled());
        QCOMPARE(cancels, 1);
        owned->bar()->setValue(5); // the owner may still drive it
        // No parent owns the dialog, so the test deletes it itself.
        delete owned;

        ProgressCancelDialog other; // any other owner: Cancel only closes
        other.setOwnerCode(1);
        other.setCancelHandler([&] { ++cancels; });
        other.showNow();
        // Escape is tried here instead of the button. It hides the window too, and for owner code
        // 1 the handler does not run, so cancels stays at 1.
        QTest::keyClick(&other, Qt::Key_Escape);
        QVERIFY(!other.isVisible());
        QCOMPARE(cancels, 1);
    }

    void splashClosesItself()
    {
        // The splash is never deleted by the test. QTRY_VERIFY_WITH_TIMEOUT keeps running the
        // event loop for up to 5000 ms until the QPointer turns null, that is, until the splash
        // has deleted itself.
        QPointer<Tsplash> splash(new Tsplash);
        splash->showNow();
        QCOMPARE(splash->size(), QSize(480, 320));
        QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 5000);
    }

    // HelpOpener takes the file path and a function that opens it and returns whether that worked.
    // For a missing file, showContents returns false and reports one message, the catalog text
    // plus a newline plus the path, without calling the opener.
    void missingHelpFileGivesTheMessageAndGoesOn()
    {
        QStringList shown;
        int opened = 0;
        // The comma expression counts the call and then returns true.
        HelpOpener missing("/nonexistent/manual/ja/index.html", [&](const QString&) { return ++opened, true; });
        QVERIFY(!missing.showContents([&](const QString& m) { shown << m; }));
        // The message names the file looked for.
        QCOMPARE(shown, QStringList{msgText(shell::Msg::ManualMissing) + "\n/nonexistent/manual/ja/index.html"});
        QCOMPARE(opened, 0);

        QTemporaryDir dir;
        // Builds a bin folder and a share/tavimo/manual/en folder side by side. helpFilePath(bin,
        // relative) returns bin/relative if that file exists, and otherwise the path under
        // share/tavimo.
        QVERIFY(QDir(dir.path()).mkpath("bin") && QDir(dir.path()).mkpath("share/tavimo/manual/en"));
        const QString bin = dir.filePath("bin");
        const QString installed = dir.filePath("share/tavimo/manual/en/index.html");
        // Nowhere yet: the installed place is the one named.
        QCOMPARE(HelpOpener::helpFilePath(bin, "manual/en/index.html"), installed);
        // The temporary ofstream writes the file and closes it at the end of the statement.
        std::ofstream(installed.toStdString()) << "<html></html>";
        QCOMPARE(HelpOpener::helpFilePath(bin, "manual/en/index.html"), installed);
        // Beside the program (a build tree) comes first.
        QVERIFY(QDir(bin).mkpath("manual/en"));
        const QString file = QDir(bin).filePath("manual/en/index.html");
        std::ofstream(file.toStdString()) << "<html></html>";
        // `opened += f == file` adds 1 only when the opener is called with exactly the build-tree
        // file.
        HelpOpener present(HelpOpener::helpFilePath(bin, "manual/en/index.html"), [&](const QString& f) {
            return opened += f == file, true;
        });
        QCOMPARE(present.path(), file);
        QVERIFY(present.showContents([&](const QString& m) { shown << m; }));
        QCOMPARE(opened, 1);
        // An opener that returns false makes showContents return false and report ManualNotOpened,
        // followed by the path in native separators.
        HelpOpener refused(file, [](const QString&) { return false; }); // no browser for the type
        QVERIFY(!refused.showContents([&](const QString& m) { shown << m; }));
        // Two messages in all: the missing-file message from the start of the test and the one
        // just reported.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last(), msgText(shell::Msg::ManualNotOpened) + "\n" + QDir::toNativeSeparators(file));
    }

    // Exit status 3 from xdg-open must produce the message. Status 0 must produce nothing.
    void xdgOpenWithoutABrowserIsSaidByItsExitStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("said");
        QTest::newRow("no browser (exit 3)") << 3 << true;
        QTest::newRow("opened (exit 0)") << 0 << false;
    }

    // A HelpOpener built with only a path uses its own opener. That opener starts xdg-open as a
    // QProcess and returns true at once; the exit status is handled later, when the process ends.
    void xdgOpenWithoutABrowserIsSaidByItsExitStatus()
    {
        QFETCH(int, status);
        QFETCH(bool, said);
        QTemporaryDir dir;
        const QString file = dir.filePath("index.html");
        std::ofstream(file.toStdString()) << "<html></html>";
        // A fake xdg-open first on PATH: it notes the file it got and exits with `status`.
        const QString fake = dir.filePath("xdg-open");
        // The fake script writes its first argument to the "got" file and then exits with the
        // status of the row.
        std::ofstream(fake.toStdString()) << "#!/bin/sh\necho \"$1\" > \"" << dir.filePath("got").toStdString()
                                          << "\"\nexit " << status << "\n";
        // Owner read, write and execute, so the shell can run the script.
        QVERIFY(QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // The fake folder is put first on PATH. PATH is restored right after the start, so later
        // tests find the real programs.
        qputenv("PATH", dir.path().toLocal8Bit() + ":" + path);
        QStringList shown;
        HelpOpener help(file);
        // A snapshot of the QProcess children that already exist, so the one started below can be
        // told apart.
        const QList<QProcess*> running = qApp->findChildren<QProcess*>(Qt::FindDirectChildrenOnly);
        QVERIFY(help.showContents([&](const QString& m) { shown << m; })); // started: the answer comes later
        qputenv("PATH", path);
        // The xdg-open just started, followed until its end has been handled
        // (its process object deleted after its exit status was looked at).
        QPointer<QProcess> opener;
        // The new process is the direct child of qApp that is not in the snapshot.
        for (QProcess* p : qApp->findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
            if (!running.contains(p)) opener = p;
        QVERIFY(opener);
        // Waits up to 10 s, running events, until the process object has been deleted. By then its
        // exit status has been handled.
        QTRY_VERIFY_WITH_TIMEOUT(opener.isNull(), 10000);
        // The "got" file shows that the fake script ran, not the system's xdg-open.
        QVERIFY(QFile::exists(dir.filePath("got")));
        if (said) QCOMPARE(shown, QStringList{msgText(shell::Msg::ManualNotOpened) + "\n" + QDir::toNativeSeparators(file)});
        else QVERIFY(shown.isEmpty());
    }

    // Each row gives the language, the version prefix and the exact configuration line expected in
    // that language.
    void aboutSaysVersionLicenceAndConfigurationFileInItsLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("config");
        QTest::newRow("en") << true << QString("Version ") << QString("Configuration file: /home/u/.config/Orvik/Tavimo/Tavimo.INI");
        QTest::newRow("ja") << false << qs("バージョン ") << qs("設定ファイル: /home/u/.config/Orvik/Tavimo/Tavimo.INI");
    }

    // The info text has three lines: the name with the version, a licence line naming
    // GPL-3.0-or-later, and the configuration path line.
    void aboutSaysVersionLicenceAndConfigurationFileInItsLanguage()
    {
        QFETCH(bool, english);
        QFETCH(QString, version);
        QFETCH(QString, config);
        // The language is set before the dialog is built, so its texts come out in that language.
        LanguageScope language(english ? shell::Language::English : shell::Language::Japanese);
        AboutDialog about("/home/u/.config/Orvik/Tavimo/Tavimo.INI");
        QCOMPARE(about.findChild<QLabel*>("Version")->text(), version + QStringLiteral(TAVIMO_VERSION_TEXT));
        // Splitting on '\n' adds an empty fourth element if the text ends with a newline, so the
        // size check also rules that out.
        const QStringList info = about.findChild<QPlainTextEdit*>("Edit_About_Info")->toPlainText().split('\n');
        QCOMPARE(info.size(), 3);
        QCOMPARE(info[0], "Tavimo " + version + QStringLiteral(TAVIMO_VERSION_TEXT));
        QVERIFY(info[1].contains("GPL-3.0-or-later"));
        QCOMPARE(info[2], config);
    }

    // The hook stands in for message boxes and answers Yes. After termination is requested,
    // showMessage, askYesNo and showLinkMessage no longer reach the hook, and askYesNo returns
    // false. The handler runs once even though termination is requested twice.
    void operatorShowsNothingAfterTermination()
    {
        GuiOperator op;
        QStringList shown;
        op.setMessageHook([&](QuestionKind, const QString& t) -> std::optional<shell::Answer> {
            shown << t;
            return shell::Answer::Yes;
        });
        int terminations = 0;
        op.setTerminationHandler([&] { ++terminations; });
        op.showMessage("first");
        QVERIFY(op.askYesNo("ask"));
        op.requestTermination();
        op.requestTermination();
        op.showMessage("after");
        QVERIFY(!op.askYesNo("after"));
        QCOMPARE(shown, (QStringList{"first", "ask"}));
        QCOMPARE(terminations, 1);
        op.showLinkMessage(link::LinkMessage::AlarmNotCleared);
        QCOMPARE(shown.size(), 2);
    }

    // progressBegin and progressEnd nest with a depth count, and an extra end leaves the depth at
    // 0. One setBusy(true) followed by two setBusy(false) leaves no override cursor.
    void operatorProgressAndCursorNest()
    {
        GuiOperator op;
        op.progressBegin(8);
        op.progressBegin(4);
        QCOMPARE(op.progressDepth(), 2);
        op.progressSet(3);
        op.progressEnd();
        op.progressEnd();
        op.progressEnd(); // one too many is harmless
        QCOMPARE(op.progressDepth(), 0);
        op.setBusy(true);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        op.setBusy(false);
        op.setBusy(false);
        QVERIFY(!QApplication::overrideCursor());
    }

    void busyGuardRestoresOnEveryPath()
    {
        QWidget window;
        QWidget other;
        other.setEnabled(false); // already disabled: left as it is
        int rules = 0;
        try {
            // The list holds a null entry, which the guard passes over. The lambda counted in
            // `rules` runs once, when the guard is destroyed.
            BusyGuard busy({&window, &other, nullptr}, [&] { ++rules; });
            QVERIFY(!window.isEnabled());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            // The throw unwinds the scope, and the guard's destructor does its restoring then. The
            // catch block is empty because only the state afterwards is checked.
            throw std::runtime_error("failure in the middle");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(window.isEnabled());
        // A widget that was already disabled before the guard is not enabled by the restore.
        QVERIFY(!other.isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(rules, 1);
    }

    // secondInstanceMessage reads LANGUAGE from the [ENVIRONMENT] section of the given file.
    // Without a file the message is Japanese; with LANGUAGE=2 written it is English. A language
    // passed explicitly overrides the file.
    void secondInstanceMessageInTheConfiguredLanguage()
    {
        QTemporaryDir dir;
        const std::filesystem::path config = dir.filePath("Tavimo.INI").toStdString();
        QCOMPARE(gui::secondInstanceMessage(config), qs("アプリケーションは既に起動しています"));
        // The file is written with CRLF line ends.
        std::ofstream(config) << "[ENVIRONMENT]\r\nLANGUAGE=2\r\n";
        QCOMPARE(gui::secondInstanceMessage(config), QString("Application is active."));
        // --language wins over the configuration.
        QCOMPARE(gui::secondInstanceMessage(config, shell::Language::Japanese), qs("アプリケーションは既に起動しています"));
        // Only the file name is compared, leaving the folder free.
        QCOMPARE(gui::configPath().filename().string(), std::string("Tavimo.INI"));
    }
};

// QTEST_MAIN supplies main, which creates the application object and runs the slots. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
