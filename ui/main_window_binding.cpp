// MainWindow and its state: every user change goes to window::MainWindowState
// by control name, and render() shows the state again.
#include "ui/main_window.h"

#include "settings/field_table.h"
#include "catalog/message_lists.h"
#include "catalog/screen_keys.h"
#include "ui/gui_operator.h"
#include "ui/number_edit.h"
#include "ui/qt_text.h"
#include "ui/list_index.h"
#include "ui/radio_group.h"
#include "window/checks_publisher.h"
#include "window/enabling_rules.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>

#include <cmath>

namespace tavimo::ui {

namespace {

// Values count as equal when they differ by less than 5e-9, so a number that comes back from a
// formatted edit with rounding noise is not taken as a user change; for example 1.0 and
// 1.000000001 compare equal.
bool sameValue(double a, double b) { return std::fabs(a - b) < 5e-9; }

// Shows a list index; an index without an item (from a hand-edited file)
// selects nothing and shows the number itself.
void showIndex(QWidget* w, double value)
{
    // The index is the value truncated toward zero, but a check box tests the untruncated value,
    // so 0.5 shows as checked while its index would be 0.
    const int i = static_cast<int>(value);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        // Signals are blocked while the list is set, so showing a value does not come back to the
        // handlers as a user choice.
        const QSignalBlocker block(c);
        showComboIndex(c, i);
    } else if (auto* r = qobject_cast<RadioGroup*>(w)) {
        r->showValue(i);
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
        const QSignalBlocker block(b);
        b->setChecked(value != 0);
    }
}

} // namespace

// All three connect by object name through findChild or control, so this has to run after
// buildControls has created and named every widget.
void MainWindow::connectControls()
{
    connectMemoryFields();
    connectCommonFields();
    connectCommands();
}

void MainWindow::connectMemoryFields()
{
    // Each memory field in the settings table is matched to its widget by name, and the widget's
    // type picks the signal. A widget that is not a number edit, list or radio group gets no
    // connection.
    for (const settings::MemoryField& f : settings::memoryFields()) {
        const QString name = qs(f.control);
        const std::string control(f.control);
        QWidget* w = findChild<QWidget*>(name);
        if (auto* e = qobject_cast<UNumberEdit*>(w)) {
            // Number edits report every change, including ones made by render's SetValue. The
            // rendering_ flag drops those, and the comparison drops edits that leave the value the
            // state already holds. Only a real difference is stored and rendered again.
            connect(e, &UNumberEdit::changed, this, [this, e, control] {
                if (rendering_) return;
                if (!sameValue(e->validValue(), *state_.value(control))) {
                    state_.setValue(control, e->validValue());
                    afterUserChange();
                }
            });
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // QComboBox::activated is emitted only for a choice made by the user, not for
            // setCurrentIndex, so render's updates never reach this handler.
            connect(c, &QComboBox::activated, this, [this, control](int i) {
                state_.setValue(control, i);
                afterUserChange();
            });
        } else if (auto* r = qobject_cast<RadioGroup*>(w)) {
            connect(r, &RadioGroup::itemClicked, this, [this, control](int i) {
                state_.setValue(control, i);
                afterUserChange();
            });
        }
    }
}

