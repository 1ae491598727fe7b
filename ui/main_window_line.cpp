// MainWindow's line status bar: port and line settings, online / offline /
// lost, transactions per second, failed transactions and alarm clearings
// since going online, the last link error. While online the online runtime
// (on its own thread) finds a lost line and reopens it every second; this
// timer only reads its state: a lost line is shown as lost, and when it
// returns the open screen resumes with the rebuilt active list.
#include "ui/main_window.h"

#include "ui/gui_operator.h"
#include "ui/qt_text.h"
#include "ui/screen_registry.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>

namespace tavimo::ui {

namespace {
std::vector<int> activeIds(const link::ActiveControllers& active)
{
    std::vector<int> ids;
    for (int i = 0; i < active.activeCount(); ++i) ids.push_back(active.activeId(i));
    return ids;
}

constexpr int kLineTickMs = 250;
constexpr int kTicksPerStatus = 4; // the status text (and its rate) once a second
}

void MainWindow::buildLineStatus()
{
    lineStatus_ = new QLabel(this);
    lineStatus_->setObjectName("LineStatus");
    // A long status (a network port, the last link error) wraps rather than
    // being cut at the window's edge.
    lineStatus_->setWordWrap(true);
    lineStatus_->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(lineStatus_, 1);
    lineTimer_.setObjectName("LineTimer");
    lineTimer_.setInterval(kLineTickMs);
    connect(&lineTimer_, &QTimer::timeout, this, &MainWindow::lineTick);
    lineTimer_.start();
    showStatusText(qs(keeper_.statusText(window::LineKeeper::Clock::now())));
    // Under the top bar, where the user looks, not only in the status bar.
    lineBanner_ = new QLabel(this);
    lineBanner_->setObjectName("MainLineLostBanner");
    lineBanner_->setStyleSheet(QStringLiteral("QLabel { background: #c00000; color: white; padding: 4px; }"));
    lineBanner_->setWordWrap(true);
    lineBanner_->hide();
    if (auto* box = qobject_cast<QBoxLayout*>(centralWidget() ? centralWidget()->layout() : nullptr))
        box->insertWidget(1, lineBanner_);
}

bool MainWindow::refuseWhileLost()
{
    if (!keeper_.lost()) return false;
    op_.message(msgText(shell::Msg::LineLostNothingDone));
    return true;
}

void MainWindow::showLineLost(bool lost)
{
    lineBanner_->setText(lost ? msgText(shell::Msg::LineLostBanner) : QString());
    lineBanner_->setVisible(lost);
    Q_EMIT lineLostChanged(lost);
}

void MainWindow::restartLineWatch()
{
    keeper_.reset(window::LineKeeper::Clock::now());
    reopenWanted_ = false; // going online or offline opens the screen anew anyway
    idsOnLine_ = activeIds(session_.active);
}

void MainWindow::reopenScreenOnNewControllers()
{
    if (!reopenWanted_ || fatal_ || closed_ || stopping_ || holdsWork()) return;
    reopenWanted_ = false;
    if (!session_.active.online()) return;
    // A recording ends with its screen: one message says so and why.
    auto* recording = dynamic_cast<RecordingScreen*>(screen_.data());
    const bool recordingEnded = recording && recording->endRecordingForNewControllers();
    showControllers(session_.active);
    switchScreen(true);
    if (recordingEnded) op_.message(msgText(shell::Msg::RecordingStoppedLineReturned));
}

void MainWindow::lineTick()
{
    if (fatal_ || closed_) return;
    const auto now = window::LineKeeper::Clock::now();
    const auto change = keeper_.tick();
    switch (change) {
    case window::LineKeeper::Change::Lost:
        showLineLost(true);
        applyEnablingRules();
        break;
    case window::LineKeeper::Change::Returned: {
        showLineLost(false);
        applyEnablingRules();
        // The open screen goes on (its recording and statistics with it);
        // only a line that came back with other controllers than the screen
        // runs on opens it anew. Not compared with the list at the loss: a
        // line lost and back between two ticks is never seen lost here.
        std::vector<int> ids = activeIds(session_.active);
        if (ids != idsOnLine_) reopenWanted_ = true;
        idsOnLine_ = std::move(ids);
        break;
    }
    case window::LineKeeper::Change::None: break;
    }
    // Not from this tick (the screen's question or the message would open
    // a box in it), and not while a box, a dialog or an operation holds the
    // window (the screen they run in would be deleted under them): the
    // next tick tries again.
    if (reopenWanted_ && !holdsWork())
        QMetaObject::invokeMethod(this, [this] { reopenScreenOnNewControllers(); }, Qt::QueuedConnection);
    if (change != window::LineKeeper::Change::None || ++statusTicks_ >= kTicksPerStatus) {
        statusTicks_ = 0;
        showStatusText(qs(keeper_.statusText(now)));
    }
}

void MainWindow::showStatusText(const QString& text)
{
    if (lineStatus_->text() != text) lineStatus_->setText(text);
    // The status bar takes the height of its widgets' minimum: the lines
    // the text wraps onto at the label's width (followed as the window is
    // resized, at the next tick).
    const int height = lineStatus_->heightForWidth(std::max(1, lineStatus_->width()));
    if (height > 0 && height != lineStatus_->minimumHeight()) lineStatus_->setMinimumHeight(height);
}

} // namespace tavimo::ui
