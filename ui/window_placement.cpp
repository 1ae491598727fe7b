#include "ui/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tavimo::ui {

namespace {

bool onSomeScreen(const QPoint& p)
{
    for (const QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().contains(p)) return true;
    return false;
}

// Fits its window when it is shown and when a layout resizes it.
class ScreenKeeper : public QObject {
public:
    explicit ScreenKeeper(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && !fitting_ &&
            (event->type() == QEvent::Show || (event->type() == QEvent::Resize && !event->spontaneous() && window_.isVisible()))) {
            fitting_ = true;
            fitInsideScreen(window_);
            fitting_ = false;
        }
        return false;
    }

private:
    QWidget& window_;
    bool fitting_ = false;
};

} // namespace

int screenButtonsBottom(const QWidget& main)
{
    const auto* button = main.findChild<QWidget*>(QStringLiteral("SpeedButton1"));
    if (!button) return main.frameGeometry().top() - 1;
    return button->mapTo(&main, QPoint(0, button->height() - 1)).y() + main.geometry().top();
}

void placeScreenWindow(QWidget& window, const QWidget& main, int left, int top)
{
    const QPoint remembered(left, top);
    if (!remembered.isNull() && onSomeScreen(remembered)) {
        window.move(remembered);
        // Each time it opens: a screen may have become smaller meanwhile.
        fitInsideScreen(window, &main);
        return;
    }
    const QScreen* screen = main.screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect beside = main.frameGeometry();
    // The window's frame is not known before it is shown; its size is.
    const QSize size = window.isVisible() ? window.frameGeometry().size() : window.size();
    if (size.width() > area.width() || size.height() > area.height()) return;
    const QPoint right(beside.right() + 1, beside.top());
    const QPoint below(beside.left(), beside.bottom() + 1);
    for (const QPoint& p : {right, below}) {
        if (area.contains(QRect(p, size))) {
            window.move(p);
            return;
        }
    }
    // Fits on neither side: still beside the main window, pushed inside the
    // screen (over the main window's right or bottom edge, whichever covers
    // less of it).
    const auto inside = [&](QPoint p) {
        return QPoint(std::clamp(p.x(), area.left(), area.right() + 1 - size.width()),
                      std::clamp(p.y(), area.top(), area.bottom() + 1 - size.height()));
    };
    const auto covered = [&](QPoint p) {
        const QRect overlap = QRect(p, size).intersected(beside);
        return overlap.isEmpty() ? 0 : overlap.width() * overlap.height();
    };
    // Over the right edge it starts below the main window's screen buttons,
    // so that the user can still switch screens.
    const QPoint atRight = inside(QPoint(right.x(), std::max(right.y(), screenButtonsBottom(main) + 1)));
    const QPoint atBottom = inside(below);
    window.move(covered(atRight) <= covered(atBottom) ? atRight : atBottom);
}

void fitInsideScreen(QWidget& window, const QWidget* framedLike)
{
    if (!window.isWindow()) return;
    const QScreen* screen = QGuiApplication::screenAt(window.frameGeometry().center());
    if (!screen) screen = window.screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect inner = window.geometry();
    QRect frame = window.frameGeometry();
    QSize frameExtra = frame.size() - inner.size();
    if (!window.isVisible() && framedLike && framedLike->isVisible())
        frameExtra = framedLike->frameGeometry().size() - framedLike->geometry().size();
    const QSize largest = area.size() - frameExtra;
    if (inner.width() > largest.width() || inner.height() > largest.height()) {
        window.resize(std::min(inner.width(), largest.width()), std::min(inner.height(), largest.height()));
        frame = window.frameGeometry();
    }
    // Where the window is still larger (its minimum size), its top left shows.
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    if (QPoint(x, y) != frame.topLeft()) window.move(x, y);
}

void keepInsideScreen(QWidget& window)
{
    static constexpr const char* kKept = "tavimoKeptInsideScreen";
    if (window.property(kKept).toBool()) return;
    window.setProperty(kKept, true);
    new ScreenKeeper(window);
}

} // namespace tavimo::ui
