// The zoomable view of the Simulate window: fitted at first, zoomed by the wheel around the
// pointer, panned by dragging, the cell under the pointer reported.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "ui/ReliefView.h"

namespace {

void Wheel(QWidget *w, QPointF at, int notches)
{
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
}

void Mouse(QWidget *w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, w->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

TEST(ReliefView, FitsAtFirstZoomsAroundThePointerPansAndSaysWhichCell)
{
    ReliefView view;
    view.resize(400, 300);
    view.show();
    QImage cells(2000, 1000, QImage::Format_RGB32);
    cells.fill(Qt::gray);
    view.SetImage(cells);

    // However many cells, the whole grid is in the window at first.
    EXPECT_DOUBLE_EQ(view.Scale(), 0.2);
    EXPECT_EQ(view.CellCentre(0, 0), QPointF(0.1, 50.1));
    EXPECT_EQ(view.CellCentre(1999, 999), QPointF(399.9, 249.9));

    // Two notches of the wheel: 1.25 x 1.25 larger, the cell under the pointer stays put.
    const QPointF pointer(100, 100);
    const QPointF before = view.CellCentre(500, 250);
    Wheel(&view, pointer, 2);
    EXPECT_DOUBLE_EQ(view.Scale(), 0.2 * 1.25 * 1.25);
    const QPointF after = view.CellCentre(500, 250);
    EXPECT_NEAR((after - pointer).x(), (before - pointer).x() * 1.5625, 1e-9);
    EXPECT_NEAR((after - pointer).y(), (before - pointer).y() * 1.5625, 1e-9);
    Wheel(&view, pointer, -2);
    EXPECT_DOUBLE_EQ(view.Scale(), 0.2);
    EXPECT_NEAR(view.CellCentre(500, 250).x(), before.x(), 1e-9);

    // Dragging moves the picture with the pointer.
    Mouse(&view, QEvent::MouseButtonPress, QPointF(200, 150), Qt::LeftButton);
    Mouse(&view, QEvent::MouseMove, QPointF(230, 140), Qt::LeftButton);
    Mouse(&view, QEvent::MouseButtonRelease, QPointF(230, 140), Qt::NoButton);
    EXPECT_NEAR(view.CellCentre(0, 0).x(), 30.1, 1e-9);
    EXPECT_NEAR(view.CellCentre(0, 0).y(), 40.1, 1e-9);

    // The cell under the pointer, and none beside the picture.
    int column = -2;
    int row = -2;
    view.onCellHovered = [&](int c, int r) {
        column = c;
        row = r;
    };
    Mouse(&view, QEvent::MouseMove, view.CellCentre(1234, 567), Qt::NoButton);
    EXPECT_EQ(column, 1234);
    EXPECT_EQ(row, 567);
    Mouse(&view, QEvent::MouseMove, QPointF(10, 10), Qt::NoButton);
    EXPECT_EQ(column, -1);
    EXPECT_EQ(row, -1);

    // Fit puts the whole grid back; a picture of the same size keeps the zoom.
    Wheel(&view, pointer, 3);
    const double zoomed = view.Scale();
    view.SetImage(cells);
    EXPECT_DOUBLE_EQ(view.Scale(), zoomed);
    view.Fit();
    EXPECT_DOUBLE_EQ(view.Scale(), 0.2);
}
