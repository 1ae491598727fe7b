/*
 * Builds the study form, then drives a gauge::GaugeTaking from the screen's live steps. start
 * reads and checks a plan, creates taking_ and stamps since_; takeStep feeds it only fresh
 * readings of the chosen controller read after since_; proceed resumes after each reference part
 * is placed; finish moves the result into type1_ or linearity_ and fills the table. endStudy
 * covers cancel, a lost line, a unit change and changed controllers. studying() is simply taking_
 * being set, and enableControls recomputes every control's enabling from it, stale_ and whether a
 * result exists.
 */
#include "ui/measure/gauge_study_dialog.h"

#include "calibration/calibration_points.h"
#include "gauge/gauge_figures.h"
#include "report/gauge_report.h"
#include "text/four_decimals.h"
#include "text/quantity_text.h"
#include "ui/qt_text.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <chrono>

namespace tavimo::ui {

namespace {

using shell::Msg;

// Trims the text and returns whatever text::parseDecimal makes of it; callers treat an empty
// result as unreadable.
std::optional<double> number(const QString& text)
{
    return text::parseDecimal(utf8(text.trimmed()));
}

QString limitText(double v)
{
    return qs(text::quantityText(v, text::Quantity::Limit));
}

// Wall-clock Unix milliseconds, the same scale as a live reading's readUnixMs, which takeStep
// compares against since_.
std::int64_t unixMsNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// An empty capable means the readings had no spread to judge; otherwise its value picks capable or
// not capable.
QString verdictText(const gauge::Type1Result& r)
{
    if (!r.capable) return msgText(Msg::GaugeNoSpread);
    return msgText(*r.capable ? Msg::GaugeCapable : Msg::GaugeNotCapable);
}

} // namespace

GaugeStudyDialog::GaugeStudyDialog(std::vector<int> ids, const settings::SettingsModel& model, QWidget* parent)
    : QDialog(parent), ids_(std::move(ids)), model_(model)
{
    setObjectName("GaugeStudyDialog");
    setWindowTitle(msgText(Msg::GaugeDialogTitle));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    controller_ = new QComboBox(this);
    controller_->setObjectName("GaugeController");
    // Each item carries its controller id as data, which chosenId reads back.
    for (int id : ids_) controller_->addItem(QStringLiteral("ID%1").arg(id), id);
    form->addRow(msgText(Msg::SpcController), controller_);
    kind_ = new QComboBox(this);
    kind_->setObjectName("GaugeKind");
    kind_->addItem(msgText(Msg::GaugeKindType1), static_cast<int>(gauge::GaugeKind::Type1));
    kind_->addItem(msgText(Msg::GaugeKindLinearity), static_cast<int>(gauge::GaugeKind::Linearity));
    form->addRow(msgText(Msg::GaugeKind), kind_);
    perReference_ = new QSpinBox(this);
    perReference_->setObjectName("GaugePerReference");
    perReference_->setRange(static_cast<int>(gauge::kLeastPerReference), static_cast<int>(gauge::kMostPerReference));
    // QSpinBox clamps this to the range set just above.
    perReference_->setValue(25);
    form->addRow(msgText(Msg::GaugePerReference), perReference_);

    // The settings of each study, shown for the study chosen.
    const auto box = [this, layout](QWidget*& into) {
        into = new QWidget(this);
        auto* rows = new QFormLayout(into);
        rows->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(into);
        return rows;
    };
    const auto field = [](QWidget* in, const char* name, int length) {
        auto* edit = new QLineEdit(in);
        edit->setObjectName(name);
        edit->setMaxLength(length);
        return edit;
    };
    QFormLayout* type1 = box(type1Box_);
    reference_ = field(type1Box_, "GaugeReference", 32);
    type1->addRow(msgText(Msg::GaugeReference), reference_);
    tolerance_ = field(type1Box_, "GaugeTolerance", 32);
    type1->addRow(msgText(Msg::GaugeTolerance), tolerance_);
    QFormLayout* linearity = box(linearityBox_);
    auto* refs = new QHBoxLayout;
    // A long limit, since this field holds a whole list of references.
    references_ = field(linearityBox_, "GaugeReferences", 1000);
    references_->setMinimumWidth(fontMetrics().averageCharWidth() * 24);
    calibration_ = new QPushButton(msgText(Msg::GaugeCalibrationPoints), linearityBox_);
    calibration_->setObjectName("GaugeCalibrationButton");
    refs->addWidget(references_, 1);
    refs->addWidget(calibration_);
    linearity->addRow(msgText(Msg::GaugeReferenceList), refs);
    pv_ = field(linearityBox_, "GaugePv", 32);
    linearity->addRow(msgText(Msg::GaugeOptionalPv), pv_);

    auto* actions = new QHBoxLayout;
    startButton_ = new QPushButton(msgText(Msg::GaugeStart), this);
    startButton_->setObjectName("GaugeStartButton");
    continueButton_ = new QPushButton(msgText(Msg::GaugeContinue), this);
    continueButton_->setObjectName("GaugeContinueButton");
    cancelButton_ = new QPushButton(msgText(Msg::GaugeCancel), this);
    cancelButton_->setObjectName("GaugeCancelButton");
    actions->addWidget(startButton_);
    actions->addWidget(continueButton_);
    actions->addWidget(cancelButton_);
    actions->addStretch(1);
    layout->addLayout(actions);
    status_ = new QLabel(msgText(Msg::GaugeReady), this);
    status_->setObjectName("GaugeStatus");
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    layout->addWidget(status_);
    progress_ = new QProgressBar(this);
    progress_->setObjectName("GaugeProgress");
    // Range 0 to 1 at value 0 is the idle, empty bar; endStudy restores exactly this state.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    layout->addWidget(progress_);
    table_ = new QTableWidget(0, 4, this);
    table_->setObjectName("GaugeResults");
    table_->setHorizontalHeaderLabels({msgText(Msg::GaugeQuantity), msgText(Msg::ReportValue), "t", "p"});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Every row of a type 1 result and its four columns in sight.
    table_->setMinimumHeight(table_->verticalHeader()->defaultSectionSize() * 11);
    table_->setMinimumWidth(fontMetrics().averageCharWidth() * 72);
    layout->addWidget(table_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName("GaugeButtons");
    saveButton_ = buttons->addButton(msgText(Msg::SpcSaveReport), QDialogButtonBox::ActionRole);
    saveButton_->setObjectName("GaugeSaveReportButton");
    layout->addWidget(buttons);

    connect(kind_, &QComboBox::currentIndexChanged, this, [this] { showKind(); });
    // A controller change offers its positions without overwriting the user's own list; the button
    // below forces the offer.
    connect(controller_, &QComboBox::currentIndexChanged, this, [this] { offerCalibrationPoints(false); });
    connect(calibration_, &QPushButton::clicked, this, [this] { offerCalibrationPoints(true); });
    connect(startButton_, &QPushButton::clicked, this, &GaugeStudyDialog::start);
    connect(continueButton_, &QPushButton::clicked, this, &GaugeStudyDialog::proceed);
    connect(cancelButton_, &QPushButton::clicked, this, &GaugeStudyDialog::cancel);
    connect(saveButton_, &QPushButton::clicked, this, &GaugeStudyDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // With no controllers chosenId is -1, which keeps Start disabled.
    if (ids_.empty()) status_->setText(msgText(Msg::GaugeNoController));
    offerCalibrationPoints(false);
    showKind();
}

GaugeStudyDialog::~GaugeStudyDialog() = default;

int GaugeStudyDialog::chosenId() const
{
    // -1 when the combo box is empty.
    return controller_->currentIndex() < 0 ? -1 : controller_->currentData().toInt();
}

QString GaugeStudyDialog::unitText() const
{
    return volt_ ? QStringLiteral("V") : QStringLiteral("mm");
}

void GaugeStudyDialog::showKind()
{
    const bool type1 = kind_->currentData().toInt() == static_cast<int>(gauge::GaugeKind::Type1);
    type1Box_->setVisible(type1);
    linearityBox_->setVisible(!type1);
    enableControls();
}

void GaugeStudyDialog::offerCalibrationPoints(bool always)
{
    // The positions of the chosen controller's head, unless the user has
    // entered references of their own.
    const auto points = calibration::calibrationPoints(model_, chosenId());
    calibration_->setEnabled(points.has_value() && !studying());
    if (!points) return;
    QStringList texts;
    for (double p : *points) texts << limitText(p);
    const QString offer = texts.join(' ');
    // The field is overwritten only when forced, when it is blank, or when it still holds the
    // previous offer unchanged; if "0 5 10" was offered and the user typed "1 2", a controller
    // change leaves "1 2".
    if (always || references_->text().trimmed().isEmpty() || references_->text() == offered_) {
        references_->setText(offer);
        offered_ = offer;
    }
}

std::optional<gauge::GaugePlan> GaugeStudyDialog::readPlan()
{
    gauge::GaugePlan plan;
    plan.kind = static_cast<gauge::GaugeKind>(kind_->currentData().toInt());
    plan.id = chosenId();
    plan.perReference = static_cast<std::size_t>(perReference_->value());
    // Stays true only if every linearity part parses; unreadable parts are dropped but still fail
    // the plan.
    bool readable = true;
    if (plan.kind == gauge::GaugeKind::Type1) {
        const auto ref = number(reference_->text());
        if (!ref) {
            status_->setText(msgText(Msg::GaugeBadReference));
            return std::nullopt;
        }
        plan.references = {*ref};
        // A blank or unreadable tolerance becomes 0, left for planFault to judge.
        plan.tol = number(tolerance_->text()).value_or(0);
    } else {
        // Runs of whitespace or semicolons separate references, so "1; 2  3" yields three parts.
        static const QRegularExpression separators(QStringLiteral("[\\s;]+"));
        for (const QString& part : references_->text().split(separators, Qt::SkipEmptyParts)) {
            const auto ref = number(part);
            readable = readable && ref.has_value();
            if (ref) plan.references.push_back(*ref);
        }
        // pv is set only when the field is non-blank; unreadable text becomes 0 for planFault to
        // reject.
        if (!pv_->text().trimmed().isEmpty()) plan.pv = number(pv_->text()).value_or(0);
    }
    gauge::PlanFault fault = gauge::planFault(plan);
    // An unreadable part overrides whatever fault planFault reported, so the status names the
    // reference list.
    if (!readable) fault = gauge::PlanFault::References;
    switch (fault) {
    case gauge::PlanFault::None: return plan;
    case gauge::PlanFault::Readings:
        status_->setText(msgText(Msg::GaugeBadReadings).arg(gauge::kLeastPerReference).arg(gauge::kMostPerReference));
        break;
    case gauge::PlanFault::Tolerance: status_->setText(msgText(Msg::GaugeBadTolerance)); break;
    case gauge::PlanFault::ProcessVariation: status_->setText(msgText(Msg::GaugeBadPv)); break;
    case gauge::PlanFault::References:
        status_->setText(plan.kind == gauge::GaugeKind::Type1
                             ? msgText(Msg::GaugeBadReference)
                             : msgText(Msg::GaugeBadReferences).arg(gauge::kMostReferences));
        break;
    }
    return std::nullopt;
}

void GaugeStudyDialog::start()
{
    // Refused while a study runs, once the controller list is stale, or with no controller chosen.
    if (studying() || stale_ || chosenId() < 0) return;
    const auto plan = readPlan();
    if (!plan) return;
    // Earlier results are cleared only after the plan is valid, so a rejected plan leaves the
    // previous result on screen.
    type1_.reset();
    linearity_.reset();
    table_->setRowCount(0);
    taking_ = std::make_unique<gauge::GaugeTaking>(*plan);
    since_ = unixMsNow();
    showProgress();
}

void GaugeStudyDialog::proceed()
{
    // Meaningful only while the taking is waiting for a reference part.
    if (!taking_ || !taking_->waiting()) return;
    taking_->proceed();
    // Only readings taken after the part was put in place count.
    since_ = unixMsNow();
    showProgress();
}

void GaugeStudyDialog::cancel()
{
    if (studying()) endStudy(msgText(Msg::GaugeCancelled));
}

void GaugeStudyDialog::reject()
{
    taking_.reset(); // nothing of it was written anywhere
    QDialog::reject();
}

void GaugeStudyDialog::endStudy(const QString& why)
{
    taking_.reset();
    // Returns the progress bar to its idle state and re-enables the inputs.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    status_->setText(why);
    enableControls();
}

void GaugeStudyDialog::takeStep(const live::LivePump::Step& step, const live::LivePump& pump)
{
    if (step.otherControllers) {
        // The controller list shown is no longer the line's.
        stale_ = true;
        // stale_ is never cleared, so Start stays off for the rest of the dialog; a finished
        // result is kept on screen unless a study was running or there is none.
        if (studying() || !hasResult()) endStudy(msgText(Msg::GaugeControllersChanged));
        else enableControls();
        return;
    }
    const int id = chosenId();
    // Ids outside 0 to 7 are ignored before pump.last().at(id) is used.
    if (id < 0 || id > 7) return;
    // The unit is followed even when idle, so the first prompt after Start names the right unit.
    if (step.ticked && pump.last().at(id).hasValue()) volt_ = pump.last().at(id).volt;
    if (!studying()) return;
    if (pump.lost()) return endStudy(msgText(Msg::GaugeLineLost));
    if (!step.ticked) return;
    // Only a reading read since the previous tick, and since the study (or
    // this reference) began: a held reading, no answer or a lost line is no
    // reading.
    const sinks::LiveReading& r = pump.last().at(id);
    if (!r.fresh() || r.readUnixMs < since_) return;
    const auto took = taking_->add(r.value, r.volt, pump.last().time);
    if (took == gauge::GaugeTaking::Took::OtherUnit) return endStudy(msgText(Msg::GaugeUnitChanged).arg(id));
    // OtherUnit ends the study above; Ignored readings change nothing, so the progress is not
    // redrawn.
    if (took == gauge::GaugeTaking::Took::Ignored) return;
    if (taking_->done()) return finish();
    // When a reference completes and the taking waits for the next part, since_ moves forward;
    // proceed moves it again once the part is in place.
    if (taking_->waiting()) since_ = unixMsNow();
    showProgress();
}

void GaugeStudyDialog::showProgress()
{
    const gauge::GaugePlan& plan = taking_->plan();
    // The bar counts the readings of the current reference out of perReference, shown as "%v /
    // %m", such as "7 / 25".
    const auto n = static_cast<int>(plan.perReference);
    progress_->setRange(0, n);
    progress_->setValue(static_cast<int>(taking_->taken()));
    progress_->setFormat(QStringLiteral("%v / %m"));
    progress_->setTextVisible(true);
    const std::size_t i = taking_->reference();
    // References are indexed from 0 here; the status shows them 1-based.
    const QString ref = limitText(plan.references[i]);
    if (taking_->waiting())
        status_->setText(msgText(Msg::GaugePutPart).arg(ref, unitText()).arg(plan.id));
    else if (plan.kind == gauge::GaugeKind::Type1)
        status_->setText(msgText(Msg::GaugeTakingType1).arg(plan.id).arg(taking_->taken()).arg(n));
    else
        status_->setText(msgText(Msg::GaugeTakingReference)
                             .arg(i + 1)
                             .arg(plan.references.size())
                             .arg(ref, unitText())
                             .arg(taking_->taken())
                             .arg(n));
    enableControls();
}

void GaugeStudyDialog::finish()
{
    // The plan is copied because taking_ is reset just below.
    const gauge::GaugePlan plan = taking_->plan();
    if (plan.kind == gauge::GaugeKind::Type1) type1_ = taking_->type1();
    else linearity_ = taking_->linearity();
    taking_.reset();
    progress_->setRange(0, static_cast<int>(plan.perReference));
    progress_->setValue(static_cast<int>(plan.perReference));
    // Only one of type1_ and linearity_ is set here, since start resets both.
    if (type1_) showType1();
    else showLinearity();
    status_->setText(msgText(Msg::GaugeDone)
                         .arg(static_cast<qulonglong>(plan.perReference * plan.references.size()))
                         .arg(plan.id));
    enableControls();
}

void GaugeStudyDialog::enableControls()
{
    const bool idle = !studying();
    for (QWidget* w : std::initializer_list<QWidget*>{controller_, kind_, perReference_, reference_, tolerance_,
                                                      references_, pv_})
        w->setEnabled(idle && !stale_);
    calibration_->setEnabled(idle && !stale_ && calibration::calibrationPoints(model_, chosenId()).has_value());
    startButton_->setEnabled(idle && !stale_ && chosenId() >= 0);
    // taking_ is dereferenced only when not idle, thanks to the short-circuit.
    continueButton_->setEnabled(!idle && taking_->waiting());
    cancelButton_->setEnabled(!idle);
    saveButton_->setEnabled(idle && hasResult());
}

void GaugeStudyDialog::addRow(const QString& key, const QString& label, const QStringList& cells)
{
    // Appends a row whose key sits in column 0's UserRole for resultCell; at most three cells fill
    // columns 1 to 3.
    const int row = table_->rowCount();
    table_->insertRow(row);
    auto* name = new QTableWidgetItem(label);
    name->setData(Qt::UserRole, key);
    table_->setItem(row, 0, name);
    for (int c = 0; c < cells.size() && c < 3; ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(row, c + 1, item);
    }
}

void GaugeStudyDialog::showType1()
{
    const gauge::Type1Study& s = *type1_;
    const gauge::Type1Figures f = gauge::type1Figures(s);
    const QString unit = s.volt ? QStringLiteral(" (V)") : QStringLiteral(" (mm)");
    table_->setRowCount(0);
    addRow("ref", msgText(Msg::GaugeReference) + unit, {qs(f.ref)});
    addRow("tol", msgText(Msg::GaugeTolerance) + unit, {qs(f.tol)});
    addRow("n", msgText(Msg::GaugeReadings), {qs(f.n)});
    addRow("mean", msgText(Msg::ReportMean) + unit, {qs(f.mean)});
    addRow("sigma", msgText(Msg::GaugeSigma) + unit, {qs(f.sigma)});
    addRow("bias", msgText(Msg::GaugeBias) + unit, {qs(f.bias), qs(f.test.t), qs(f.test.p)});
    addRow("cg", QStringLiteral("Cg"), {qs(f.cg)});
    addRow("cgk", QStringLiteral("Cgk"), {qs(f.cgk)});
    addRow("verdict", msgText(Msg::GaugeVerdict), {verdictText(s.result)});
    // The verdict text spans the value, t and p columns, left-aligned.
    table_->setSpan(table_->rowCount() - 1, 1, 1, 3);
    table_->item(table_->rowCount() - 1, 1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void GaugeStudyDialog::showLinearity()
{
    const gauge::LinearityStudy& s = *linearity_;
    const gauge::LinearityFigures f = gauge::linearityFigures(s);
    const QString unit = s.volt ? QStringLiteral(" (V)") : QStringLiteral(" (mm)");
    table_->setRowCount(0);
    for (std::size_t i = 0; i < f.references.size(); ++i) {
        const gauge::ReferenceFigures& r = f.references[i];
        // Per-reference rows are keyed "ref0", "ref1" and so on, in the order of the figures'
        // references.
        addRow(QStringLiteral("ref%1").arg(i),
               msgText(Msg::GaugeMeanBias) + ", " + msgText(Msg::GaugeReference) + " " + qs(r.ref) + unit,
               {qs(r.bias), qs(r.test.t), qs(r.test.p)});
    }
    addRow("slope", msgText(Msg::GaugeSlope), {qs(f.slope.value), qs(f.slope.test.t), qs(f.slope.test.p)});
    addRow("intercept", msgText(Msg::GaugeIntercept) + unit,
           {qs(f.intercept.value), qs(f.intercept.test.t), qs(f.intercept.test.p)});
    addRow("r2", QStringLiteral("R\u00B2"), {qs(f.r2)});
    addRow("s", msgText(Msg::GaugeResidualSigma) + unit, {qs(f.s)});
    addRow("n", msgText(Msg::GaugeReadings), {qs(f.n)});
    addRow("pv", msgText(Msg::GaugeProcessVariation) + unit, {qs(f.pv)});
    addRow("linearity", msgText(Msg::GaugeLinearity) + unit, {qs(f.linearity)});
    addRow("percent_linearity", msgText(Msg::GaugePercentLinearity), {qs(f.percentLinearity)});
}

QString GaugeStudyDialog::resultCell(const QString& key, int column) const
{
    // Linear search returning the first row with the key; an empty string when no row matches or
    // the cell is absent.
    for (int row = 0; row < table_->rowCount(); ++row) {
        const auto* name = table_->item(row, 0);
        if (!name || name->data(Qt::UserRole).toString() != key) continue;
        const auto* cell = table_->item(row, column);
        return cell ? cell->text() : QString();
    }
    return {};
}

void GaugeStudyDialog::save()
{
    // Needs a saveReport handler assigned by the owner, a completed result and no running study.
    if (!saveReport || !hasResult() || studying()) return;
    if (type1_) {
        // The study is copied into the generator, so the report does not depend on the dialog's
        // later state.
        const gauge::Type1Study study = *type1_;
        saveReport([study](const report::ReportSettings& s) { return report::type1ReportHtml(study, s); });
    } else {
        const gauge::LinearityStudy study = *linearity_;
        saveReport([study](const report::ReportSettings& s) { return report::linearityReportHtml(study, s); });
    }
}

} // namespace tavimo::ui
