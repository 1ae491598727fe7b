#include "ui/measure/measured_value_window.h"

#include "live/panel_views.h"
#include "measure/measured_value_screen.h"
#include "catalog/screen_keys.h"
#include "ui/busy_guard.h"
#include "ui/gui_operator.h"
#include "ui/main_window.h"
#include "ui/measure/gauge_study_dialog.h"
#include "ui/measure/live_data_panel.h"
#include "ui/measure/report_header_dialog.h"
#include "ui/measure/spc_report_saver.h"
#include "ui/measure/value_panel.h"
#include "ui/publish_switch.h"
#include "ui/servers_switch.h"
#include "ui/qt_text.h"
#include "ui/screen_texts.h"
#include "ui/window_placement.h"
#include "window/checks_publisher.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include <algorithm>

namespace tavimo::ui {

using settings::MeasureAction;

namespace {

constexpr int kTickMs = 200;
constexpr int kWindowWidth = 430 * kPanelScale;

struct ActionButton {
    const char* name;
    MeasureAction action;
};
constexpr ActionButton kButtons[] = {
    {"DispLengButton", MeasureAction::Distance}, {"DispVoltButton", MeasureAction::Voltage},
    {"HiTeachButton", MeasureAction::HiTeach},   {"LoTeachButton", MeasureAction::LoTeach},
    {"ZeroSetButton", MeasureAction::ZeroSet},   {"ZeroCancelButton", MeasureAction::ZeroCancel},
};

} // namespace

MeasuredValueWindow::MeasuredValueWindow(MainWindow& main, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), main_(main)
{
    setObjectName("TForm2");
    {
        // The screen starts from a cleared snapshot; the worker refills it.
        measure::SharedData& shared = main_.session().shared;
        std::unique_lock lock(shared.measureLock, std::defer_lock);
        if (lock.try_lock_for(measure::kDataLockWait)) shared.snapshot.clear();
    }
    prepareWindow(this);
    for (int id = 0; id < 8; ++id) {
        panels_[static_cast<std::size_t>(id)] = new ValuePanel(id, this);
        panels_[static_cast<std::size_t>(id)]->hide();
    }
    group_ = buildButtons();
    liveData_ = new LiveDataPanel(main_.session(), main_.findChild<PublishSwitch*>("PublishSwitch"), this);
    liveData_->showMessage = [this](const QString& text) { main_.op().message(text); };
    liveData_->runServers(main_.findChild<ServersSwitch*>("ServersSwitch"));
    liveData_->saveSpcReport = [this](const spc::SpcAnalysis& a) {
        saveSpcReport(a, [this] { return askReportHeader(this); }, [this] { return chooseReportFile(this); },
                      [this](const QString& text) { main_.op().message(text); });
    };
    liveData_->saveReport = [this](const std::function<std::string(const report::ReportSettings&)>& html) {
        QWidget* over = liveData_->gaugeStudy() ? static_cast<QWidget*>(liveData_->gaugeStudy()) : this;
        saveReport(html, [over] { return askReportHeader(over); }, [over] { return chooseReportFile(over); },
                   [this](const QString& text) { main_.op().message(text); });
    };
    applyScreenTexts(this, shell::form::kMeasuredValues);
    for (ValuePanel* p : panels_) p->keepTexts();
    placePanels();
    timer1_.setObjectName("Timer1");
    timer1_.setInterval(kTickMs);
    connect(&timer1_, &QTimer::timeout, this, &MeasuredValueWindow::showTick);
    connect(&main_, &MainWindow::checksChanged, this, &MeasuredValueWindow::applyChecks);
    connect(&main_, &MainWindow::batchSendFinished, this, [this] { readLimits(); });
    connect(liveData_, &LiveDataPanel::resized, this, [this] { placePanels(); });
    liveData_->showLineLost(liveData_->pump().lost());
}

MeasuredValueWindow::~MeasuredValueWindow() { timer1_.stop(); }

QGroupBox* MeasuredValueWindow::buildButtons()
{
    auto* box = new QGroupBox(this);
    box->setObjectName("GroupBox1");
    auto* row = new QGridLayout(box);
    QFont font = this->font();
    font.setPixelSize(11 * kPanelScale);
    const int groups[][2] = {{0, 1}, {2, 3}, {4, 5}};
    const char* groupNames[] = {"GroupBox4", "GroupBox5", "GroupBox6"};
    for (int g = 0; g < 3; ++g) {
        auto* sub = new QGroupBox(box);
        sub->setObjectName(groupNames[g]);
        auto* buttons = new QHBoxLayout(sub);
        for (int i : groups[g]) {
            auto* b = new QPushButton(sub);
            b->setObjectName(kButtons[i].name);
            b->setFont(font);
            b->setMinimumHeight(14 * kPanelScale);
            const MeasureAction action = kButtons[i].action;
            connect(b, &QPushButton::clicked, this, [this, action] { runAction(action); });
            buttons->addWidget(b);
            buttons_[static_cast<std::size_t>(i)] = b;
        }
        row->addWidget(sub, 0, g);
    }
    return box;
}

void MeasuredValueWindow::arrangeButtons(bool twoRows)
{
    // The three pairs in one row, or two pairs above the third where one
    // row does not fit beside the main window.
    auto* grid = static_cast<QGridLayout*>(group_->layout());
    const char* groupNames[] = {"GroupBox4", "GroupBox5", "GroupBox6"};
    for (int g = 0; g < 3; ++g) {
        auto* sub = group_->findChild<QGroupBox*>(groupNames[g], Qt::FindDirectChildrenOnly);
        grid->removeWidget(sub);
        if (twoRows) grid->addWidget(sub, g / 2, g % 2);
        else grid->addWidget(sub, 0, g);
    }
    grid->invalidate();
}

void MeasuredValueWindow::setScale(double scale)
{
    for (ValuePanel* p : panels_) p->setScale(scale);
}

int MeasuredValueWindow::panelsWidth() const
{
    int widest = group_->minimumSizeHint().width();
    for (const ValuePanel* p : panels_) widest = std::max(widest, p->minimumSizeHint().width());
    return std::max(widest, liveData_->minimumSizeHint().width());
}

void MeasuredValueWindow::placePanels()
{
    const link::ActiveControllers& active = main_.session().active;
    for (ValuePanel* p : panels_) p->hide();
    const measure::PanelLayout layout = measure::stackPanels(active, 0);
    const int margin = 8 * kPanelScale;
    const QScreen* where = screen();
    const QRect area = where ? where->availableGeometry() : QRect(0, 0, 1366, 768);
    // The frame (title bar) is the main window's until this one has its own.
    const QWidget& framed = isVisible() ? static_cast<const QWidget&>(*this) : main_;
    const QSize frame = framed.frameGeometry().size() - framed.geometry().size();

    // As wide as the form where that fits beside the main window, else as
    // wide as fits there with the panels drawn smaller (down to the least
    // scale; where even that does not fit, the window goes over the main
    // window at the full scale).
    setScale(kPanelScale);
    const int beside = area.right() - main_.frameGeometry().right() - frame.width();
    arrangeButtons(false);
    if (group_->sizeHint().width() + 2 * margin > beside) {
        arrangeButtons(true);
        if (group_->sizeHint().width() + 2 * margin > beside) arrangeButtons(false);
    }
    const int wanted = std::max(kWindowWidth, group_->sizeHint().width() + 2 * margin);
    const int full = panelsWidth() + 2 * margin;
    double scale = kPanelScale;
    if (full > beside) {
        const double narrower = kPanelScale * static_cast<double>(beside - 2 * margin) / (full - 2 * margin);
        if (narrower >= kLeastPanelScale) scale = narrower;
    }

    // As high as the screen holds below the main window's screen buttons, so
    // that they stay free when the window goes over the main window: every
    // statistics row shown, the panels drawn smaller for it, and only below
    // the least scale does the table scroll.
    const int top = std::clamp(screenButtonsBottom(main_) + 1, area.top(), area.top() + area.height() / 3);
    const int room = area.bottom() + 1 - top - frame.height();
    liveData_->showControllers(0);
    const int groupHeight = group_->sizeHint().height();
    const auto liveHeightAt = [&](int inner) {
        return liveData_->hasHeightForWidth() ? liveData_->heightForWidth(inner) : liveData_->sizeHint().height();
    };
    setScale(scale);
    int width = std::max(std::min(wanted, std::max(beside, 0)), panelsWidth() + 2 * margin);
    int live = liveHeightAt(width - 2 * margin);
    const int fixed = groupHeight + live + 2 * margin;
    scale = std::clamp(static_cast<double>(room - fixed) / layout.groupTop, kLeastPanelScale, scale);
    setScale(scale);
    // Texts do not narrow exactly with the scale: a window a few pixels too
    // wide to stand beside the main window is drawn a little smaller.
    while (panelsWidth() + 2 * margin > beside && panelsWidth() + margin <= beside && scale * 0.98 >= kLeastPanelScale) {
        scale *= 0.98;
        setScale(scale);
    }
    width = std::max(std::min(wanted, std::max(beside, 0)), panelsWidth() + 2 * margin);
    const int inner = width - 2 * margin;
    live = liveHeightAt(inner);
    const int groupTop = static_cast<int>(layout.groupTop * scale + 0.5);
    if (groupTop + groupHeight + live + 2 * margin > room) {
        const int table = liveData_->table()->isVisibleTo(liveData_) ? liveData_->table()->height() : 0;
        liveData_->showControllers(std::max(1, room - groupTop - groupHeight - 2 * margin - (live - table)));
        live = liveHeightAt(inner);
    }
    for (const auto& [id, y] : layout.panels) {
        ValuePanel* p = panel(id);
        p->setGeometry(margin, static_cast<int>(y * scale + 0.5), inner, p->height());
        p->show();
    }
    group_->setGeometry(margin, groupTop, inner, groupHeight);
    const int liveTop = groupTop + groupHeight + margin;
    liveData_->setGeometry(margin, liveTop, inner, live);
    setFixedSize(width, liveTop + live + margin);
}

void MeasuredValueWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    window::publishChecks(main_.session().shared, main_.state().checks());
    applyChecks();
    showTick();
    if (main_.session().active.online()) {
        readLimits();
        timer1_.start();
    }
}

