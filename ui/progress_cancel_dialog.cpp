/*
 * Builds the progress window with a Cancel button and routes every way of dismissing it (the
 * button, Esc through reject, the close box through closeEvent) into cancel. cancel latches the
 * cancelled flag, calls the owner's handler only for the data-buffering owner code, and hides the
 * window without destroying it, so the owner can keep driving the bar and poll cancelled.
 */
#include "ui/progress_cancel_dialog.h"

#include "catalog/screen_keys.h"
#include "ui/screen_texts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavimo::ui {

ProgressCancelDialog::ProgressCancelDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      label_(new QLabel(this)), bar_(new QProgressBar(this)), cancel_(new QPushButton(this))
{
    setObjectName("TForm23");
    prepareWindow(this);
    bar_->setObjectName("ProgressBar1");
    bar_->setRange(0, 24);
    bar_->setTextVisible(false);
    bar_->setMinimumWidth(320);
    label_->setObjectName("WaitText");
    label_->setWordWrap(true);
    // The wait text stays hidden until setText gives it something to show.
    label_->hide();
    cancel_->setObjectName("BitBtn1");
    cancel_->setDefault(true); // Enter
    connect(cancel_, &QPushButton::clicked, this, &ProgressCancelDialog::cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    applyScreenTexts(this, shell::form::kProgressWithCancel);
}

void ProgressCancelDialog::setText(const QString& text)
{
    label_->setText(text);
    // An empty text hides the label, and adjustSize then shrinks the window to fit.
    label_->setVisible(!text.isEmpty());
    adjustSize();
}

void ProgressCancelDialog::showNow()
{
    show();
    raise();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressCancelDialog::cancel()
{
    // The flag makes the handler run at most once, even when the button, Esc and the close box all
    // arrive.
    if (!cancelled_) {
        cancelled_ = true;
        if (ownerCode_ == kOwnerDataBuffering && onCancel_) onCancel_();
    }
    hide();
}

void ProgressCancelDialog::reject() { cancel(); }

void ProgressCancelDialog::closeEvent(QCloseEvent* event)
{
    // Ignoring the close event keeps the window alive; cancel hides it instead.
    event->ignore();
    cancel();
}

} // namespace tavimo::ui
