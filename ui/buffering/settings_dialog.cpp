/*
 * Builds a modal dialog that edits three buffering values, each as a slider paired with a numeric
 * field, plus a disabled trigger-type radio group and a total-time label, all driven by the
 * BufferingSettingsForm it owns. Input flows one way: a slider move or field change calls the
 * matching form method through member pointers, then render() reads every range, position, value
 * and the total text back out of the form. render() raises rendering_ while it writes the widgets,
 * so the signals those writes emit are ignored instead of being fed back into the form. The Set
 * button asks the form to store into the shared record and closes with accept or reject by its
 * result.
 */
#include "ui/buffering/settings_dialog.h"

#include "buffering/buffering_rules.h"
#include "catalog/screen_keys.h"
#include "ui/number_edit.h"
#include "ui/qt_text.h"
#include "ui/radio_group.h"
#include "ui/screen_texts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace tavimo::ui {

namespace {

// The form's own defaults, used by the fields for an out-of-range entry.
constexpr int kDefaultPoints = 10000;
constexpr int kDefaultRate = 4;
constexpr int kDefaultTrigger = 1;

// Wraps a slider and its field in a named group box; the slider takes the stretch so the field
// keeps its fixed width.
QGroupBox* group(const char* name, QWidget* parent, QWidget* slider, QWidget* field)
{
    auto* box = new QGroupBox(parent);
    box->setObjectName(name);
    auto* row = new QHBoxLayout(box);
    row->addWidget(slider, 1);
    row->addWidget(field);
    return box;
}

// Copies one SliderField into its slider and field, touching each widget only where its state
// differs from the form, so a render writes only what changed. When the form's min or max moves,
// the field's bounds are reset with the caller's default.
void showRange(QSlider* slider, UNumberEdit* field, const buffering::SliderField& f, int defaultValue)
{
    if (slider->minimum() != f.min || slider->maximum() != f.max) slider->setRange(f.min, f.max);
    if (slider->value() != f.slider) slider->setValue(f.slider);
    if (field->spec().min != f.min || field->spec().max != f.max) field->SetMinMaxDef(f.min, f.max, defaultValue);
    // A field the user is typing in keeps its text while it says the same.
    if (field->outOfRange() || static_cast<int>(field->GetValue()) != f.field) field->SetValue(f.field);
}

} // namespace