void MeasuredValueWindow::readLimits()
{
    try {
        BusyGuard busy({&main_}, [this] { main_.applyEnablingRules(); });
        liveData_->readLimits(main_.session().operationContext(main_.op()));
    } catch (...) {
        main_.op().message(msgText(shell::Msg::ProgramError));
        main_.fatalExit();
    }
}

void MeasuredValueWindow::closeEvent(QCloseEvent* event)
{
    // Only the main window's screen switch closes this screen.
    if (event->spontaneous()) return event->ignore();
    QWidget::closeEvent(event);
}

bool MeasuredValueWindow::screenBusy() const
{
    return liveData_ && liveData_->gaugeStudyRunning();
}

bool MeasuredValueWindow::mayCloseScreen()
{
    if (!liveData_->recording()) return true;
    if (!main_.op().askDefaultNo(msgText(shell::Msg::RecordingStopsWithScreen).arg(liveData_->recordingFile())))
        return false;
    liveData_->stopRecording(); // whole lines; later steps of the same close do not ask again
    return true;
}

bool MeasuredValueWindow::endRecordingForNewControllers()
{
    return liveData_ && liveData_->endRecordingForNewControllers();
}

void MeasuredValueWindow::applyChecks()
{
    const auto& checks = main_.state().checks();
    for (int id = 0; id < 8; ++id) panel(id)->setChecked(checks[static_cast<std::size_t>(id)]);
}