void MainWindow::connectCommonFields()
{
    // Common fields are bound by widget type in the same way as memory fields. Lists store the
    // chosen index, check boxes store 1 or 0, and line edits store their text as a code.
    for (const settings::CommonField& f : settings::commonFields()) {
        const std::string control(f.control);
        QWidget* w = findChild<QWidget*>(qs(f.control));
        if (control == "MNSComboB" || control == "STSComboB") continue; // below
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            connect(c, &QComboBox::activated, this, [this, control](int i) {
                state_.setValue(control, i);
                afterUserChange();
            });
        } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
            connect(b, &QCheckBox::clicked, this, [this, control](bool on) {
                state_.setValue(control, on ? 1 : 0);
                afterUserChange();
            });
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // textEdited is emitted only for typing, not for the setText in render, so a code
            // shown by render is not stored back here.
            connect(e, &QLineEdit::textEdited, this, [this, e, control] { state_.setCode(control, utf8(e->text())); });
        }
    }
    // collect runs first, so values typed but not yet reported are written into the memory being
    // left before the state switches to memory m.
    connect(control<QComboBox>("MNSComboB"), &QComboBox::activated, this, [this](int m) {
        collect();
        state_.selectMemory(m);
        afterUserChange();
    });
    // Head type changes go to onHeadPicked, which asks for confirmation before the state takes
    // them.
    connect(control<QComboBox>("STSComboB"), &QComboBox::activated, this, &MainWindow::onHeadPicked);
    connect(control<QComboBox>("VersionComboBox"), &QComboBox::activated, this, [this](int i) {
        state_.setValue("VersionComboBox", i);
        afterUserChange();
    });
    // currentChanged is also emitted when the index is set from code. onControllerTab drops those
    // while rendering_ is set, and renderSelection blocks the tab bar's signals as well.
    connect(controllerTab_, &QTabBar::currentChanged, this, &MainWindow::onControllerTab);
    // The boxes are named ContCheck1 to ContCheckN for controller ids 0 to N-1; id 0 is
    // ContCheck1.
    for (int id = 0; id < settings::kControllerCount; ++id) {
        auto* box = findChild<QCheckBox*>(QStringLiteral("ContCheck%1").arg(id + 1));
        connect(box, &QCheckBox::clicked, this, [this, id](bool on) { onCheckBox(id, on); });
    }
    // buildControls gives these two lists a custom context menu policy. A right click opens the
    // copy popup at the click point, mapped to screen coordinates.
    for (const char* name : {"MNSComboB", "VersionComboBox"}) {
        QComboBox* c = control<QComboBox>(name);
        connect(c, &QWidget::customContextMenuRequested, this,
                [this, c](const QPoint& at) { popup_->popup(c->mapToGlobal(at)); });
    }
}

void MainWindow::connectCommands()
{
    const std::pair<const char*, void (MainWindow::*)()> buttons[] = {
        {"OnlineButton", &MainWindow::OnlineButtonClick},
        {"SendButton", &MainWindow::SendButtonClick},
        {"ReciveButton", &MainWindow::ReciveButtonClick},
        {"InitButton", &MainWindow::InitButtonClick},
        {"RebootButton", &MainWindow::RebootButtonClick},
        {"OpenButton", &MainWindow::OpenButtonClick},
        {"SaveButton", &MainWindow::SaveButtonClick},
        {"BitBtn2", &MainWindow::exportTextClicked},
        {"BitBtn1", &MainWindow::initializeEditClicked},
        {"BitBtn3", &MainWindow::calculationSettingClicked},
        {"HIDButton01", &MainWindow::sendHeadCodesClicked},
        {"HIDButton02", &MainWindow::receiveHeadCodesClicked},
        {"CLBButton", &MainWindow::CLBButtonClick},
    };
    // Qt allows a no-argument slot on clicked(bool), so each pair connects directly and the flag
    // is ignored.
    for (const auto& [name, slot] : buttons) connect(control<QAbstractButton>(name), &QAbstractButton::clicked, this, slot);
    // Menu items reuse several button slots, so Open, Save and Export behave the same from the
    // menu as from the toolbar.
    const std::pair<const char*, void (MainWindow::*)()> actions[] = {
        {"N1", &MainWindow::OpenButtonClick},
        {"N2", &MainWindow::SaveButtonClick},
        {"setteino1", &MainWindow::exportTextClicked},
        {"C1", &MainWindow::communicationSettingsClicked},
        {"E1", &MainWindow::calculationSettingClicked},
        {"N3", &MainWindow::csvSettingsClicked},
        {"Help2", &MainWindow::userManualClicked},
        {"About1", &MainWindow::aboutClicked},
    };
    for (const auto& [name, slot] : actions) connect(control<QAction>(name), &QAction::triggered, this, slot);
    connect(control<QAction>("Exit1"), &QAction::triggered, this, &QWidget::close);
    // The button number 1 to 3 is cast straight to window::ScreenButton, so these numbers must
    // stay the same as the ids given to the exclusive group in buildTopBar.
    for (int i = 1; i <= 3; ++i) {
        auto* b = findChild<QAbstractButton*>(QStringLiteral("SpeedButton%1").arg(i));
        connect(b, &QAbstractButton::clicked, this,
                [this, i] { ScreenButtonClick(static_cast<window::ScreenButton>(i)); });
    }
}

