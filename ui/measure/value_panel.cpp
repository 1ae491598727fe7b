/*
 * Builds and drives one controller's row of the measured-value screen: a frame with the ID label,
 * the value, the unit label and four lamp labels in one horizontal layout. The constructor creates
 * the labels, then setScale derives every font, minimum width, margin and spacing from one scale
 * factor. Lamps are plain labels whose lit state and lit colour live in dynamic properties, so
 * light restyles only on a change and lampLit reads the state back by object name. showView pushes
 * each tick's value, unit and lamps, writing a label only when its text differs; the unit stays
 * blank until keepTexts has stored it.
 */
#include "ui/measure/value_panel.h"

#include "ui/qt_text.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace tavimo::ui {

namespace {

// Object names count from 1, so id 0 gives names such as "Panel1"; lampLit builds the same names
// to find the lamps.
QString name(const char* prefix, int id) { return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(id + 1); }

QFont pixelFont(int pixels, bool fixed)
{
    QFont f = fixed ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}

} // namespace

ValuePanel::ValuePanel(int id, QWidget* parent) : QFrame(parent), id_(id)
{
    setObjectName(name("Panel", id));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);

    label_ = new QLabel(qs(" ID ") + QString::number(id), this);
    label_->setObjectName(name("Label", id));

    value_ = new QLabel(QStringLiteral("0.0000"), this);
    value_->setObjectName(name("MeasureValue", id));
    value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value_->setStyleSheet(QStringLiteral("QLabel { background: #000000; color: #FFFFFF; padding: 0 8px; }"
                                         "QLabel:disabled { color: #7F7F7F; }"));

    volt_ = new QLabel(QStringLiteral("V"), this);
    volt_->setObjectName(name("VoltIndicator", id));
    volt_->setStyleSheet(QStringLiteral("QLabel:disabled { color: #7F7F7F; }"));

    hi_ = lamp("HiIndicator", kHiColour);
    go_ = lamp("GoIndicator", kGoColour);
    lo_ = lamp("LoIndicator", kLoColour);
    zero_ = lamp("ZeroIndicator", kZeroColour);

    row_ = new QHBoxLayout(this);
    row_->addWidget(label_);
    row_->addWidget(value_, 1);
    row_->addWidget(volt_);
    for (QLabel* l : {hi_, go_, lo_, zero_}) row_->addWidget(l);
    // scale_ starts at 0, so this first call never takes the early return in setScale and always
    // sets the fonts and sizes.
    setScale(kPanelScale);
}

void ValuePanel::setScale(double scale)
{
    if (scale == scale_) return;
    scale_ = scale;
    // Rounds scaled form units to the nearest pixel, never below 1: at scale 2, 13 units give 26
    // px; at scale 1.25, 13 units give 16.25 + 0.5, truncated to 16.
    const auto px = [scale](int units) { return std::max(1, static_cast<int>(units * scale + 0.5)); };
    setFixedHeight(px(30));
    label_->setFont(pixelFont(px(13), false));
    label_->setMinimumWidth(label_->fontMetrics().horizontalAdvance(QStringLiteral(" ID 0 ")));
    value_->setFont(pixelFont(px(22), true));
    // Room for the widest value the controllers show ("-1000.0000").
    value_->setMinimumWidth(value_->fontMetrics().horizontalAdvance(QStringLiteral("-0000.0000")) + 20);
    volt_->setFont(pixelFont(px(18), false));
    volt_->setMinimumWidth(volt_->fontMetrics().horizontalAdvance(QStringLiteral("VV")));
    for (QLabel* l : {hi_, go_, lo_, zero_}) {
        l->setFont(pixelFont(px(12), false));
        // Each lamp gets at least the width of "ZERO" plus 12 scaled units of padding.
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("ZERO")) + px(12));
    }
    row_->setContentsMargins(px(3), px(2), px(3), px(2));
    row_->setSpacing(px(3));
    row_->invalidate(); // measured with the new fonts at once
}

QLabel* ValuePanel::lamp(const char* prefix, const QColor& lit)
{
    auto* l = new QLabel(this);
    l->setObjectName(name(prefix, id_));
    l->setAlignment(Qt::AlignCenter);
    l->setProperty("litColour", lit);
    light(l, false);
    return l;
}

void ValuePanel::light(QLabel* lamp, bool on)
{
    // The first call, from lamp, finds no "lit" property yet and always sets the style; later
    // calls with an unchanged state return before the style sheet is rebuilt.
    if (lamp->property("lit").isValid() && lamp->property("lit").toBool() == on) return;
    lamp->setProperty("lit", on);
    const QColor back = on ? lamp->property("litColour").value<QColor>() : kDarkColour;
    // A dark lamp keeps its name faintly readable.
    const QString text = on ? QStringLiteral("#000000") : QStringLiteral("#505050");
    lamp->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; }").arg(back.name(), text));
}

bool ValuePanel::lampLit(const QString& prefix) const
{
    // Rebuilds the lamp's object name the way lamp did: prefix "Go" with id 2 looks for
    // "GoIndicator3"; an unknown prefix finds no child and gives false.
    const auto* l = findChild<QLabel*>(prefix + QStringLiteral("Indicator%1").arg(id_ + 1));
    return l && l->property("lit").toBool();
}

void ValuePanel::keepTexts() { voltText_ = volt_->text(); }

void ValuePanel::showView(const measure::PanelView& view)
{
    const QString v = qs(view.value);
    if (value_->text() != v) value_->setText(v);
    // When view.volt is false the label keeps its place in the row but shows no text.
    const QString unit = view.volt ? voltText_ : QString();
    if (volt_->text() != unit) volt_->setText(unit);
    light(hi_, view.hi);
    light(go_, view.go);
    light(lo_, view.lo);
    light(zero_, view.zero);
}

void ValuePanel::setChecked(bool checked)
{
    // Only the value and unit labels are disabled, which greys them through their :disabled style
    // rules; the lamps and ID label keep their look, and showView still updates the value.
    value_->setEnabled(checked);
    volt_->setEnabled(checked);
}

} // namespace tavimo::ui
