/*
 * Builds a modeless progress window whose bar the caller advances by position or by fixed steps.
 * Every move clamps into the bar's range and processes pending events other than user input, so
 * the bar repaints while the caller keeps the thread busy. Neither the close box nor Esc can end
 * it.
 */
#include "ui/progress_dialog.h"

#include "catalog/screen_keys.h"
#include "ui/screen_texts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tavimo::ui {

ProgressDialog::ProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      bar_(new QProgressBar(this))
{
    setObjectName("TForm20");
    prepareWindow(this);
    bar_->setObjectName("ProgressBar1");
    // With range 0 to 24 and the default step of 4, six stepIt calls fill the bar.
    bar_->setRange(0, 24);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    setModal(false);
    applyScreenTexts(this, shell::form::kProgress);
}

void ProgressDialog::setRange(int minimum, int maximum)
{
    // An inverted range collapses to the minimum: setRange(10, 5) gives 10 to 10.
    bar_->setRange(minimum, maximum < minimum ? minimum : maximum);
    bar_->setValue(minimum);
}

void ProgressDialog::setPosition(int position)
{
    // Clamping stops stepIt at the ends: at 22 of 24 with step 4 the bar stops at 24.
    bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum()));
    // User input is excluded so clicks and keys are not handled in the middle of the caller's
    // work.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressDialog::stepIt() { setPosition(bar_->value() + step_); }

void ProgressDialog::showNow()
{
    show();
    raise();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressDialog::closeEvent(QCloseEvent* event) { event->ignore(); }

void ProgressDialog::keyPressEvent(QKeyEvent* event)
{
    // Esc would reject the dialog; the caller ends it.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

} // namespace tavimo::ui