void MainWindow::afterUserChange()
{
    // Every user change ends in a full render from the state, which also applies the enabling
    // rules and the title again.
    render();
}

void MainWindow::onControllerTab(int index)
{
    // Drops the change caused by render itself when it sets the current tab.
    if (rendering_) return;
    // Typed values are collected first so that they go to the controller being left, not the newly
    // selected one.
    collect();
    if (state_.selectController(index) == window::SelectResult::NotConnected)
        op_.message(msgText(shell::Msg::ControllerNotConnected));
    render(); // the previous tab again when refused
}

void MainWindow::onHeadPicked(int index)
{
    // Choosing the head type already shown does nothing and asks nothing.
    if (index == state_.shown().common.SENSOR_TYPE) return;
    const bool ok = op_.askOk(msgText(shell::Msg::ConfirmHeadChange));
    // The answer goes to the state together with the index. The render that follows shows the head
    // the state kept, so the list follows the state rather than the click.
    state_.pickHeadType(index, ok);
    render();
}

void MainWindow::onCheckBox(int id, bool checked)
{
    // Check changes skip render: the new set of checks is published into the session's shared data
    // and announced through checksChanged.
    state_.setCheck(id, checked);
    window::publishChecks(session_.shared, state_.checks());
    Q_EMIT checksChanged();
}

void MainWindow::collect()
{
    // Fields whose typed value has not been reported yet, with their rules.
    for (std::string_view name : window::MainWindowState::numericControls()) {
        auto* e = findChild<UNumberEdit*>(qs(name));
        // Only edits whose valid value differs from the state are written, so fields left alone
        // since the last render cause no change.
        if (e && !sameValue(e->validValue(), *state_.value(name))) state_.setValue(name, e->validValue());
    }
    for (const char* name : {"HIDEdit1", "HIDEdit2", "HIDEdit3"})
        if (auto* e = control<QLineEdit>(name)) state_.setCode(name, utf8(e->text()));
}

void MainWindow::storeWindow()
{
    // collect comes before the state stores the window, so the store includes values still being
    // typed.
    collect();
    state_.storeWindow();
}

void MainWindow::showModel()
{
    state_.showModel();
    render();
}

void MainWindow::renderSelection()
{
    // The blocker keeps setTabText and setCurrentIndex from reaching onControllerTab.
    const QSignalBlocker block(controllerTab_);
    for (int id = 0; id < settings::kControllerCount; ++id)
        controllerTab_->setTabText(id, state_.controllerPresent(id) ? msgText(*shell::idLabel(id))
                                                                    : msgText(shell::Msg::NoneCaption));
    controllerTab_->setCurrentIndex(state_.controller());
    // The memory list is shown here; render's common-field loop skips it.
    showIndex(control<QComboBox>("MNSComboB"), state_.memoryNumber());
}

void MainWindow::renderChecks()
{
    for (int id = 0; id < settings::kControllerCount; ++id) {
        auto* box = findChild<QCheckBox*>(QStringLiteral("ContCheck%1").arg(id + 1));
        const bool present = state_.controllerPresent(id);
        // The blocker keeps setChecked from reaching onCheckBox, which would publish the checks
        // again.
        const QSignalBlocker block(box);
        box->setText(present ? msgText(*shell::idLabel(id)) : msgText(shell::Msg::NoneCaption));
        // A missing controller's box is disabled, but it still shows the check held in the state.
        box->setEnabled(present);
        box->setChecked(state_.checks()[static_cast<std::size_t>(id)]);
    }
}

