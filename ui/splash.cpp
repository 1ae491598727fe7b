/*
 * Paints the start-up picture once into a 480 x 320 pixmap and shows it in a frameless,
 * stay-on-top window centred on the primary screen. The single-shot timer starts in the
 * constructor, so the second counts from creation, not from showing, and closing deletes the
 * window. showNow paints at once and runs pending non-input events, so the splash appears before
 * the main event loop runs. fittedFont shrinks the subtitle's font one point at a time until the
 * text fits its room.
 */
#include "ui/splash.h"

#include "ui/tavimo_mark.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace tavimo::ui {

namespace {

} // namespace

// Never enlarges: an 11 pt font whose text is 280 px against a width of 260 drops to 10, 9 and so
// on until it fits. It stops at 6 even if the text is still wider.
QFont fittedFont(QFont font, const QString& text, int width)
{
    constexpr int kSmallest = 6;
    while (font.pointSize() > kSmallest && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPointSize(font.pointSize() - 1);
    return font;
}

namespace {

QPixmap splashPicture()
{
    // The pixmap's size matches the widget's fixed size and the label's geometry.
    QPixmap pm(480, 320);
    pm.fill(QColor("#f4f7f8"));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A 70 px band along the bottom, behind the white text drawn last.
    p.fillRect(QRect(0, 250, 480, 70), QColor("#1f4e5f"));
    drawTavimoMark(p, QRectF(40, 60, 140, 140));
    QFont title = p.font();
    title.setPointSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor("#1f4e5f"));
    p.drawText(QRect(200, 80, 260, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tavimo"));
    QFont sub = p.font();
    sub.setPointSize(11);
    sub.setBold(false);
    // Smaller where the font at hand is wider than the room: never clipped.
    p.setFont(fittedFont(sub, kSplashSubtitle, kSplashSubtitleWidth));
    p.setPen(QColor("#4a6a76"));
    // The rectangle's width is the same room fittedFont was given, so the fitted line is not
    // clipped.
    p.drawText(QRect(204, 150, kSplashSubtitleWidth, 40), Qt::AlignLeft | Qt::AlignTop, kSplashSubtitle);
    p.setPen(Qt::white);
    p.drawText(QRect(24, 250, 432, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orvik"));
    return pm;
}

} // namespace

Tsplash::Tsplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("Tsplash");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* image = new QLabel(this);
    image->setObjectName("Image1");
    image->setPixmap(splashPicture());
    image->setGeometry(0, 0, 480, 320);
    setFixedSize(480, 320);
    // With no primary screen the window keeps its place; otherwise its centre is put on the centre
    // of the screen's available area.
    if (const QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    timer_.setObjectName("Timer1");
    timer_.setSingleShot(true);
    timer_.setInterval(1000);
    // With WA_DeleteOnClose set, this close also deletes the widget, so a pointer to it is stale
    // after the timeout.
    connect(&timer_, &QTimer::timeout, this, &QWidget::close);
    timer_.start();
}

void Tsplash::showNow()
{
    show();
    raise();
    repaint();
    // User input is excluded, so clicks and keys are not handled during start-up.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace tavimo::ui
