#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QtTest/QTest>

namespace quillon {

// Presses the left button on `window` at `from`, moves to `to` and lets go,
// as a user drags a title strip.
inline void DragStrip(QWidget& window, QPoint from, QPoint to)
{
    QTest::mousePress(&window, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), window.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(&window, &move);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, to);
}

}  // namespace quillon
