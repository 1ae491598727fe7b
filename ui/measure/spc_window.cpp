/*
 * Builds and updates the live SPC window. The constructor lays out the settings row, the location
 * and dispersion charts with the histogram beside them, the capability table, the violations table
 * and the save button, then fills the controller list. refresh reads one controller's analysis
 * from SpcLive and redraws every chart and table from it. showViolations skips the rebuild while a
 * small fingerprint of the violation list is unchanged. The controller box stores each
 * controller's id as item data, which controller() reads back; changing the choice reloads the
 * settings and redraws.
 */
#include "ui/measure/spc_window.h"

#include "stats/spc_cells.h"
#include "text/quantity_text.h"
#include "ui/measure/spc_live.h"
#include "ui/measure/spc_plots.h"
#include "ui/qt_text.h"
#include "ui/screen_texts.h"

#include <qcustomplot.h>

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tavimo::ui {

using shell::Msg;

namespace {

// The row labels of the capability table, sized by kSpcRows. showCapability writes cell r into row
// r, so this order must match the order of the cells that sinks::spcCapabilityCells returns.
constexpr Msg kCapabilityRows[sinks::kSpcRows] = {
    Msg::StatsCount, Msg::StatsMean, Msg::SpcSigmaWithin, Msg::SpcSigmaOverall, Msg::StatsCp, Msg::StatsCpk,
    Msg::StatsPp,    Msg::StatsPpk,  Msg::SpcCpm,         Msg::SpcSubgroups,    Msg::SpcSkipped,
};
// The violations table's headers; showViolations fills columns 0 to 4 in this same order.
constexpr Msg kViolationColumns[] = {Msg::SpcRule, Msg::SpcChart, Msg::SpcIndex, Msg::SpcTime, Msg::SpcValue};

// Puts the title in a new first layout row as a text element; refresh finds it at (0, 0) to
// retitle the location and dispersion charts.
QCustomPlot* chart(QWidget* parent, const char* name, const QString& title)
{
    auto* plot = new QCustomPlot(parent);
    plot->setObjectName(name);
    plot->setMinimumSize(420, 170);
    plot->plotLayout()->insertRow(0);
    plot->plotLayout()->addElement(0, 0, new QCPTextElement(plot, title, QFont(parent->font().family(), 9, QFont::Bold)));
    return plot;
}

QTableWidget* table(QWidget* parent, const char* name, int rows, int columns)
{
    auto* t = new QTableWidget(rows, columns, parent);
    t->setObjectName(name);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    return t;
}

// The item is created only on first use, so the alignment is set once; later calls change only the
// text, and an existing item keeps its first alignment.
void setCell(QTableWidget* t, int row, int column, const QString& text, Qt::Alignment align = Qt::AlignRight)
{
    auto* item = t->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(align | Qt::AlignVCenter);
        t->setItem(row, column, item);
    }
    item->setText(text);
}

// Converted at millisecond precision and shown in the local time that
// QDateTime::fromMSecsSinceEpoch gives by default.
QString timeText(spc::Time t)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace

SpcWindow::SpcWindow(SpcLive& live, std::function<std::vector<int>()> ids, QWidget* parent)
    : QWidget(parent, Qt::Window), live_(live), ids_(std::move(ids))
{
    setObjectName("SpcWindow");
    setWindowTitle(msgText(Msg::SpcTitle));
    prepareWindow(this);
    auto* column = new QVBoxLayout(this);
    // buildSettings creates controller_, status_ and the limits widgets, which the connects and
    // showControllers below use, so it must run first.
    column->addWidget(buildSettings());
    auto* grid = new QGridLayout;
    location_ = chart(this, "SpcLocationChart", QString());
    dispersion_ = chart(this, "SpcDispersionChart", QString());
    histogram_ = chart(this, "SpcHistogramChart", msgText(Msg::SpcHistogram));
    capability_ = table(this, "SpcCapabilityTable", sinks::kSpcRows, 1);
    QStringList rows;
    for (Msg m : kCapabilityRows) rows << msgText(m);
    capability_->setVerticalHeaderLabels(rows);
    capability_->horizontalHeader()->hide();
    capability_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    capability_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    capability_->setMinimumWidth(220);
    grid->addWidget(location_, 0, 0);
    grid->addWidget(histogram_, 0, 1);
    grid->addWidget(dispersion_, 1, 0);
    grid->addWidget(capability_, 1, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    column->addLayout(grid, 3);
    violations_ = table(this, "SpcViolationsTable", 0, std::size(kViolationColumns));
    QStringList headers;
    for (Msg m : kViolationColumns) headers << msgText(m);
    violations_->setHorizontalHeaderLabels(headers);
    violations_->verticalHeader()->hide();
    violations_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    violations_->horizontalHeader()->setStretchLastSection(true);
    violations_->setMinimumHeight(120);
    column->addWidget(violations_, 1);
    auto* bottom = new QHBoxLayout;
    baselineNote_ = new QLabel(this);
    baselineNote_->setObjectName("SpcBaselineNote");
    bottom->addWidget(baselineNote_, 1);
    save_ = new QPushButton(msgText(Msg::SpcSaveReport), this);
    save_->setObjectName("SpcSaveReportButton");
    bottom->addWidget(save_);
    column->addLayout(bottom);
    // The report covers every controller that ids_ lists at the moment of the click, not only the
    // one shown.
    connect(save_, &QPushButton::clicked, this, [this] {
        if (saveReport_) saveReport_(live_.analysis(ids_()));
    });
    // Starts with no writer, so the button is disabled and carries the explanatory tooltip until a
    // caller sets one.
    setSaveReport(nullptr);
    // Picking another controller loads its specification limits into the edits before the redraw.
    connect(controller_, &QComboBox::currentIndexChanged, this, [this] {
        showSettings();
        refresh();
    });
    resize(1100, 820);
    // Fills the list and draws the chosen controller; a startup problem then replaces status_'s
    // initial note.
    showControllers();
    if (!live_.startProblem().empty())
        status_->setText(msgText(Msg::SpcLimitsNotRestored).arg(qs(live_.startProblem())));
}

void SpcWindow::setSaveReport(std::function<void(const spc::SpcAnalysis&)> save)
{
    saveReport_ = std::move(save);
    save_->setEnabled(static_cast<bool>(saveReport_));
    save_->setToolTip(saveReport_ ? QString() : msgText(Msg::SpcNoReport));
}

int SpcWindow::controller() const
{
    // Returns -1 while the box is empty; otherwise it returns the id stored as item data, not the
    // row index.
    return controller_->currentIndex() < 0 ? -1 : controller_->currentData().toInt();
}

void SpcWindow::showControllers()
{
    // The current id is remembered so a refilled list keeps it if it is still offered; otherwise
    // the first entry is chosen.
    const int was = controller();
    {
        // Blocking keeps clear() and the refill from firing currentIndexChanged at each step; the
        // settings and charts are updated once below instead.
        QSignalBlocker block(controller_);
        controller_->clear();
        for (int id : ids_()) controller_->addItem(QStringLiteral("ID%1").arg(id), id);
        const int at = controller_->findData(was);
        controller_->setCurrentIndex(at >= 0 ? at : 0);
    }
    showSettings();
    refresh();
}

void SpcWindow::refresh()
{
    const int id = controller();
    // Runs before the early return, so the limits note and stop button stay current even when no
    // controller is listed.
    showLimits(id);
    if (id < 0) return;
    const auto analysis = live_.analysis({id});
    // If the analysis has no entry for this id, the charts and tables keep their last drawing.
    if (analysis.controllers.empty()) return;
    const spc::ControllerAnalysis& a = analysis.controllers.front();
    if (auto* title = qobject_cast<QCPTextElement*>(location_->plotLayout()->element(0, 0)))
        title->setText(QStringLiteral("ID%1  %2").arg(id).arg(chartName(a.chart, spc::ChartSide::Location)));
    if (auto* title = qobject_cast<QCPTextElement*>(dispersion_->plotLayout()->element(0, 0)))
        title->setText(QStringLiteral("ID%1  %2").arg(id).arg(chartName(a.chart, spc::ChartSide::Dispersion)));
    drawControlChart(location_, a, spc::ChartSide::Location);
    drawControlChart(dispersion_, a, spc::ChartSide::Dispersion);
    drawHistogram(histogram_, a);
    showCapability(a);
    showViolations(a);
    // While no control limits exist yet, the note gets the subgroups collected and the baseline
    // size, e.g. 12 then 25.
    baselineNote_->setText(a.limits ? QString()
                                    : msgText(Msg::SpcBaselineWait)
                                          .arg(static_cast<qulonglong>(a.subgroups))
                                          .arg(static_cast<qulonglong>(a.options.baseline)));
    // Checked in this order: no specification set, a specification taken from the judgement,
    // otherwise one entered by the user.
    source_->setText(msgText(!a.options.spec               ? Msg::SpcNoSpec
                             : live_.specFromJudgement(id) ? Msg::SpcSpecFromJudgement
                                                           : Msg::SpcSpecFromUser));
}

void SpcWindow::showCapability(const spc::ControllerAnalysis& a)
{
    const auto cells = sinks::spcCapabilityCells(a);
    for (int r = 0; r < sinks::kSpcRows; ++r) setCell(capability_, r, 0, qs(cells[static_cast<std::size_t>(r)]));
}

void SpcWindow::showViolations(const spc::ControllerAnalysis& a)
{
    const auto& vs = a.violations;
    // A fingerprint of the newest violation, index * 32 + rule * 2, plus 1 on the dispersion
    // chart. For example, index 40 with rule 3 on dispersion gives 1280 + 6 + 1 = 1287.
    const std::size_t last = vs.empty() ? 0 : vs.back().index * 32 + static_cast<std::size_t>(vs.back().rule) * 2 +
                                                  (vs.back().chart == spc::ChartSide::Dispersion ? 1 : 0);
    // The same controller, count and newest fingerprint mean nothing changed, so the rebuild is
    // skipped. Callers that change what is judged set shownId_ to -1 to force a rebuild.
    if (a.id == shownId_ && vs.size() == shownCount_ && last == shownLast_) return;
    shownId_ = a.id;
    shownCount_ = vs.size();
    shownLast_ = last;
    // Newest first: the one just found stands at the top.
    violations_->setRowCount(static_cast<int>(vs.size()));
    for (std::size_t i = 0; i < vs.size(); ++i) {
        const spc::Violation& v = vs[vs.size() - 1 - i];
        const int row = static_cast<int>(i);
        // The rule's number and its name, as the report names it.
        const int number = std::clamp(v.rule, 1, 8);
        const auto rule = static_cast<Msg>(static_cast<int>(Msg::ReportRule1) + number - 1);
        setCell(violations_, row, 0, QString::number(number) + ": " + msgText(rule), Qt::AlignLeft);
        setCell(violations_, row, 1, chartName(a.chart, v.chart), Qt::AlignLeft);
        setCell(violations_, row, 2, QString::number(static_cast<qulonglong>(v.index)));
        setCell(violations_, row, 3, timeText(v.time));
        setCell(violations_, row, 4, qs(text::quantityText(v.value, text::Quantity::Plotted)));
    }
    // Texts changed in rows that were there: the columns are measured again
    // so that a longer rule name is shown whole.
    violations_->resizeColumnsToContents();
}

} // namespace tavimo::ui
