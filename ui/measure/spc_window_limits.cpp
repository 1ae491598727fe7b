// The SPC screen's saved limits: "Use saved limits..." (a limits file
// written by spc --save-limits judged against instead of a baseline), "Stop
// using saved limits", and the note of which limits judge the controller shown.
#include "ui/measure/spc_live.h"
#include "ui/measure/spc_window.h"
#include "ui/qt_text.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tavimo::ui {

using shell::Msg;

QWidget* SpcWindow::buildLimits(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* buttons = new QHBoxLayout(box);
    buttons->setContentsMargins(0, 0, 0, 0);
    useLimits_ = new QPushButton(msgText(Msg::SpcUseLimits), box);
    useLimits_->setObjectName("SpcUseLimitsButton");
    stopLimits_ = new QPushButton(msgText(Msg::SpcStopLimits), box);
    stopLimits_->setObjectName("SpcStopLimitsButton");
    buttons->addWidget(useLimits_);
    buttons->addWidget(stopLimits_);
    buttons->addStretch(1);
    // Its lines of their own: the file's name and the span it was recorded
    // in, the controller shown when it is not in the file.
    limitsNote_ = new QLabel(parent);
    limitsNote_->setObjectName("SpcLimitsNote");
    connect(useLimits_, &QPushButton::clicked, this, [this] {
        const QString path =
            QFileDialog::getOpenFileName(this, msgText(Msg::SpcUseLimits), QString(), msgText(Msg::SpcLimitsFilter));
        if (!path.isEmpty()) useSavedLimits(path);
    });
    connect(stopLimits_, &QPushButton::clicked, this, [this] { stopSavedLimits(); });
    return box;
}

void SpcWindow::showLimits(int id)
{
    const report::SavedLimits* saved = live_.savedLimits();
    // A file remembered but not in force can be forgotten too.
    stopLimits_->setEnabled(saved || !live_.config().limitsFile.empty());
    if (!saved) {
        limitsNote_->setText(msgText(Msg::SpcLimitsOwnBaseline));
        limitsNote_->setToolTip(QString());
        return;
    }
    const QString name = qs(live_.savedLimitsName());
    QString text = QFileInfo(name).fileName();
    if (!saved->first.empty() && !saved->last.empty())
        text += " (" + msgText(Msg::ReportLimitsRecorded).arg(qs(saved->first), qs(saved->last)) + ")";
    text = msgText(Msg::SpcLimitsInForce).arg(text);
    if (id >= 0 && !saved->of(id)) text += "\n" + msgText(Msg::SpcLimitsNotInFile).arg(id);
    limitsNote_->setText(text);
    limitsNote_->setToolTip(name);
}

void SpcWindow::useSavedLimits(const QString& path)
{
    std::string error;
    switch (live_.useLimits(path.toStdString(), error)) {
    case SpcLive::LimitsUse::Used:
        status_->setText(msgText(Msg::SpcLimitsUsed).arg(QFileInfo(path).fileName()));
        break;
    case SpcLive::LimitsUse::Refused: status_->setText(msgText(Msg::SpcLimitsRefused).arg(qs(error))); return;
    case SpcLive::LimitsUse::NotStored: status_->setText(msgText(Msg::SpcNotStored)); return;
    }
    shownId_ = -1;
    refresh();
}

void SpcWindow::stopSavedLimits()
{
    if (!live_.stopUsingLimits()) {
        status_->setText(msgText(Msg::SpcNotStored));
        return;
    }
    status_->setText(msgText(Msg::SpcLimitsStopped));
    shownId_ = -1;
    refresh();
}

} // namespace tavimo::ui
