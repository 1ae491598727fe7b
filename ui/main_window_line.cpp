// TForm1's line status bar: port and line settings, online / offline /
// lost, transactions per second, failed transactions and alarm clearings
// since going online, the last link error. While online a lost line is
// shown as lost, its values as stale, and reopened every second; when it
// returns the open screen resumes with the rebuilt active list.
#include "ui/main_window.h"

#include "ui/gui_operator.h"
#include "ui/qt_text.h"

#include <QLabel>
#include <QStatusBar>

namespace tavimo::ui {

namespace {
constexpr int kLineTickMs = 1000;
}

void TForm1::buildLineStatus()
{
    lineStatus_ = new QLabel(this);
    lineStatus_->setObjectName("LineStatus");
    statusBar()->addWidget(lineStatus_, 1);
    lineTimer_.setObjectName("LineTimer");
    lineTimer_.setInterval(kLineTickMs);
    connect(&lineTimer_, &QTimer::timeout, this, &TForm1::lineTick);
    lineTimer_.start();
    lineStatus_->setText(qs(keeper_.statusText(window::LineKeeper::Clock::now())));
}

void TForm1::lineTick()
{
    if (fatal_ || closed_) return;
    const auto now = window::LineKeeper::Clock::now();
    switch (keeper_.tick(session_.onlineParts(op_, *this), now)) {
    case window::LineKeeper::Change::Lost: applyEnablingRules(); break;
    case window::LineKeeper::Change::Returned:
        // The screen that was open starts again on the new active list.
        switchScreen(true);
        break;
    case window::LineKeeper::Change::None: break;
    }
    lineStatus_->setText(qs(keeper_.statusText(now)));
}

} // namespace tavimo::ui
