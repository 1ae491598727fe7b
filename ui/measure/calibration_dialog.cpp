/*
 * Lays out a two-item target radio group and six step buttons, each forwarding its click to press,
 * which hands the step to the calibration procedure and then re-renders all enabling from the
 * procedure's state. While a step runs, busy_ disables every button and blocks both the close box
 * and Escape. The window position is restored from the configuration at construction and written
 * back by the destructor from the position recorded when the dialog was last hidden.
 */
#include "ui/measure/calibration_dialog.h"

#include "calibration/calibration_position.h"
#include "ui/gui_operator.h"
#include "catalog/screen_keys.h"
#include "ui/main_window.h"
#include "ui/radio_group.h"
#include "ui/screen_texts.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tavimo::ui {

using calibration::CalibrationButton;

namespace {

// On-screen order of Button1 to Button6, and the order render walks; buttons_ itself is indexed by
// the enum value, not by this position.
constexpr CalibrationButton kOrder[] = {CalibrationButton::Start, CalibrationButton::Zero, CalibrationButton::Half,
                                        CalibrationButton::Full,  CalibrationButton::End,  CalibrationButton::Cancel};

const std::filesystem::path& configPath(MainWindow& main) { return main.session().options().configPath; }

} // namespace

CalibrationDialog::CalibrationDialog(MainWindow& main)
    : QDialog(&main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      main_(main), ctx_(main.session().operationContext(main.op())),
      procedure_(ctx_, main.state().controller()), target_(new RadioGroup("RadioGroup1", 2, this))
{
    setObjectName("TForm5");
    setModal(true);
    prepareWindow(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(target_);
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Button%1").arg(i + 1));
        b->setAutoDefault(false);
        // One and a half times the default height; a size hint of 24 gives 36.
        b->setMinimumHeight(b->sizeHint().height() * 3 / 2);
        const CalibrationButton which = kOrder[i];
        connect(b, &QPushButton::clicked, this, [this, which] { press(which); });
        // The spacing sets Cancel apart from the step buttons above it.
        if (which == CalibrationButton::Cancel) layout->addSpacing(8);
        layout->addWidget(b);
        buttons_[static_cast<std::size_t>(which)] = b;
    }
    applyScreenTexts(this, shell::form::kCalibration);
    target_->setItemIndex(static_cast<int>(procedure_.target()));
    connect(target_, &RadioGroup::itemClicked, this,
            [this](int i) { procedure_.setTarget(static_cast<calibration::CalibrationTarget>(i)); });
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A stored position of (0, 0) keeps the default placement; any other is used only if it lies
    // inside some screen's available area.
    const auto at = calibration::loadCalibrationPosition(configPath(main_));
    const QPoint kept(at.FORM_LEFT, at.FORM_TOP);
    for (const QScreen* s : QGuiApplication::screens())
        if ((at.FORM_LEFT != 0 || at.FORM_TOP != 0) && s->availableGeometry().contains(kept)) move(kept);
    // Seeds closedAt_ so the destructor always has a position to save.
    closedAt_ = pos();
    render();
}

CalibrationDialog::~CalibrationDialog()
{
    // A position that cannot be saved is not worth a message.
    calibration::saveCalibrationPosition(configPath(main_), {closedAt_.y(), closedAt_.x()});
}

void CalibrationDialog::render()
{
    target_->setEnabled(procedure_.targetEnabled());
    target_->setItemIndex(static_cast<int>(procedure_.target()));
    for (CalibrationButton b : kOrder) button(b)->setEnabled(!busy_ && procedure_.enabled(b));
}

void CalibrationDialog::press(CalibrationButton b)
{
    // Presses during a running step, or after the procedure has closed, are dropped.
    if (busy_ || procedure_.closed()) return;
    // Start takes the target from the radio group as it stands at the press.
    if (b == CalibrationButton::Start) procedure_.setTarget(static_cast<calibration::CalibrationTarget>(target_->itemIndex()));
    // busy_ is rendered before the blocking press so every button is disabled for its duration.
    busy_ = true;
    render();
    const bool open = procedure_.press(b);
    busy_ = false;
    render();
    // A false return means the procedure has ended, so the dialog closes.
    if (!open) reject();
}

void CalibrationDialog::closeEvent(QCloseEvent* event)
{
    // The close box ends the calibration without a command; not while a
    // step is on the line.
    if (busy_) return event->ignore();
    QDialog::closeEvent(event);
}

void CalibrationDialog::hideEvent(QHideEvent* event)
{
    // Taken while the window is still placed: a hidden window's frame
    // position is not reliable.
    closedAt_ = pos();
    QDialog::hideEvent(event);
}

void CalibrationDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape would reject the dialog, so it is swallowed while a step runs.
    if (busy_ && event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

void runCalibrationDialog(MainWindow& main)
{
    // On the stack, so the destructor saves the position as soon as exec returns.
    CalibrationDialog dialog(main);
    dialog.exec();
}

} // namespace tavimo::ui
