/*
 * An application object whose notify catches any exception from event delivery. The first one
 * shows the unknown-error box, runs the fatal handler and ends the event loop.
 */
#include "tavimo_application.h"

#include "catalog/catalog.h"
#include "catalog/language.h"
#include "ui/qt_text.h"

#include <QMessageBox>

namespace tavimo::gui {

TavimoApplication::TavimoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Pops every stacked override cursor before the box appears.
void TavimoApplication::showUnknownError()
{
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    QMessageBox::critical(nullptr, ui::qs(shell::kMessageCaption), ui::msgText(shell::Msg::UnknownError));
}

bool TavimoApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Only the first exception shows the box and exits; later ones just return false.
        if (!failing_) {
            failing_ = true;
            showUnknownError();
            if (onFatal_) onFatal_();
            QCoreApplication::exit(0);
        }
        return false;
    }
}

} // namespace tavimo::gui
