// Tsplash, the start-up splash: a borderless 480 x 320 picture, on top and
// centred, that closes itself one second after it was created.
#pragma once

#include <QFont>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace tavimo::ui {

// `font` at the largest point size, not above its own and not below 6, at
// which `text` is at most `width` pixels wide on one line.
QFont fittedFont(QFont font, const QString& text, int width);
// The splash's subtitle line and the room it has.
inline const QString kSplashSubtitle = QStringLiteral("Eddy-current displacement sensors");
inline constexpr int kSplashSubtitleWidth = 260;

class Tsplash : public QWidget {
    Q_OBJECT
public:
    explicit Tsplash(QWidget* parent = nullptr);
    // Shows and paints at once.
    void showNow();

private:
    QTimer timer_; // Timer1
};

} // namespace tavimo::ui