void MainWindow::render()
{
    // rendering_ stays set for the whole widget update, so handlers that guard on it ignore the
    // signals raised by SetValue and setCurrentIndex.
    rendering_ = true;
    for (const settings::MemoryField& f : settings::memoryFields()) {
        QWidget* w = findChild<QWidget*>(qs(f.control));
        const double v = *state_.value(f.control);
        if (auto* e = qobject_cast<UNumberEdit*>(w)) {
            // Limits are read from the state on every render and set before the value is shown.
            const settings::FieldLimits l = *state_.limits(f.control);
            e->SetMinMaxDef(l.min, l.max, l.defaultValue);
            // The field the user is typing in keeps its text while it holds
            // the value; every other field shows the value formatted.
            const bool typing =
                e->hasFocus() && !e->outOfRange() && !e->text().isEmpty() && sameValue(e->GetValue(), v);
            // The formatted value is written only when the field's text differs from it, so a
            // field already showing it is left alone.
            if (!typing && e->text() != qs(window::textForValue(e->spec(), v))) e->SetValue(v);
        } else {
            showIndex(w, v);
        }
    }
    for (const settings::CommonField& f : settings::commonFields()) {
        // Skipped here because renderSelection shows the memory list.
        if (f.control == "MNSComboB") continue;
        QWidget* w = findChild<QWidget*>(qs(f.control));
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            const QString code = qs(*state_.code(f.control));
            // setText moves the cursor to the end, so it is called only when the shown code really
            // differs.
            if (e->text() != code) e->setText(code);
        } else {
            showIndex(w, *state_.value(f.control));
        }
    }
    showIndex(control<QComboBox>("VersionComboBox"), state_.shown().versionIndex);
    renderSelection();
    renderChecks();
    // Cleared before the enabling rules and the title are applied. Those change enabled and
    // visible state, not values.
    rendering_ = false;
    applyEnablingRules();
    updateTitle();
}

void MainWindow::applyEnablingRules()
{
    const window::ShownValues& s = state_.shown();
    window::EnablingInputs in;
    in.online = session_.active.online();
    in.screenMode = screenMode();
    in.appMode = s.memory.APPLI_MODE;
    in.triggerMode = s.memory.TRIG_MODE;
    in.holdMode = s.memory.HOLD_MODE;
    in.displayScale = s.memory.D_SCALE_MODE;
    in.voltageScale = s.memory.V_SCALE_MODE;
    in.headIdMode = s.common.HEAD_ID_MODE;
    // Each rule names a control. A QAction with that name is tried first and gets both enabled and
    // visible. Otherwise the widget gets enabled, and its visibility only as the next step allows.
    for (const window::ControlState& c : window::enablingRules(in)) {
        const QString name = qs(c.control);
        if (auto* a = findChild<QAction*>(name)) {
            a->setEnabled(c.enabled);
            a->setVisible(c.visible);
        } else if (auto* w = findChild<QWidget*>(name)) {
            w->setEnabled(c.enabled);
            // Only hide or show where a rule says so: some controls are
            // never shown (the one-material buttons, the detection list).
            if (w->isHidden() == c.visible) w->setVisible(c.visible);
        }
    }
    // "Value" online, "Close" (the closing of the open screen) offline.
    if (auto* b = control<QAbstractButton>("SpeedButton1")) {
        // A catalog entry that is missing gives null, and the button then keeps its current
        // caption.
        const std::string* text =
            in.online ? shell::Catalog::instance().screenText(shell::form::kMain, "SpeedButton1", shell::property::kCaption)
                      : shell::Catalog::instance().screenText(shell::form::kWaveform, "Button5", shell::property::kCaption);
        if (text) b->setText(qs(*text));
    }
}

} // namespace tavimo::ui
