// Where the screen windows open: the remembered position when it is on a
// screen, else beside the main window where the window fits.
#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

using tavimo::ui::placeScreenWindow;

// Each data row gives the main window's size, a remembered position and a label for the outcome;
// placement() builds the windows from the row and checks the outcome that the label names.
class WindowPlacementTest : public QObject {
    Q_OBJECT

    QRect area() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

private Q_SLOTS:
    void placement_data()
    {
        QTest::addColumn<QSize>("mainSize");
        QTest::addColumn<QPoint>("remembered");
        // "remembered", "right", "below", "pushed right", "pushed below", "kept inside", "unchanged"
        QTest::addColumn<QString>("expected");
        // Most rows use a main window small enough to leave room on both sides for the 200 x 120
        // window that placement() creates.
        const QSize small(300, 200);
        QTest::newRow("remembered on the screen") << small << QPoint(40, 30) << "remembered";
        // A remembered position of (0, 0) is treated as none remembered.
        QTest::newRow("none remembered: right of the main window") << small << QPoint(0, 0) << "right";
        QTest::newRow("remembered on a screen that is gone") << small << QPoint(100000, 100000) << "right";
        // Only 100 px are left to the right, too few for the 200 px window, but the 120 px height
        // fits below.
        QTest::newRow("too wide beside it: below") << QSize(area().width() - 100, 200) << QPoint(0, 0) << "below";
        // There are 100 px to the right and 50 px below, so neither fits; the expected side is the
        // one with the larger gap.
        QTest::newRow("fits on neither side: pushed in over the right edge")
            << QSize(area().width() - 100, area().height() - 50) << QPoint(0, 0) << "pushed right";
        // This row mirrors the one before: 50 px to the right and 100 px below, so the window is
        // expected below.
        QTest::newRow("fits on neither side: pushed in over the bottom edge")
            << QSize(area().width() - 50, area().height() - 100) << QPoint(0, 0) << "pushed below";
        // A main window of 1060 x 700 and the measured-value window at
        // 1920 x 1080: beside the main window, not in the far corner.
        QTest::newRow("wide screen, large window beside the main window")
            << QSize(area().width() * 55 / 100, area().height() * 65 / 100) << QPoint(0, 0) << "pushed right";
        // The sizes match the "pushed right" row, with screen buttons added near the top of the
        // main window.
        QTest::newRow("pushed in over the right edge: below the screen buttons")
            << QSize(area().width() - 100, area().height() - 50) << QPoint(0, 0) << "pushed right, buttons free";
        // A 200 x 120 window at 50 px and 40 px in from the bottom-right corner would stick out,
        // so its bottom-right corner is expected on the area's.
        QTest::newRow("remembered partly off the screen: kept inside")
            << small << area().bottomRight() - QPoint(50, 40) << "kept inside";
        QTest::newRow("larger than the screen: left to the window manager") << small << QPoint(0, 0) << "unchanged";
    }

    void placement()
    {
        QFETCH(QSize, mainSize);
        QFETCH(QPoint, remembered);
        QFETCH(QString, expected);
        QWidget main;
        main.setGeometry(QRect(area().topLeft(), mainSize));
        // The main window's screen buttons, near its top.
        QWidget* buttons = nullptr;
        if (expected.endsWith("buttons free")) {
            buttons = new QWidget(&main);
            buttons->setObjectName("SpeedButton1");
            // The buttons sit 150 px in from the main window's right edge and span y 40 to 70,
            // under where a window pushed in over the right edge would lie.
            buttons->setGeometry(mainSize.width() - 150, 40, 80, 30);
        }
        QWidget window;
        // For "unchanged" the window is 10 px larger than the available area in each direction, so
        // it cannot fit anywhere.
        QSize size = expected == "unchanged" ? area().size() + QSize(10, 10) : QSize(200, 120);
        if (QString(QTest::currentDataTag()).startsWith("wide screen")) size = area().size() * 52 / 100 + QSize(0, 200);
        window.resize(size);
        // The window starts at an odd offset from the area's corner, so "unchanged" can detect any
        // move.
        window.move(area().topLeft() + QPoint(7, 9));
        const QPoint before = window.pos();
        placeScreenWindow(window, main, remembered.x(), remembered.y());
        // The expected spots are taken from the main window's frame, not its client area.
        const QRect m = main.frameGeometry();
        if (expected == "remembered") QCOMPARE(window.pos(), remembered);
        if (expected == "right") QCOMPARE(window.pos(), QPoint(m.right() + 1, m.top()));
        if (expected == "below") QCOMPARE(window.pos(), QPoint(m.left(), m.bottom() + 1));
        const QRect placed(window.pos(), window.size());
        if (expected == "pushed right") {
            QCOMPARE(placed.right(), area().right());
            QCOMPARE(placed.top(), m.top());
        }
        if (expected == "pushed right, buttons free") {
            QCOMPARE(placed.right(), area().right());
            // The 70 px are the buttons' top (40) plus their height (30).
            QCOMPARE(placed.top(), m.top() + 70);
            // The buttons' rectangle is brought into screen terms by adding the main frame's
            // corner to their position in the main window.
            QVERIFY(!placed.intersects(QRect(buttons->mapTo(&main, QPoint(0, 0)) + m.topLeft(), buttons->size())));
        }
        if (expected == "pushed below") {
            QCOMPARE(placed.bottom(), area().bottom());
            QCOMPARE(placed.left(), m.left());
        }
        if (expected == "kept inside") QCOMPARE(placed.bottomRight(), area().bottomRight());
        if (expected == "unchanged") QCOMPARE(window.pos(), before);
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
