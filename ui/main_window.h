// MainWindow, the main settings window: edits the settings model one controller
// and one memory at a time and starts every other function. Its logic is
// window::MainWindowState (selection, binding, presets, value rules) and
// the core operations; this class builds the controls under their form
// names, renders the state into them and forwards the user's actions.
#pragma once

#include "link/going_online.h"
#include "window/line_keeper.h"
#include "window/main_window_state.h"
#include "window/screen_switch.h"
#include "window/session.h"
#include "window/settings_document.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <vector>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTabBar;
class QTabWidget;

namespace tavimo::ui {

class GuiOperator;
class HelpOpener;

enum class FileDialogKind { OpenSettings, SaveSettings, ExportText };

class MainWindow : public QMainWindow, public link::OnlineView {
    Q_OBJECT
public:
    struct Options {
        bool demo = false; // the demo line (or --port) is first in the port list: use it
        bool online = false; // go online once the window shows
    };

    // FormCreate: opens the session (configuration, model, lists, worker),
    // builds the controls, applies the texts, shows the model.
    MainWindow(window::Session& session, GuiOperator& op, HelpOpener& help, Options options, QWidget* parent = nullptr);
    ~MainWindow() override;

    window::Session& session() { return session_; }
    window::MainWindowState& state() { return state_; }
    GuiOperator& op() { return op_; }
    int screenMode() const { return session_.shared.screenMode.load(); }
    QWidget* openScreen() const { return screen_; }
    bool fatalEnded() const { return fatal_; }
    bool closedNormally() const { return closed_; }

    // Replaces the file dialogs (tests): returns the chosen path, or an
    // empty text for Cancel.
    using FileChooser = std::function<QString(FileDialogKind, const QString& folder)>;
    void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

    // The two internal operations, with the widgets: the fields the user is
    // still typing in are taken first (with their value rules).
    void storeWindow();
    void showModel();
    // State into the widgets; the enabling rules follow.
    void render();

    // Commands of the buttons and menu items.
    void OnlineButtonClick();  // online <-> offline: open the port and scan, or close it
    void SendButtonClick();    // batch send of the checked controllers' settings
    void ReciveButtonClick();  // batch receive of the checked controllers' settings
    void InitButtonClick();    // initialise the checked controllers
    void RebootButtonClick();  // reboot the checked controllers
    void OpenButtonClick();    // read a settings file into the model
    void SaveButtonClick();    // save the model as a settings file
    void exportTextClicked();       // text export
    void initializeEditClicked();       // edit initialise
    void calculationSettingClicked();       // calculation setting
    void sendHeadCodesClicked();   // send the head codes to the shown controller
    void receiveHeadCodesClicked();   // receive the head codes of the shown controller
    void CLBButtonClick();     // open the three-point calibration
    void communicationSettingsClicked();            // communication settings (offline only)
    void csvSettingsClicked();            // CSV separator and decimal settings
    void aboutClicked();        // the About box
    void userManualClicked();         // open the user manual
    void copyMemoryTo(int id, int memory);
    void ScreenButtonClick(window::ScreenButton button); // SpeedButton1..3: switch the screen shown

    // The screen switch to mode t (closes the open screen, opens t's).
    void switchScreenTo(int mode);

    // The settings file in use (title bar).
    const window::SettingsDocument& document() const { return document_; }

    // A fatal failure: the worker is stopped and joined, the event loop
    // ends, the configuration is not saved.
    void fatalExit();

    // SIGTERM, SIGHUP, SIGINT: the normal close without a question or a
    // box. When a box, a dialog or an operation is open, it is ended (every
    // event loop left) and closeAfterStop() closes once they have unwound.
    void stopBySignal();
    void closeAfterStop();
    // What the close could not do (the configuration not saved), said once
    // when no box may open any more; standard error unless replaced.
    std::function<void(const QString&)> tellAtEnd;