void MeasuredValueWindow::showTick()
{
    try {
        // No tick (the worker held the lock, or its first cycle has not
        // ended): the panels stay as they are until the next.
        if (!liveData_->tick()) return;
        for (const measure::PanelView& v : live::panelViews(liveData_->pump().last()))
            if (v.id >= 0 && v.id < 8 && panel(v.id)->isVisibleTo(this)) panel(v.id)->showView(v);
    } catch (...) {
        timer1_.stop();
        main_.fatalExit();
    }
}

void MeasuredValueWindow::setButtonsEnabled(bool enabled)
{
    for (QPushButton* b : buttons_) b->setEnabled(enabled);
}

void MeasuredValueWindow::runAction(MeasureAction action)
{
    if (main_.refuseWhileLost()) return;
    setButtonsEnabled(false);
    try {
        // The main window waits too: nothing may switch screens or go
        // offline while the worker is paused for this action.
        BusyGuard busy({&main_}, [this] { main_.applyEnablingRules(); });
        settings::OperationContext ctx = main_.session().operationContext(main_.op());
        settings::runMeasureAction(ctx, action);
    } catch (...) {
        main_.op().message(msgText(shell::Msg::ProgramError));
        return main_.fatalExit();
    }
    setButtonsEnabled(true);
}

} // namespace tavimo::ui
