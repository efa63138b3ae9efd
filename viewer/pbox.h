#pragma once
// The page canvas of the preview window: paints the pages in view with their frames and shadows on a
// grey ground, and turns mouse input into object clicks, dragging and the current page.
#include <QImage>
#include <QWidget>
#include <vector>

class Canvas;
class QRegion;

class TfrPreviewForm;

class TfrPBox : public QWidget {
    Q_OBJECT
public:
    TfrPBox(TfrPreviewForm* form, QWidget* parent);

    TfrPreviewForm* Form;
    bool Dragging = false;
    bool SkipNextDown = false;
    int DragX = 0;
    int DragY = 0;
    int ClickedPage = 0; // 1-based page under the last left press, 0 for none

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PaintPages(QPaintEvent* event);
    // Fills the canvas within the repainted region: grey ground, framed pages, their objects.
    void PaintOn(Canvas& canvas, const QRegion& region);
    void LeftButtonDown(QPoint position);
    void RightButtonDown(QPoint position);
    void MouseOver(QPoint position);
    // The 0-based page whose rectangle holds a canvas point, or -1.
    int PageAt(QPoint position) const;
    // A canvas point as report units from the top-left corner of page index.
    QPoint PagePoint(int index, QPoint position) const;

    QImage buffer_;
    // The pages the last paint showed, in order: those of them out of view at the next paint are let go.
    std::vector<int> shown_;
};