    // Going online and offline ask the window for these steps.
    void showOnline(bool online) override;
    void switchScreen(bool online) override;
    void showControllers(const link::ActiveControllers& active) override;
    void applyEnablingRules() override;
    // The port's open on a thread of its own while the window's events go
    // on; the windows are disabled meanwhile and a wait of more than a
    // moment shows its text and a Cancel (ProgressCancelDialog). Cancel breaks
    // the open or the scan off and stays offline; closing the window (or
    // SIGTERM) breaks it off and closes afterwards.
    bool runBlocking(const std::function<void(const Notify& notify)>& work, const Notify& step) override;
    bool tellsPortFailureReason() const override;
    // The line status bar's tick: counters shown, a lost line noticed and
    // reopened every second.
    void lineTick();
    // The line status bar's text, wrapped onto as many lines as it needs.
    void showStatusText(const QString& text);
    const window::LineKeeper& lineKeeper() const { return keeper_; }
    // While the line is lost: says so once (nothing was sent or changed)
    // and returns true; a command on the controllers then does nothing.
    bool refuseWhileLost();

Q_SIGNALS:
    // The check boxes changed (the measured-value screen follows them).
    void checksChanged();
    // A batch send finished (the buffering screen re-selects its controller).
    void batchSendFinished();
    // The line was found lost, or it returned.
    void lineLostChanged(bool lost);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // main_window_build.cpp
    void buildControls();
    void buildMenus();
    QWidget* buildApplicationPage();
    QWidget* buildGeneralPage();
    QWidget* buildEnvironmentPage();
    QWidget* buildHeadPage();
    QWidget* buildTopBar();
    QWidget* buildSendReceive();

    // main_window_binding.cpp
    void connectControls();
    void connectMemoryFields();
    void connectCommonFields();
    void connectCommands();
    void collect();
    void afterUserChange();
    void onControllerTab(int index);
    void onHeadPicked(int index);
    void onCheckBox(int id, bool checked);
    void renderSelection();
    void renderChecks();

    // main_window_lifecycle.cpp
    void restorePosition();
    void keepWindowState();
    bool runLoggingCheck();
    void closeScreen();
    void openScreenFor(int mode);
    // A box, a dialog (their event loops) or an operation holds the window.
    bool holdsWork() const;

    // main_window_line.cpp
    void buildLineStatus();
    void showLineLost(bool lost);
    // Going online or offline: the line watched anew, on the controllers
    // the screen opens with.
    void restartLineWatch();
    // The line came back with other controllers: the screen opened anew on
    // them, after the line tick and only when nothing holds the window.
    void reopenScreenOnNewControllers();
    // main_window_desktop.cpp
    void buildLanguageMenu();
    void chooseLanguage(shell::Language language);
    void attachDocument(const QString& path);
    void updateTitle();

    // main_window_commands.cpp
    settings::OperationContext context();
    QString chooseFile(FileDialogKind kind, const QString& folder);
    QString dialogFolder(FileDialogKind kind) const;
    void keepDialogFolder(FileDialogKind kind, const QString& path);
    void runDialog(std::string_view form);
    void fileFailure(files::FileError error);
    // Stores the window, asks for the file, writes it with `write`.
    void saveThrough(FileDialogKind kind, const std::function<files::FileError(const std::string&)>& write);

    template <class T>
    T* control(const char* name) const
    {
        return findChild<T*>(QString::fromLatin1(name));
    }

    window::Session& session_;
    GuiOperator& op_;
    HelpOpener& help_;
    Options options_;
    window::MainWindowState state_;
    FileChooser chooser_;
    window::SettingsDocument document_;
    QPointer<QWidget> screen_;
    QTabBar* controllerTab_ = nullptr;
    QTabWidget* settingTab_ = nullptr;
    QMenu* popup_ = nullptr;
    bool rendering_ = false;
    bool fatal_ = false;
    bool closed_ = false;
    bool widened_ = false;
    bool waiting_ = false; // runBlocking waits for its work
    bool closeWanted_ = false; // a close came during runBlocking
    bool stopping_ = false;    // a stop signal came: the close asks nothing
    bool reopenWanted_ = false; // the line returned with other controllers
    window::LineKeeper keeper_{session_};
    int statusTicks_ = 0;
    // The controllers the open screen runs on: those found going online,
    // then those of each return of the line.
    std::vector<int> idsOnLine_;
    QTimer lineTimer_;
    QLabel* lineStatus_ = nullptr;
    QLabel* lineBanner_ = nullptr;
};

} // namespace tavimo::ui