BufferingSettingsDialog::BufferingSettingsDialog(buffering::BufferingSettingsForm form,
                                                 buffering::BufferingRecord& record, shell::Operator& op,
                                                 QWidget* parent)
    : QDialog(parent), form_(std::move(form)), record_(record), op_(op)
{
    setObjectName("TForm6");
    prepareWindow(this);

    // Two items; setItemIndex in render() is the only thing that changes the selection.
    trigger_ = new RadioGroup("RadioGroup1", 2, this);
    trigger_->setEnabled(false); // shown, never chosen here

    pointsSlider_ = makeSlider("TrackBar3");
    rateSlider_ = makeSlider("TrackBar1");
    triggerSlider_ = makeSlider("TrackBar2");
    pointsField_ = makeField("UNumberEdit3", buffering::kMaxBufferPoints, kDefaultPoints);
    rateField_ = makeField("UNumberEdit1", buffering::kMaxRate, kDefaultRate);
    // The trigger field starts with the points default as its upper bound; the first render()
    // replaces each field's bounds with the form's own range.
    triggerField_ = makeField("UNumberEdit2", kDefaultPoints, kDefaultTrigger);

    auto* info = new QGroupBox(this);
    info->setObjectName("GroupBox4");
    auto* infoRow = new QHBoxLayout(info);
    auto* label1 = new QLabel(info);
    label1->setObjectName("Label1");
    total_ = new QLabel(info);
    total_->setObjectName("Label2");
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total_->setMinimumWidth(90);
    total_->setFrameShape(QFrame::StyledPanel);
    auto* label3 = new QLabel(info);
    label3->setObjectName("Label3");
    infoRow->addWidget(label1);
    infoRow->addStretch();
    infoRow->addWidget(total_);
    infoRow->addWidget(label3);

    auto* set = new QPushButton(this);
    set->setObjectName("BitBtn1");
    set->setDefault(true);
    auto* cancel = new QPushButton(this);
    cancel->setObjectName("BitBtn2");
    connect(set, &QPushButton::clicked, this, &BufferingSettingsDialog::setClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(set);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(trigger_);
    layout->addWidget(group("GroupBox1", this, pointsSlider_, pointsField_));
    layout->addWidget(group("GroupBox2", this, rateSlider_, rateField_));
    layout->addWidget(group("GroupBox3", this, triggerSlider_, triggerField_));
    layout->addWidget(info);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    applyScreenTexts(this, shell::form::kBufferingSettings);
    // The widgets are filled before the pairs below are connected, so this first fill reaches the
    // form through no signal.
    render();

    using Form = buffering::BufferingSettingsForm;
    connectPair(pointsSlider_, pointsField_, &Form::pointsSliderMoved, &Form::pointsFieldChanged);
    connectPair(rateSlider_, rateField_, &Form::rateSliderMoved, &Form::rateFieldChanged);
    connectPair(triggerSlider_, triggerField_, &Form::triggerSliderMoved, &Form::triggerFieldChanged);
}

// The form is opened from the record first; when open gives nothing, no dialog is built and run
// returns false. It returns true only when exec ends Accepted, which setClicked gives only after
// form_.set succeeded.
bool BufferingSettingsDialog::run(buffering::BufferingRecord& record, shell::Operator& op, QWidget* parent)
{
    auto form = buffering::BufferingSettingsForm::open(record, op);
    if (!form) return false;
    BufferingSettingsDialog dialog(std::move(*form), record, op, parent);
    return dialog.exec() == QDialog::Accepted;
}

QSlider* BufferingSettingsDialog::makeSlider(const char* name)
{
    auto* s = new QSlider(Qt::Horizontal, this);
    s->setObjectName(name);
    s->setMinimumWidth(220);
    return s;
}

// Fields take integers only and start at 1..max with the given default until render() applies the
// form's range.
UNumberEdit* BufferingSettingsDialog::makeField(const char* name, int max, int defaultValue)
{
    auto* f = new UNumberEdit(this, name);
    f->setInteger(true);
    f->setFigure("0");
    f->SetMinMaxDef(1, max, defaultValue);
    f->setFixedWidth(80);
    return f;
}

// Wires one slider and field to a pair of form methods passed as member pointers, so the three
// pairs share one piece of wiring.
void BufferingSettingsDialog::connectPair(QSlider* slider, UNumberEdit* field,
                                          void (buffering::BufferingSettingsForm::*moved)(int),
                                          bool (buffering::BufferingSettingsForm::*changed)(double))
{
    connect(slider, &QSlider::valueChanged, this, [this, moved](int position) {
        // Ignored while render() writes the widgets; otherwise each setValue there would call back
        // into the form.
        if (rendering_) return;
        (form_.*moved)(position);
        // A slider move is always passed on and always redrawn, which brings the paired field to
        // the new value.
        render();
    });
    connect(field, &UNumberEdit::changed, this, [this, field, changed] {
        if (rendering_) return;
        // Redraws only when the form accepts the value; on false, render() is not called and the
        // widgets stay as the user left them.
        if ((form_.*changed)(field->GetValue())) render();
    });
}

// Sets every widget from the form in one pass under rendering_; the flag must be cleared at the
// end or all later user input would be dropped.
void BufferingSettingsDialog::render()
{
    rendering_ = true;
    trigger_->setItemIndex(form_.triggerType());
    showRange(pointsSlider_, pointsField_, form_.points(), kDefaultPoints);
    showRange(rateSlider_, rateField_, form_.rate(), kDefaultRate);
    showRange(triggerSlider_, triggerField_, form_.trigger(), kDefaultTrigger);
    total_->setText(qs(form_.totalTimeText()));
    rendering_ = false;
}

void BufferingSettingsDialog::setClicked()
{
    // A failed store still closes the dialog, through reject, so run reports false.
    if (form_.set(record_, op_))
        accept();
    else
        reject();
}

} // namespace tavimo::ui
