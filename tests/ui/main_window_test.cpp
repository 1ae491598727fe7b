// MainWindow offscreen: its controls and texts, the binding through the
// widgets, going online against the simulator in the process, the file
// commands and the close.
#include "main_window_fixture.h"

#include "../core/link/loopback_port.h"
#include "../e2e/head_code_cases.h"

#include "files/app_config.h"
#include "files/settings_file.h"
#include "settings/field_table.h"
#include "catalog/catalog.h"
#include "catalog/screen_keys.h"
#include "ui/number_edit.h"
#include "ui/progress_cancel_dialog.h"
#include "ui/qt_text.h"
#include "ui/radio_group.h"
#include "ui/screen_registry.h"
#include "ui/screen_texts.h"
#include "window/checks_publisher.h"
#include "sim/hostile_peer.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace tavimo;
using namespace tavimo::ui;

// init() gives every test a fresh fixture and cleanup() drops it, so the temporary configuration,
// the simulator and the window never carry over from one test to the next.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testkit::MainWindowFixture> f;

    // Valid only after f->open() has created the window.
    MainWindow& w() { return *f->window; }
    template <class T>
    T* get(const QString& name)
    {
        // Finds a control by object name and logs the name when it is missing, so a renamed
        // control shows up in the output by name.
        T* c = w().findChild<T*>(name);
        if (!c) qWarning() << "no control" << name;
        return c;
    }
    // Emits QComboBox::activated directly. That is the signal a user's pick sends, and
    // setCurrentIndex would not send it.
    void activate(const char* combo, int index) { Q_EMIT get<QComboBox>(combo)->activated(index); }
    // Focuses the edit, lets the event loop run the select-all that focusing triggers, selects all
    // again and types. The keys therefore replace the old text, as typing into a focused field
    // would.
    void type(const char* field, const QString& text)
    {
        auto* e = get<UNumberEdit>(field);
        e->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents(); // the select-all of the focus
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // A QVERIFY failure inside this helper returns only from the helper; the calling test goes on.
    void goOnline()
    {
        QTest::mouseClick(get<QPushButton>("OnlineButton"), Qt::LeftButton);
        QVERIFY(f->session->active.online());
    }
    QString text(shell::Msg m) const { return msgText(m); }

private Q_SLOTS:
    void init() { f = std::make_unique<testkit::MainWindowFixture>(); }
    void cleanup() { f.reset(); }

    // applyScreenTexts returns the names of kMain controls it could not find, so an empty list
    // means every text found its control. The list that follows adds names from the field tables,
    // the eight check boxes, the three speed buttons and other fixed controls, and each one must
    // exist.
    void everyControlExistsUnderItsFormName()
    {
        f->open();
        const QStringList missing = applyScreenTexts(&w(), shell::form::kMain);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
        QStringList names;
        for (const auto& m : settings::memoryFields()) names << qs(m.control);
        for (const auto& c : settings::commonFields()) names << qs(c.control);
        for (int i = 1; i <= 8; ++i) names << QStringLiteral("ContCheck%1").arg(i);
        for (int i = 1; i <= 3; ++i) names << QStringLiteral("SpeedButton%1").arg(i);
        names << "VersionComboBox" << "ControlerTab" << "SettingTab" << "PopupMenu1" << "MainMenu1" << "HIDButton11"
              << "HIDButton32" << "CS7MN3" << "Exit1" << "OpenDialog";
        for (const QString& n : names) QVERIFY2(w().findChild<QObject*>(n), qPrintable(n));
        // isVisibleTo(&w()) checks visibility relative to the window, so it does not depend on
        // whether the window itself is shown.
        QVERIFY(!get<QComboBox>("MDEComboB2")->isVisibleTo(&w()));
        QVERIFY(!get<QPushButton>("HIDButton21")->isVisibleTo(&w()));
    }

    // Values of a hand-edited configuration that no item stands for are shown
    // as their numbers (never as item 0) and written back unchanged at close.
    void valuesWithoutAnItemAreShownAsNumbersAndKept()
    {
        // The CONTROLLER0 section holds controller-wide keys and CONTROLLER0-0 holds memory 0
        // keys. Every value here has no item of its own.
        f->writeConfig("[CONTROLLER0]\r\nMEMORY_NO=5\r\nSENSOR_TYPE=7\r\nOFF_DELAY=9\r\n"
                       "[CONTROLLER0-0]\r\nHOLD_MODE=7\r\nAVERAGE=20\r\n");
        f->open();
        const std::pair<const char*, QString> combos[] = {
            {"MNSComboB", "5"}, {"STSComboB", "7"}, {"OFDComboB", "9"}, {"AVGComboB", "20"}};
        for (const auto& [name, shown] : combos) {
            // Each combo has no selected item (-1) and shows the stored number as its placeholder.
            QCOMPARE(get<QComboBox>(name)->currentIndex(), -1);
            QCOMPARE(get<QComboBox>(name)->placeholderText(), shown);
        }
        auto* hold = get<RadioGroup>("HLDRadioG");
        // The radio group has no item checked, and the stored number is kept as its outside text.
        QCOMPARE(hold->itemIndex(), -1);
        QCOMPARE(hold->outsideText(), QString("7"));
        // THR level 1 has no key for memory 0, so its default is shown with four decimals.
        QCOMPARE(get<UNumberEdit>("THRNumEdit1")->text(), QString("0.8000")); // memory 0: the missing-key default

        // The close stores the window into the model and saves it.
        w().close();
        // The configuration is read back from disk. Every value is the stored number unchanged,
        // not item 0.
        const files::IniDocument saved = files::readAppConfigDocument(f->configPath());
        QCOMPARE(QString::fromStdString(std::string(*saved.value("CONTROLLER0", "MEMORY_NO"))), QString("5"));
        QCOMPARE(QString::fromStdString(std::string(*saved.value("CONTROLLER0", "SENSOR_TYPE"))), QString("7"));
        QCOMPARE(QString::fromStdString(std::string(*saved.value("CONTROLLER0", "OFF_DELAY"))), QString("9"));
        QCOMPARE(QString::fromStdString(std::string(*saved.value("CONTROLLER0-0", "HOLD_MODE"))), QString("7"));
        QCOMPARE(QString::fromStdString(std::string(*saved.value("CONTROLLER0-0", "AVERAGE"))), QString("20"));
    }

    // A click on HLDRadioG2 selects index 2 and clears the outside text. After the close, the
    // saved values are the item indexes, 2 and 3, not the item texts.
    void pickingAnItemReplacesTheNumber()
    {
        f->writeConfig("[CONTROLLER0-0]\r\nHOLD_MODE=7\r\nAVERAGE=20\r\n");
        f->open();
        auto* hold = get<RadioGroup>("HLDRadioG");
        QTest::mouseClick(hold->findChild<QAbstractButton*>("HLDRadioG2"), Qt::LeftButton);
        QCOMPARE(hold->itemIndex(), 2);
        QCOMPARE(hold->outsideText(), QString());
        activate("AVGComboB", 3);
        QCOMPARE(get<QComboBox>("AVGComboB")->currentIndex(), 3);
        w().close();
        const files::IniDocument saved = files::readAppConfigDocument(f->configPath());
        QCOMPARE(QString::fromStdString(std::string(*saved.value("CONTROLLER0-0", "HOLD_MODE"))), QString("2"));
        QCOMPARE(QString::fromStdString(std::string(*saved.value("CONTROLLER0-0", "AVERAGE"))), QString("3"));
    }

    // LANGUAGE=1 in the configuration gives English texts.
    void textsInEnglish()
    {
        f->writeConfig("[ENVIRONMENT]\r\nLANGUAGE=1\r\n");
        f->open();
        QCOMPARE(get<QPushButton>("SendButton")->text(), QString("Batch send"));
        QCOMPARE(get<QTabWidget>("SettingTab")->tabText(0), QString("Application mode"));
        QCOMPARE(get<QComboBox>("MNSComboB")->itemText(3), QString("Memory #3"));
        QCOMPARE(get<RadioGroup>("HLDRadioG")->items().value(3), QString("Peak-to-peak hold"));
        QCOMPARE(get<QAction>("N1")->text(), QString("Load file (&O)..."));
        QCOMPARE(get<QTabBar>("ControlerTab")->toolTip(), QString("Switch the target controller ID(address)."));
        // Offline this button reads "Close". Online it reads the measured-value text, as checked
        // in goingOnlineSetsTabsAndCheckBoxes.
        QCOMPARE(get<QToolButton>("SpeedButton1")->text(), QString("Close")); // offline
        QCOMPARE(get<QAction>("CS2MN1")->text(), QString("Copy to memory 1"));
        // screenProperty reads a property that the screen texts set on a non-widget object. The
        // filter is in the pipe-separated form.
        QCOMPARE(screenProperty(w().findChild<QObject*>("OpenDialog"), "Filter"),
                 QString("Tavimo setting data (*.TSD)|*.TSD"));
    }

    // With no configuration file, the texts are Japanese.
    void textsInJapanese()
    {
        f->open();
        QCOMPARE(get<QPushButton>("SendButton")->text(), qs("一括送信"));
        QCOMPARE(get<QComboBox>("MNSComboB")->itemText(0), qs("ﾒﾓﾘｰ0"));
        QCOMPARE(get<QTabWidget>("SettingTab")->tabText(3), qs("ヘッド互換"));
        QCOMPARE(get<QComboBox>("MDEComboB1")->itemText(3), qs("高さ検出"));
        QCOMPARE(get<QToolButton>("SpeedButton1")->text(), qs("閉じる"));
    }

    // Without a configuration file the window opens on controller 0 with the default values, all
    // eight check boxes checked, Send disabled and C1 enabled while offline. After the close the
    // file exists, so the missing Orvik and Tavimo folders were created.
    void missingConfigurationGivesTheDefaults()
    {
        f->open();
        QCOMPARE(get<QTabBar>("ControlerTab")->currentIndex(), 0);
        QCOMPARE(get<UNumberEdit>("THRNumEdit2")->text(), QString("0.1600"));
        QCOMPARE(get<QComboBox>("AVGComboB")->currentText(), QString("64"));
        for (int i = 1; i <= 8; ++i) QVERIFY(get<QCheckBox>(QStringLiteral("ContCheck%1").arg(i))->isChecked());
        QVERIFY(!get<QPushButton>("SendButton")->isEnabled());
        QVERIFY(get<QAction>("C1")->isEnabled());
        w().close();
        QVERIFY(std::filesystem::exists(f->configPath())); // both folders created
    }

    // Mode item 3 forces hold item 4, trigger item 1 and slope item 1, and disables those groups
    // and both trigger edits. Mode item 1 sets hold item 2 and TRGComboB11 item 1, and enables
    // TRGNumEdit11 and TRGNumEdit12 while TRGComboB11 and TRGNumEdit13 stay disabled.
    void enablingRulesFollowTheControls()
    {
        f->open();
        activate("MDEComboB1", 3); // "Detect the height."
        QCOMPARE(get<RadioGroup>("HLDRadioG")->itemIndex(), 4);
        QCOMPARE(get<RadioGroup>("TRGRadioG")->itemIndex(), 1);
        QCOMPARE(get<RadioGroup>("DSCSlopeRadioG")->itemIndex(), 1);
        QVERIFY(!get<RadioGroup>("HLDRadioG")->isEnabled());
        QVERIFY(!get<RadioGroup>("TRGRadioG")->isEnabled());
        QVERIFY(!get<UNumberEdit>("TRGNumEdit11")->isEnabled());
        QVERIFY(!get<UNumberEdit>("TRGNumEdit12")->isEnabled());
        activate("MDEComboB1", 1); // "Detect the BDC of the press."
        QCOMPARE(get<RadioGroup>("HLDRadioG")->itemIndex(), 2);
        QCOMPARE(get<QComboBox>("TRGComboB11")->currentIndex(), 1);
        QVERIFY(get<UNumberEdit>("TRGNumEdit11")->isEnabled());
        QVERIFY(get<UNumberEdit>("TRGNumEdit12")->isEnabled());
        QVERIFY(!get<QComboBox>("TRGComboB11")->isEnabled());
        QVERIFY(!get<UNumberEdit>("TRGNumEdit13")->isEnabled());
        QVERIFY(get<RadioGroup>("CMPRadioG")->isEnabled());

        // Emits the group's itemClicked signal directly, as a click on item 2 would.
        Q_EMIT get<RadioGroup>("DSCRadioG")->itemClicked(2);
        QVERIFY(get<UNumberEdit>("DSCNumEdit23")->isEnabled());
        QVERIFY(!get<UNumberEdit>("DSCNumEdit11")->isEnabled());
        // HIDEdit1 stays hidden until HIDComboB1 item 1 is picked.
        QVERIFY(get<QLineEdit>("HIDEdit1")->isHidden());
        activate("HIDComboB1", 1);
        QVERIFY(!get<QLineEdit>("HIDEdit1")->isHidden());
    }

    // The code field takes what the link sends, in upper case, and refuses
    // what the link would not send with the catalog's message; the shown
    // controller's code is what the field holds.
    void headCodeFieldsFollowTheLinksRule()
    {
        // The code field only appears after HIDComboB1 item 1 is picked.
        f->open();
        activate("HIDComboB1", 1);
        auto* field = get<QLineEdit>("HIDEdit1");
        const QString refused = msgText(shell::Msg::SkipSusInvalidCode);
        // Each case gives a typed string and either the text expected in the field or null. An
        // accepted string shows its sent form with no tooltip. A refused one leaves the field
        // empty and shows the catalog message as a tooltip.
        for (const auto& c : testkit::kHeadCodeCases) {
            field->clear();
            // The tooltip is hidden first, so the check reads only the tooltip raised by this
            // case.
            QToolTip::hideText();
            field->insert(qs(c.typed));
            if (c.sent) {
                QCOMPARE(field->text(), qs(c.sent));
                QVERIFY2(QToolTip::text().isEmpty(), c.typed);
            } else {
                QVERIFY2(field->text().isEmpty(), c.typed);
                QCOMPARE(QToolTip::text(), refused);
            }
        }
        // Typed key by key: the refused key is left out, letters turn upper case.
        field->clear();
        field->setFocus();
        // The '%' is left out and letters are upper-cased: "ab%c d" becomes "ABC D". Adding
        // "e12345" stops at 10 characters, "ABC DE1234", so the final '5' is dropped.
        QTest::keyClicks(field, "ab%c d");
        QCOMPARE(field->text(), QString("ABC D"));
        QCOMPARE(QToolTip::text(), refused);
        QTest::keyClicks(field, "e12345");
        QCOMPARE(field->text(), QString("ABC DE1234"));
        // storeWindow copies the widgets into the model, and SUS_ID receives exactly the field's
        // text.
        w().storeWindow();
        QCOMPARE(f->session->model.controllers[0].SUS_ID, std::string("ABC DE1234"));
    }

    // Memory 1 is given HOLD_MODE 5 and INT_TRIG_THR 0.1 directly in the model. Picking memory 1
    // shows hold item 0 and 0.4000 instead, so selecting the memory applies values over the stored
    // ones. MEMORY_NO follows the pick.
    void presetsApplyOnMemorySelection()
    {
        f->open();
        settings::MemorySettings& m = f->session->model.controllers[0].memories[1];
        m.APPLI_MODE = 4;
        m.HOLD_MODE = 5;
        m.INT_TRIG_THR = 0.1;
        activate("MNSComboB", 1);
        QCOMPARE(get<RadioGroup>("HLDRadioG")->itemIndex(), 0);
        QCOMPARE(get<UNumberEdit>("TRGNumEdit11")->text(), QString("0.4000"));
        QCOMPARE(f->session->model.controllers[0].MEMORY_NO, 1);
    }

    // 0.7 is typed without Enter. Switching to memory 2 stores it into memory 0 first and then
    // shows memory 2's default, 0.8000. Switching back shows 0.7000, and the model holds 0.7.
    void typedValueSurvivesSwitchingMemoryAndBack()
    {
        f->open();
        type("THRNumEdit1", "0.7"); // not yet reported: the switch takes it
        activate("MNSComboB", 2);
        QCOMPARE(get<UNumberEdit>("THRNumEdit1")->text(), QString("0.8000"));
        activate("MNSComboB", 0);
        QCOMPARE(get<UNumberEdit>("THRNumEdit1")->text(), QString("0.7000"));
        QCOMPARE(f->session->model.controllers[0].memories[0].HI_TH_LEVEL, 0.7);
    }

    // Only IDs 0 and 3 answer the scan. Their tabs read " ID n" and the others read "NONE", whose
    // check boxes are disabled. While online, Send is enabled and C1 is disabled.
    void goingOnlineSetsTabsAndCheckBoxes()
    {
        f->open({0, 3});
        QVERIFY(f->sim);
        goOnline();
        auto* tabs = get<QTabBar>("ControlerTab");
        QCOMPARE(tabs->tabText(0), qs(" ID 0"));
        QCOMPARE(tabs->tabText(2), QString("NONE"));
        QCOMPARE(get<QCheckBox>("ContCheck3")->text(), QString("NONE"));
        QVERIFY(!get<QCheckBox>("ContCheck3")->isEnabled());
        QVERIFY(get<QCheckBox>("ContCheck4")->isEnabled());
        QVERIFY(get<QPushButton>("SendButton")->isEnabled());
        QVERIFY(!get<QAction>("C1")->isEnabled());
        QCOMPARE(get<QToolButton>("SpeedButton1")->text(), qs("測定値"));

        f->messages.clear();
        tabs->setCurrentIndex(2); // a "NONE" tab
        QCOMPARE(f->messages, QStringList{text(shell::Msg::ControllerNotConnected)});
        // Choosing a "NONE" tab gives the message and goes back to the previously shown tab, 0.
        QCOMPARE(tabs->currentIndex(), 0);
        tabs->setCurrentIndex(3);
        QCOMPARE(w().state().controller(), 3);

        // The communication settings are refused while online, with a message to go offline first.
        w().communicationSettingsClicked(); // the communication settings only offline
        QCOMPARE(f->messages.last(), text(shell::Msg::DoItOffline));

        QTest::mouseClick(get<QPushButton>("OnlineButton"), Qt::LeftButton); // offline again
        QVERIFY(!f->session->active.online());
        // Going offline gives the tabs back their " ID n" texts, enables the check boxes and
        // closes the port.
        QCOMPARE(tabs->tabText(2), qs(" ID 2"));
        QVERIFY(get<QCheckBox>("ContCheck3")->isEnabled());
        QVERIFY(!f->session->port.isOpen());
    }

    void batchReceiveShowsTheControllersSettings()
    {
        f->open({0, 1});
        // Controller 1 is left on memory 2 with average index 3, which the combo shows as "8".
        f->sim->withController(1, [](sim::ControllerState& c) {
            c.currentMemory = 2;
            c.memory().average = 3;
        });
        goOnline();
        // The only question, whether to take the controller's memory when the memory numbers
        // differ, is answered No, which receives the controller's memory.
        f->answers = {false}; // memory numbers differ: receive the controller's memory
        QTest::mouseClick(get<QPushButton>("ReciveButton"), Qt::LeftButton);
        QCOMPARE(f->session->model.controllers[1].MEMORY_NO, 2);
        QCOMPARE(f->session->model.controllers[1].memories[2].AVERAGE, 3);
        get<QTabBar>("ControlerTab")->setCurrentIndex(1);
        QCOMPARE(get<QComboBox>("MNSComboB")->currentIndex(), 2);
        QCOMPARE(get<QComboBox>("AVGComboB")->currentText(), QString("8"));
        // The button is enabled again and no override cursor is left, so the busy state ended
        // after the receive.
        QVERIFY(get<QPushButton>("ReciveButton")->isEnabled()); // enabled again afterwards
        QVERIFY(!QApplication::overrideCursor());
    }

    // 0.005 is typed without Enter and the settings tab is moved to 2. The close must stop the
    // worker, close the port and save both. Loading the file into a fresh config and model shows
    // HYS 0.005 and TAB_PAGE 2.
    void closingWhileOnlineStopsTheWorkerClosesThePortAndSaves()
    {
        f->open({0, 1, 2, 3});
        goOnline();
        type("HYSNumEdit", "0.005");
        get<QTabWidget>("SettingTab")->setCurrentIndex(2);
        w().close();
        QVERIFY(w().closedNormally());
        QVERIFY(!f->session->workerRunning());
        QVERIFY(!f->session->port.isOpen());
        files::AppConfig config;
        settings::SettingsModel model;
        QCOMPARE(files::loadAppConfig(f->configPath(), config, model), files::FileError::None);
        QCOMPARE(model.controllers[0].memories[0].HYS_LEVEL, 0.005);
        QCOMPARE(config.environment.TAB_PAGE, 2);
    }

    // After termination is requested, the window has ended fatally with the worker stopped.
    // Closing it afterwards writes no configuration file at all.
    void fatalExitStopsTheWorkerAndSavesNothing()
    {
        f->open();
        f->op.requestTermination();
        QVERIFY(w().fatalEnded());
        QVERIFY(!f->session->workerRunning());
        w().close();
        QVERIFY(!std::filesystem::exists(f->configPath()));
    }

    void checkBoxClickReachesTheWorkersFlags()
    {
        f->open();
        // The click at (4, 4) lands near the box's top-left corner. ContCheck3 maps to published
        // flag index 2, and flag 3 stays set.
        QTest::mouseClick(get<QCheckBox>("ContCheck3"), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(!window::publishedChecks(f->session->shared)[2]);
        QVERIFY(window::publishedChecks(f->session->shared)[3]);
    }

    void memoryCopyTakesWhatTheWindowShows()
    {
        f->open();
        // The value is typed without Enter. The copy takes the shown text, so controller 2's
        // memory 3 receives 0.6.
        type("THRNumEdit1", "0.6"); // still being typed
        get<QAction>("CS2MN3")->trigger();
        QCOMPARE(f->session->model.controllers[2].memories[3].HI_TH_LEVEL, 0.6);
        f->answers = {false};
        // Cancelling CS1MN1 leaves controller 1's memory 1 at its default, 0.8.
        get<QAction>("CS1MN1")->trigger(); // cancelled: nothing copied
        QCOMPARE(f->session->model.controllers[1].memories[1].HI_TH_LEVEL, 0.8);
    }

    void headChangeAsksFirst()
    {
        f->open();
        f->answers = {false};
        // When the question is answered No, SENSOR_TYPE stays 0 and the combo goes back to index
        // 0.
        activate("STSComboB", 5);
        QCOMPARE(f->session->model.controllers[0].SENSOR_TYPE, 0);
        QCOMPARE(get<QComboBox>("STSComboB")->currentIndex(), 0);
        // The answer queue is now empty, so the hook answers Yes. The new head changes the shown
        // threshold to 8.0000 and the DSCNumEdit11 limit to 11.0.
        activate("STSComboB", 5);
        QCOMPARE(f->session->model.controllers[0].SENSOR_TYPE, 5);
        QCOMPARE(get<UNumberEdit>("THRNumEdit1")->text(), QString("8.0000"));
        QCOMPARE(get<UNumberEdit>("DSCNumEdit11")->spec().max, 11.0);
    }

    void editInitialiseAsksBeforeItStoresTheWindow()
    {
        f->open();
        const double before = f->session->model.controllers[0].memories[0].HYS_LEVEL;
        // 0.002 is typed but not yet stored in the model.
        type("HYSNumEdit", "0.002"); // typed, not yet stored
        f->answers = {false};
        w().initializeEditClicked();
        QCOMPARE(f->kinds, QList<QuestionKind>{QuestionKind::OkCancel});
        QCOMPARE(f->messages, QStringList{text(shell::Msg::ConfirmEditInitialize)});
        // The question comes before the window is stored, so after Cancel the model keeps its old
        // value. The edit still shows the raw "0.002", which means the window was not redrawn from
        // the model.
        QCOMPARE(f->session->model.controllers[0].memories[0].HYS_LEVEL, before); // Cancel: nothing stored
        QCOMPARE(get<UNumberEdit>("HYSNumEdit")->text(), QString("0.002"));
    }

    // The questions the design asks with OK / Cancel.
    void questionsAnsweredWithOkOrCancel()
    {
        // A chooser that always returns b.TSD replaces the file dialog. Saving first makes sure
        // the load case has a file to read.
        f->open();
        const QString path = f->dir.filePath("b.TSD");
        w().setFileChooser([&](FileDialogKind, const QString&) { return path; });
        w().SaveButtonClick();
        struct Case {
            const char* what;
            std::function<void()> ask;
            std::optional<shell::Msg> question; // none: a text made for the case
        };
        const Case cases[] = {
            {"load", [&] { w().OpenButtonClick(); }, shell::Msg::ConfirmFileRead},
            {"head change", [&] { activate("STSComboB", 5); }, shell::Msg::ConfirmHeadChange},
            {"edit initialise", [&] { w().initializeEditClicked(); }, shell::Msg::ConfirmEditInitialize},
            {"memory copy", [&] { get<QAction>("CS2MN3")->trigger(); }, std::nullopt},
        };
        // For each case, exactly one box of kind OkCancel is expected, answered No. The memory
        // copy builds its own text, so only its kind is checked.
        for (const Case& c : cases) {
            f->kinds.clear();
            f->messages.clear();
            f->answers = {false};
            c.ask();
            QVERIFY2(f->kinds == QList<QuestionKind>{QuestionKind::OkCancel}, c.what);
            if (c.question) QCOMPARE(f->messages, QStringList{text(*c.question)});
        }
    }

    void settingsFileSaveAndLoad()
    {
        f->open();
        // The chooser returns a.TSD for every file dialog.
        const QString path = f->dir.filePath("a.TSD");
        w().setFileChooser([&](FileDialogKind, const QString&) { return path; });
        type("HYSNumEdit", "0.002");
        w().SaveButtonClick();
        QVERIFY(std::filesystem::exists(path.toStdString()));
        // Saving also records the folder of the saved file as MAIN_SAVEFOLDER.
        QCOMPARE(QString::fromStdString(f->session->config.environment.MAIN_SAVEFOLDER), f->dir.path());

        // The model is changed and shown, so the load below visibly brings back the saved 0.0020.
        f->session->model.controllers[0].memories[0].HYS_LEVEL = 0.009;
        w().showModel();
        w().OpenButtonClick();
        QCOMPARE(get<UNumberEdit>("HYSNumEdit")->text(), QString("0.0020"));

        // The std::string(ptr, 8) constructor keeps the embedded NUL bytes, so the file really
        // holds binary data.
        std::ofstream(path.toStdString(), std::ios::binary) << std::string("\0\1binary", 8);
        f->messages.clear();
        w().OpenButtonClick();
        QCOMPARE(f->messages.last(), text(shell::Msg::FileReadFailed)); // reported, the program goes on
        // The failed read leaves the model with the 0.002 from the earlier load.
        QCOMPARE(f->session->model.controllers[0].memories[0].HYS_LEVEL, 0.002);

        f->answers = {false};
        f->messages.clear();
        // With the answer No, only the question appears and no file is read.
        w().OpenButtonClick(); // the question answered No: no dialog, no change
        QCOMPARE(f->messages, QStringList{text(shell::Msg::ConfirmFileRead)});
    }

    void screenSwitchOpensWhatIsRegistered()
    {
        // Controller 0 is simulated, so the test can go online later.
        f->open({0});
        int opened = 0;
        // The factory counts every time it is called. The test clears the registration at its end
        // with an empty function, so this test's captured locals stay out of later tests.
        registerScreen(window::kScreenWaveform, [&](MainWindow&) {
            ++opened;
            return new QWidget;
        });
        QTest::mouseClick(get<QToolButton>("SpeedButton2"), Qt::LeftButton);
        QCOMPARE(w().screenMode(), window::kScreenWaveform);
        QVERIFY(w().openScreen());
        QCOMPARE(opened, 1);
        QTest::mouseClick(get<QToolButton>("SpeedButton1"), Qt::LeftButton); // "Close" offline
        QCOMPARE(w().screenMode(), window::kScreenNone);
        QVERIFY(!w().openScreen());

        // SpeedButton3 has no screen registered, so only the mode changes, and in that mode the
        // trigger group is disabled.
        QTest::mouseClick(get<QToolButton>("SpeedButton3"), Qt::LeftButton); // not registered: mode only
        QCOMPARE(w().screenMode(), window::kScreenBuffering);
        QVERIFY(!get<RadioGroup>("TRGRadioG")->isEnabled());
        QTest::mouseClick(get<QToolButton>("SpeedButton2"), Qt::LeftButton);

        // Online the buffering screen needs its triggers: trigger "None" refuses.
        goOnline();
        // The waveform screen was opened three times: by the first click, by the click just before
        // going online, and again when the window went online.
        QCOMPARE(opened, 3); // the waveform screen was opened anew
        f->messages.clear();
        QTest::mouseClick(get<QToolButton>("SpeedButton3"), Qt::LeftButton);
        // The buffering screen is refused while the trigger is "None". The mode stays waveform and
        // button 2 stays checked.
        QCOMPARE(f->messages, QStringList{text(shell::Msg::LoggingTriggerNotAllowed)});
        QCOMPARE(w().screenMode(), window::kScreenWaveform);
        QVERIFY(get<QToolButton>("SpeedButton2")->isChecked());
        registerScreen(window::kScreenWaveform, {});
    }

    // The registered dialog throws. Offline, the command is refused with DoItOnline. Online, it
    // reads each controller's application mode, hold mode and trigger, and it runs the dialog only
    // when no controller refuses. The throw then reports ProgramError and ends the program fatally
    // with the worker stopped.
    void calculationDialogOpensOnlyWhenAllowedAndAFailureEndsTheProgram()
    {
        f->open({0, 1});
        int runs = 0;
        registerDialog("TForm7", [&](MainWindow&) {
            ++runs;
            throw std::runtime_error("broken dialog");
        });
        w().calculationSettingClicked(); // offline
        QCOMPARE(f->messages, QStringList{text(shell::Msg::DoItOnline)});
        goOnline();
        // The refusing controller still gets all three reads; the next none.
        f->sim->withController(0, [](sim::ControllerState& c) { c.memory().applicationMode = 1; });
        // Clearing the log leaves only this click's frames in requestFrames.
        f->sim->clearLog();
        f->messages.clear();
        w().calculationSettingClicked();
        QStringList checks;
        for (const std::string& frame : f->sim->requestFrames()) {
            // Characters 4–6 are taken as the command, and character 7 is put in front of it,
            // giving for example "0RAP".
            const QString command = QString::fromStdString(frame.substr(4, 3));
            if (command == "RAP" || command == "RHM" || command == "RTG") checks << QChar(frame[7]) + command;
        }
        // All three reads go to controller 0, which refuses. None go to controller 1, so the
        // checks stop at the first refusal.
        QCOMPARE(checks, QStringList({"0RAP", "0RHM", "0RTG"}));
        QCOMPARE(f->messages, QStringList{text(shell::Msg::CalculationNotAllowed)});
        f->sim->withController(0, [](sim::ControllerState& c) { c.memory().applicationMode = 0; });
        f->sim->withController(1, [](sim::ControllerState& c) { c.memory().holdMode = 1; });
        f->messages.clear();
        w().calculationSettingClicked();
        QCOMPARE(f->messages, QStringList{text(shell::Msg::CalculationNotAllowed)});
        QCOMPARE(runs, 0);
        // Once both controllers allow it, the dialog runs once and its throw ends the program.
        f->sim->withController(1, [](sim::ControllerState& c) { c.memory().holdMode = 0; });
        f->messages.clear();
        w().calculationSettingClicked();
        QCOMPARE(runs, 1);
        QCOMPARE(f->messages, QStringList{text(shell::Msg::ProgramError)});
        QVERIFY(w().fatalEnded());
        QVERIFY(!f->session->workerRunning());
        registerDialog("TForm7", {});
    }

    // Going online to a device server that misbehaves: a connect that hangs,
    // a server that never answers (the scan's timeouts), one that trickles a
    // byte every 90 ms and never ends an answer (a scan attempt that does not
    // end by itself). The window's event loop runs on (a timer on its thread
    // ticks, the window disabled) until the open or the scan gives up, then
    // the failure is reported as before; closing the window meanwhile breaks
    // the open or the scan off and closes it.
    void aMisbehavingDeviceServerLeavesTheWindowAlive_data()
    {
        // The catalog message is carried as an int, with 0 meaning no message is expected.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("closeMeanwhile");
        QTest::addColumn<int>("message");
        const int portFailed = static_cast<int>(shell::Msg::PortOpenFailed);
        const int noneFound = static_cast<int>(shell::Msg::NoControllerConnected);
        QTest::newRow("hanging connect, waits for the failure")
            << static_cast<int>(sim::HostileKind::Unreachable) << false << portFailed;
        QTest::newRow("hanging connect, closed during the open")
            << static_cast<int>(sim::HostileKind::Unreachable) << true << 0;
        QTest::newRow("silent server, waits for the scan") << static_cast<int>(sim::HostileKind::Silent) << false
                                                           << noneFound;
        QTest::newRow("silent server, closed during the scan")
            << static_cast<int>(sim::HostileKind::Silent) << true << 0;
        QTest::newRow("trickling server, closed during the scan")
            << static_cast<int>(sim::HostileKind::Trickle) << true << 0;
    }
    void aMisbehavingDeviceServerLeavesTheWindowAlive()
    {
        QFETCH(int, kind);
        QFETCH(bool, closeMeanwhile);
        QFETCH(int, message);
        // HostilePeer serves the behaviour of the row. The test is skipped when that behaviour
        // cannot be set up on this machine.
        sim::HostilePeer server(static_cast<sim::HostileKind>(kind));
        if (!server.ready()) QSKIP("the loopback accepted every connection");
        f->open();
        f->session->choosePort(server.address());
        f->messages.clear();

        // A 50 ms timer runs while the click is being handled. Ticks prove the event loop kept
        // running. disabledTicks counts ticks while the window is disabled. openTicks counts ticks
        // where the window is enabled with no progress window, which must stay at 0.
        bool inClick = false;
        int ticks = 0;
        int disabledTicks = 0;
        int openTicks = 0;
        qint64 longestGap = 0;
        QElapsedTimer sinceTick;
        QTimer timer;
        timer.setInterval(50);
        // The lambda does nothing outside the click. sinceTick.restart() returns the milliseconds
        // since the previous tick and starts the count again.
        connect(&timer, &QTimer::timeout, [&] {
            if (!inClick) return;
            longestGap = std::max(longestGap, sinceTick.restart());
            ++ticks;
            if (!w().isEnabled()) ++disabledTicks;
            // A progress window repaints with user input held back; no
            // other moment may leave the window open to a command.
            else if (f->op.progressDepth() == 0) ++openTicks;
            // Late enough that a scan is under way (the connect itself is
            // at once on a listening server).
            if (closeMeanwhile && disabledTicks == 10) w().close();
        });
        timer.start();
        sinceTick.start();
        // mouseClick returns only once going online has finished or failed, so every counted tick
        // happened inside that handling.
        inClick = true;
        QTest::mouseClick(get<QPushButton>("OnlineButton"), Qt::LeftButton);
        inClick = false;
        // The time from the last tick to the end of the click counts as a gap too.
        longestGap = std::max(longestGap, sinceTick.elapsed());
        qInfo("event loop while going online: %d ticks, longest gap %lld ms", ticks, longestGap);

        // At 50 ms per tick, 10 ticks means the loop ran for at least about half a second.
        QVERIFY2(ticks >= 10, "the event loop stood still while going online");
        QVERIFY(disabledTicks >= 1);
        QVERIFY(!f->session->active.online());
        QVERIFY(!f->session->port.isOpen());
        if (closeMeanwhile) {
            // Closing during the open or the scan ends it quietly, with a normal close and no
            // message.
            QVERIFY(w().closedNormally());
            QVERIFY(f->messages.isEmpty());
        } else {
            QCOMPARE(openTicks, 0); // no command could start meanwhile
            QVERIFY(w().isEnabled());
            QCOMPARE(f->messages.size(), 1);
            // A port that did not open says why after the message.
            const QString said = text(static_cast<shell::Msg>(message));
            // PortOpenFailed must be followed by a newline and a non-empty reason.
            if (message == static_cast<int>(shell::Msg::PortOpenFailed))
                QVERIFY2(f->messages[0].startsWith(said + "\n") && f->messages[0].size() > said.size() + 1,
                         qPrintable(f->messages[0]));
            else
                QCOMPARE(f->messages[0], said);
        }
    }

    // Going online to a device server that keeps the line waiting shows,
    // after a moment, what it waits for and a Cancel; Cancel breaks the open
    // or the scan off at once (the window never stops), stays offline and
    // says nothing more.
    void aLongWaitGoingOnlineCanBeCancelled_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("says");
        QTest::newRow("hanging connect") << static_cast<int>(sim::HostileKind::Unreachable)
                                         << static_cast<int>(shell::Msg::GoingOnlineOpening);
        QTest::newRow("trickling server") << static_cast<int>(sim::HostileKind::Trickle)
                                          << static_cast<int>(shell::Msg::GoingOnlineScanning);
    }
    // Every 50 ms the timer looks for a visible ProgressCancelDialog. It records the label text
    // and whether Cancel is visible, enabled and labelled, then clicks Cancel. The check for an
    // empty `shown` makes it read and click only the first such dialog.
    void aLongWaitGoingOnlineCanBeCancelled()
    {
        QFETCH(int, kind);
        QFETCH(int, says);
        sim::HostilePeer server(static_cast<sim::HostileKind>(kind));
        if (!server.ready()) QSKIP("the loopback accepted every connection");
        f->open();
        f->session->choosePort(server.address());
        f->messages.clear();
        QString shown;
        bool cancelVisible = false;
        QTimer look;
        look.setInterval(50);
        connect(&look, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* wait = qobject_cast<ProgressCancelDialog*>(top);
                if (!wait || !wait->isVisible() || !shown.isEmpty()) continue;
                shown = wait->label()->isVisible() ? wait->label()->text() : QStringLiteral("(no text)");
                cancelVisible = wait->cancelButton()->isVisible() && wait->cancelButton()->isEnabled() &&
                                !wait->cancelButton()->text().isEmpty();
                QTest::mouseClick(wait->cancelButton(), Qt::LeftButton);
            }
        });
        look.start();
        QTest::mouseClick(get<QPushButton>("OnlineButton"), Qt::LeftButton);
        look.stop();
        // arg fills the catalog text's placeholder with the server address.
        QCOMPARE(shown, text(static_cast<shell::Msg>(says)).arg(QString::fromStdString(server.address())));
        QVERIFY(cancelVisible);
        // Broken off, not failed at its own end: no message at all.
        QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.join(" | ")));
        QVERIFY(!f->session->active.online());
        QVERIFY(!f->session->port.isOpen());
        // After Cancel the window is enabled, visible and offline, with the port closed.
        QVERIFY(w().isEnabled());
        QVERIFY(w().isVisible());
    }

    // A port that does not open: the message, then why, in one box.
    void aPortThatDoesNotOpenSaysWhyInTheBox()
    {
        const std::string port = std::to_string(testkit::closedLoopbackPort());
        f->open();
        f->session->choosePort("tcp://127.0.0.1:" + port);
        f->messages.clear();
        QTest::mouseClick(get<QPushButton>("OnlineButton"), Qt::LeftButton);
        QCOMPARE(f->messages, QStringList{text(shell::Msg::PortOpenFailed) + "\nconnection refused by 127.0.0.1:" +
                                          QString::fromStdString(port)});
        QVERIFY(!f->session->active.online());
    }

    // The scan runs off the window's thread: a port that fails under it (a
    // device server that hangs up) is still reported once, on the window's
    // thread, and ends the program as before.
    void aPortFailingDuringTheScanEndsTheProgram()
    {
        // Unlike the other hostile rows, this one must be ready, so it fails instead of being
        // skipped.
        sim::HostilePeer server(sim::HostileKind::HangUp);
        QVERIFY(server.ready());
        f->open();
        f->session->choosePort(server.address());
        f->messages.clear();
        QTest::mouseClick(get<QPushButton>("OnlineButton"), Qt::LeftButton);
        // The hang-up is reported exactly once, as a program error, and the program ends fatally.
        QCOMPARE(f->messages, QStringList{text(shell::Msg::ProgramError)});
        QVERIFY(w().fatalEnded());
        QVERIFY(!f->session->active.online());
    }

    void helpWithoutAFileGivesTheMessage()
    {
        f->open();
        // The fixture's help path does not exist, so the message names that path, and the window
        // stays open.
        get<QAction>("Help2")->trigger();
        QCOMPARE(f->messages, QStringList{text(shell::Msg::ManualMissing) + "\n/nonexistent/TAVIMO_J.chm"});
        QVERIFY(w().isVisible());
    }
};

// QTEST_MAIN supplies main and the application object that the window needs.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
