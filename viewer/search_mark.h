#pragma once
// The marking of a search hit on the page canvas: the hit's area shown inverted until the canvas
// paints anything beyond it (a scroll, a zoom, a new layout) or the next search.
#include <QWidget>

class TfrSearchMark : public QWidget {
    Q_OBJECT
public:
    // A child of canvas, hidden until Mark.
    explicit TfrSearchMark(QWidget* canvas);

    // Inverts area (canvas pixels) from now on.
    void Mark(const QRect& area);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
