// MainWindow's commands: file commands, batch send and receive, controller
// operations, head codes, and the dialogs. Each stores the window first
// where it reads the model, runs the core operation, and shows the result.
#include "ui/main_window.h"
#include "ui/screen_registry.h"

#include "files/settings_file.h"
#include "files/settings_text_export.h"
#include "calibration/calculation_setting.h"
#include "settings/batch_receive.h"
#include "settings/batch_send.h"
#include "settings/calibration_launch.h"
#include "settings/controller_reset.h"
#include "settings/head_codes.h"
#include "settings/memory_copy.h"
#include "catalog/screen_keys.h"
#include "ui/about_dialog.h"
#include "ui/busy_guard.h"
#include "ui/comm_settings_dialog.h"
#include "ui/csv_settings_dialog.h"
#include "ui/file_dialog.h"
#include "ui/gui_operator.h"
#include "ui/help_opener.h"
#include "ui/qt_text.h"
#include "ui/screen_registry.h"
#include "ui/screen_texts.h"
#include "window/dialog_rules.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>

namespace tavimo::ui {

namespace {

// The code edits in material order, matching the order of SUS_ID, FE_ID and AL_ID in the fields
// sent and received.
constexpr std::array<const char*, settings::kHeadMaterials> kCodeFields{"HIDEdit1", "HIDEdit2", "HIDEdit3"};

struct DialogSetup {
    const char* holder; // the object holding the catalog's filter and extension
    bool save;
};

// Maps a dialog kind to its holder object and its open or save mode. A value outside the enum
// falls back to the open setup.
DialogSetup dialogSetup(FileDialogKind kind)
{
    switch (kind) {
    case FileDialogKind::OpenSettings: return {"OpenDialog", false};
    case FileDialogKind::SaveSettings: return {"SaveDialog", true};
    case FileDialogKind::ExportText: return {"TxtSaveDialog", true};
    }
    return {"OpenDialog", false};
}

} // namespace

// A fresh operation context is built from the session and the operator for each command.
settings::OperationContext MainWindow::context() { return session_.operationContext(op_); }

// Each dialog kind keeps its own last folder in the environment config; a kind outside the enum
// gives an empty folder.
QString MainWindow::dialogFolder(FileDialogKind kind) const
{
    const files::EnvironmentConfig& e = session_.config.environment;
    switch (kind) {
    case FileDialogKind::OpenSettings: return qs(e.MAIN_OPENFOLDER);
    case FileDialogKind::SaveSettings: return qs(e.MAIN_SAVEFOLDER);
    case FileDialogKind::ExportText: return qs(e.TEXT_SAVEFOLDER);
    }
    return {};
}

void MainWindow::keepDialogFolder(FileDialogKind kind, const QString& path)
{
    // The file's absolute directory is kept, so choosing a file in some folder makes that folder
    // the next start point for the same kind.
    const std::string folder = utf8(QFileInfo(path).absolutePath());
    files::EnvironmentConfig& e = session_.config.environment;
    switch (kind) {
    case FileDialogKind::OpenSettings: e.MAIN_OPENFOLDER = folder; break;
    case FileDialogKind::SaveSettings: e.MAIN_SAVEFOLDER = folder; break;
    case FileDialogKind::ExportText: e.TEXT_SAVEFOLDER = folder; break;
    }
}

QString MainWindow::chooseFile(FileDialogKind kind, const QString& folder)
{
    // A chooser_ set on the window replaces the catalog dialog completely. Without one, the holder
    // object supplies the filter and extension.
    if (chooser_) return chooser_(kind, folder);
    const DialogSetup setup = dialogSetup(kind);
    return chooseCatalogFile(this, findChild<QObject*>(QString::fromLatin1(setup.holder)), folder, setup.save).path;
}

void MainWindow::fileFailure(files::FileError error)
{
    // saveThrough calls this after every write, so what is shown depends only on whether
    // fileErrorMessage returns a message.
    if (const auto m = window::fileErrorMessage(error)) op_.message(msgText(*m));
}

void MainWindow::OpenButtonClick()
{
    if (!op_.askOk(msgText(shell::Msg::ConfirmFileRead))) return;
    // Cancel in the dialog leaves the window as it is: re-showing the model
    // would drop what was typed since the last store.
    const QString path = chooseFile(FileDialogKind::OpenSettings, dialogFolder(FileDialogKind::OpenSettings));
    if (path.isEmpty()) return;
    files::FileError error;
    {
        // The busy guard covers keeping the folder and the load, so the folder is kept even when
        // the load fails.
        BusyGuard busy;
        keepDialogFolder(FileDialogKind::OpenSettings, path);
        error = files::loadSettingsFile(path.toStdString(), session_.model);
    }
    if (error != files::FileError::None) return fileFailure(error); // the model is unchanged
    // The state shows the loaded model, and only after the render is the file attached as the
    // document.
    state_.showLoadedModel();
    render();
    attachDocument(path);
}

void MainWindow::saveThrough(FileDialogKind kind, const std::function<files::FileError(const std::string&)>& write)
{
    // The window is stored before the dialog opens, so the written model includes what the window
    // shows.
    storeWindow();
    const QString path = chooseFile(kind, dialogFolder(kind));
    if (path.isEmpty()) return;
    files::FileError error;
    {
        BusyGuard busy;
        keepDialogFolder(kind, path);
        error = write(path.toStdString());
    }
    // Only a successful settings save attaches the file; a text export leaves the attached
    // document as it was.
    if (kind == FileDialogKind::SaveSettings && error == files::FileError::None) attachDocument(path);
    fileFailure(error);
}

void MainWindow::SaveButtonClick()
{
    saveThrough(FileDialogKind::SaveSettings,
                [this](const std::string& path) { return files::saveSettingsFile(path, session_.model); });
}

void MainWindow::exportTextClicked()
{
    saveThrough(FileDialogKind::ExportText, [this](const std::string& path) {
        // The text export uses the catalog's current language.
        return files::exportSettingsText(path, session_.model, shell::Catalog::instance().language());
    });
}

void MainWindow::initializeEditClicked()
{
    // Asked first: Cancel leaves the fields as typed and the model as it was.
    if (!settings::editInitialize(session_.model, op_, [this] { storeWindow(); })) return;
    state_.showInitialisedModel();
    // After an initialise the application page, index 0, is brought to the front.
    settingTab_->setCurrentIndex(0);
    render();
}

void MainWindow::copyMemoryTo(int id, int memory)
{
    // The source is what the window shows, so it is stored first.
    storeWindow();
    // The source is the current controller and memory; the target comes from the popup action that
    // was chosen.
    settings::copyMemory(session_.model, op_, {state_.controller(), state_.memory()}, {id, memory});
}

void MainWindow::SendButtonClick()
{
    if (refuseWhileLost()) return;
    // Online, the buffering screen selects its controller again after the
    // send, which drops the data it shows: unsaved read data is offered for
    // keeping first, and No sends nothing.
    if (session_.active.online() && screenMode() == window::kScreenBuffering && !screenMayClose(screen_)) return;
    storeWindow();
    {
        // The guard is given a callback that applies the enabling rules again.
        BusyGuard busy({this}, [this] { applyEnablingRules(); });
        settings::OperationContext ctx = context();
        settings::batchSend(ctx, session_.model);
    }
    // If termination was requested during the send, the window is not shown again.
    if (op_.terminationRequested()) return;
    showModel();
    if (session_.active.online() && screenMode() == window::kScreenBuffering) Q_EMIT batchSendFinished();
}

void MainWindow::ReciveButtonClick()
{
    if (refuseWhileLost()) return;
    storeWindow();
    // Each controller's head type is recorded before the receive. Every controller whose type
    // differs afterwards notes one head initialisation.
    std::array<int, settings::kControllerCount> heads{};
    for (int id = 0; id < settings::kControllerCount; ++id)
        heads[static_cast<std::size_t>(id)] = session_.model.controllers[static_cast<std::size_t>(id)].SENSOR_TYPE;
    {
        BusyGuard busy({this}, [this] { applyEnablingRules(); });
        settings::OperationContext ctx = context();
        settings::batchReceive(ctx, session_.model);
    }
    for (int id = 0; id < settings::kControllerCount; ++id)
        if (heads[static_cast<std::size_t>(id)] != session_.model.controllers[static_cast<std::size_t>(id)].SENSOR_TYPE)
            state_.noteHeadInitialised();
    if (op_.terminationRequested()) return;
    state_.showLoadedModel();
    render();
}

void MainWindow::InitButtonClick()
{
    if (refuseWhileLost()) return;
    BusyGuard busy({this}, [this] { applyEnablingRules(); });
    settings::OperationContext ctx = context();
    settings::initializeControllers(ctx);
}

void MainWindow::RebootButtonClick()
{
    if (refuseWhileLost()) return;
    BusyGuard busy({this}, [this] { applyEnablingRules(); });
    settings::OperationContext ctx = context();
    settings::rebootControllers(ctx);
}

void MainWindow::sendHeadCodesClicked()
{
    if (refuseWhileLost()) return;
    collect();
    settings::HeadCodeFields fields;
    fields.mode = state_.shown().common.HEAD_ID_MODE;
    const window::ShownValues& s = state_.shown();
    fields.codes = {s.common.SUS_ID, s.common.FE_ID, s.common.AL_ID};
    {
        // This guard also covers the screen_ widget, not only the window.
        BusyGuard busy({this, screen_.data()}, [this] { applyEnablingRules(); });
        settings::OperationContext ctx = context();
        settings::sendHeadCodes(ctx, state_.controller(), fields);
    }
    // The codes are written back as they stand after sendHeadCodes and shown by the render below.
    for (std::size_t k = 0; k < kCodeFields.size(); ++k) state_.setCode(kCodeFields[k], fields.codes[k]);
    render();
}

void MainWindow::receiveHeadCodesClicked()
{
    if (refuseWhileLost()) return;
    collect();
    settings::HeadCodeFields fields;
    fields.mode = state_.shown().common.HEAD_ID_MODE;
    {
        BusyGuard busy({this, screen_.data()}, [this] { applyEnablingRules(); });
        settings::OperationContext ctx = context();
        // Only a return of 0 copies the mode and codes into the state; the render afterwards runs
        // either way.
        if (settings::receiveHeadCodes(ctx, state_.controller(), fields) == 0) {
            state_.setValue("HIDComboB1", fields.mode);
            for (std::size_t k = 0; k < kCodeFields.size(); ++k) state_.setCode(kCodeFields[k], fields.codes[k]);
        }
    }
    render();
}

void MainWindow::CLBButtonClick()
{
    if (refuseWhileLost()) return;
    bool allowed = false;
    {
        BusyGuard busy({this}, [this] { applyEnablingRules(); });
        settings::OperationContext ctx = context();
        // The precondition is checked while busy, and the dialog opens only after the guard has
        // ended.
        allowed = settings::checkCalibrationPrecondition(ctx, state_.controller()).allowed;
    }
    if (allowed) runDialog("TForm5");
}

void MainWindow::calculationSettingClicked()
{
    if (refuseWhileLost()) return;
    bool passed = false;
    {
        BusyGuard busy({this}, [this] { applyEnablingRules(); });
        settings::OperationContext ctx = context();
        passed = calibration::checkCalculationEntry(ctx).allowed;
    }
    if (passed) runDialog("TForm7");
}

void MainWindow::runDialog(std::string_view form)
{
    // A form without a runner just renders again.
    if (const DialogRunner run = dialogRunner(form)) {
        try {
            run(*this);
        } catch (...) {
            op_.message(msgText(shell::Msg::ProgramError));
            return fatalExit();
        }
    }
    render();
}

void MainWindow::communicationSettingsClicked()
{
    // Port settings can be changed only offline.
    if (session_.active.online()) return op_.message(msgText(shell::Msg::DoItOffline));
    CommSettingsDialog dialog(session_.ports, session_.portLabels, session_.config.port, this);
    if (dialog.exec() != QDialog::Accepted) return;
    session_.config.port = dialog.chosen();
    // The port is switched only when the dialog names one.
    if (const std::string port = dialog.chosenPort(); !port.empty()) session_.choosePort(port);
}

void MainWindow::csvSettingsClicked()
{
    files::EnvironmentConfig& e = session_.config.environment;
    // The dialog starts from the current separators, and they are written back only on Accept.
    CsvSettingsDialog dialog({e.CSV_SEPARATOR, e.DECIMAL_SEPARATOR}, this);
    if (dialog.exec() != QDialog::Accepted) return;
    e.CSV_SEPARATOR = dialog.chosen().separator;
    e.DECIMAL_SEPARATOR = dialog.chosen().decimal;
}

void MainWindow::aboutClicked()
{
    AboutDialog dialog(qs(session_.options().configPath.string()), this);
    dialog.exec();
}

void MainWindow::userManualClicked()
{
    // Text from the help opener, such as a failure to show the manual, reaches the user as an
    // operator message.
    help_.showContents([this](const QString& text) { op_.message(text); });
}

} // namespace tavimo::ui
