// The SPC screen's settings row: subgroup size, rules and baseline for every
// controller, the specification limits of the one chosen, and Apply; the
// saved limits' buttons and note (spc_window_limits) in its lower rows.
#include "ui/measure/spc_live.h"
#include "ui/measure/spc_window.h"
#include "ui/qt_text.h"

#include "text/decimal_text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace tavimo::ui {

using shell::Msg;
using sinks::SpcRules;

namespace {

// The rule sets in combo-box order. Each item stores its SpcRules value as data, which
// showSettings looks up and apply reads back.
constexpr std::pair<SpcRules, Msg> kRules[] = {
    {SpcRules::WesternElectric, Msg::SpcRulesWe}, {SpcRules::Nelson, Msg::SpcRulesNelson}, {SpcRules::None, Msg::SpcRulesNone}};

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaximumWidth(110);
    return e;
}

QString numberText(double v) { return qs(text::shortestText(v)); }

} // namespace

// Row 0 holds the labels and row 1 the controls, one column each, with Apply after the last
// control and the specification source label past it. Row 2 holds the limits buttons and the hint,
// row 3 the limits note and row 4 the status line.
QWidget* SpcWindow::buildSettings()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    controller_ = new QComboBox(box);
    controller_->setObjectName("SpcControllerBox");
    subgroup_ = new QSpinBox(box);
    subgroup_->setObjectName("SpcSubgroupBox");
    // The spin boxes accept only the ranges the configuration allows: subgroup sizes from 1 to
    // kMaxSubgroup, and baselines from kMinBaseline to kMaxBaseline.
    subgroup_->setRange(1, sinks::SpcConfig::kMaxSubgroup);
    rules_ = new QComboBox(box);
    rules_->setObjectName("SpcRulesBox");
    for (auto [rules, text] : kRules) rules_->addItem(msgText(text), static_cast<int>(rules));
    baseline_ = new QSpinBox(box);
    baseline_->setObjectName("SpcBaselineBox");
    baseline_->setRange(static_cast<int>(sinks::SpcConfig::kMinBaseline), static_cast<int>(sinks::SpcConfig::kMaxBaseline));
    lsl_ = edit(box, "SpcLslEdit");
    usl_ = edit(box, "SpcUslEdit");
    target_ = edit(box, "SpcTargetEdit");
    apply_ = new QPushButton(msgText(Msg::SpcApply), box);
    apply_->setObjectName("SpcApplyButton");
    source_ = new QLabel(box);
    source_->setObjectName("SpcSpecSource");
    status_ = new QLabel(msgText(Msg::SpcRestartNote), box);
    status_->setObjectName("SpcStatusLabel");
    status_->setWordWrap(true);
    int col = 0;
    // Each call takes the next column, with the label in row 0 and the widget in row 1. After the
    // seven calls col is 7, so Apply lands in column 7 and the source label in column 8, which
    // takes the spare width.
    auto add = [&](Msg label, QWidget* w) {
        grid->addWidget(new QLabel(msgText(label), box), 0, col);
        grid->addWidget(w, 1, col++);
    };
    add(Msg::SpcController, controller_);
    add(Msg::SpcSubgroup, subgroup_);
    add(Msg::SpcRules, rules_);
    add(Msg::SpcBaseline, baseline_);
    add(Msg::SpcLsl, lsl_);
    add(Msg::SpcUsl, usl_);
    add(Msg::SpcTarget, target_);
    grid->addWidget(apply_, 1, col);
    grid->addWidget(source_, 0, col + 1);
    grid->setColumnStretch(col + 1, 1);
    auto* hint = new QLabel(msgText(Msg::SpcSpecHint), box);
    // Columns 4 to 6 lie under the LSL, USL and target edits.
    grid->addWidget(hint, 2, 4, 1, 3);
    // The saved limits' buttons beside the hint, their note under both.
    grid->addWidget(buildLimits(box), 2, 0, 1, 4);
    // col + 2 = 9 columns, so the note and status line span the whole row.
    grid->addWidget(limitsNote_, 3, 0, 1, col + 2);
    grid->addWidget(status_, 4, 0, 1, col + 2);
    connect(apply_, &QPushButton::clicked, this, [this] { apply(); });
    return box;
}

void SpcWindow::showSettings()
{
    const sinks::SpcConfig& c = live_.config();
    subgroup_->setValue(c.subgroupSize);
    rules_->setCurrentIndex(rules_->findData(static_cast<int>(c.rules)));
    baseline_->setValue(static_cast<int>(c.baseline));
    const int id = controller();
    // The id indexes spec directly, so it must lie within spec's size. With no controller chosen,
    // every edit is left blank.
    const auto& spec = id >= 0 ? c.spec[static_cast<std::size_t>(id)] : std::nullopt;
    lsl_->setText(spec && spec->lower ? numberText(*spec->lower) : QString());
    usl_->setText(spec && spec->upper ? numberText(*spec->upper) : QString());
    target_->setText(spec && spec->target ? numberText(*spec->target) : QString());
}

void SpcWindow::apply()
{
    // Starts from the stored configuration, so only the fields edited here change, and only the
    // chosen controller's specification.
    sinks::SpcConfig next = live_.config();
    next.subgroupSize = subgroup_->value();
    next.rules = static_cast<SpcRules>(rules_->currentData().toInt());
    next.baseline = static_cast<std::size_t>(baseline_->value());
    const int id = controller();
    if (id >= 0) {
        const QString lsl = lsl_->text().trimmed(), usl = usl_->text().trimmed(), target = target_->text().trimmed();
        auto& spec = next.spec[static_cast<std::size_t>(id)];
        // All three edits empty clears the specification. Otherwise sinks::specLimits parses them,
        // and a failed parse, or a target typed but not parsed, stops here with nothing stored.
        if (lsl.isEmpty() && usl.isEmpty() && target.isEmpty()) {
            spec.reset();
        } else {
            spec = sinks::specLimits(utf8(lsl), utf8(usl), utf8(target));
            if (!spec || (!target.isEmpty() && !spec->target)) {
                status_->setText(msgText(Msg::SpcBadSpec));
                return;
            }
        }
    }
    switch (live_.apply(next)) {
    case SpcLive::Applied::NotStored: status_->setText(msgText(Msg::SpcNotStored)); return;
    // The saved file's limits stay in force, and the status shows the subgroup size they were
    // computed with, taken from the file's first controller.
    case SpcLive::Applied::LimitsInForce:
        status_->setText(msgText(Msg::SpcLimitsSubgroup).arg(live_.savedLimits()->controllers.front().fixed.limits.n));
        return;
    case SpcLive::Applied::Restarted:
        status_->setText(msgText(Msg::SpcRestarted)
                             .arg(next.subgroupSize)
                             .arg(rules_->currentText())
                             .arg(static_cast<qulonglong>(next.baseline)));
        break;
    case SpcLive::Applied::SpecChanged: status_->setText(msgText(Msg::SpcSpecSet).arg(id)); break;
    case SpcLive::Applied::Unchanged: break;
    }
    // Forces showViolations to rebuild, and reloads the edits from the stored configuration so
    // they show what was accepted.
    shownId_ = -1;
    showSettings();
    refresh();
}

} // namespace tavimo::ui
