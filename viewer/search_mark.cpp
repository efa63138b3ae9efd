#include "viewer/search_mark.h"

#include <QPaintEvent>
#include <QPainter>

TfrSearchMark::TfrSearchMark(QWidget* canvas) : QWidget(canvas)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    canvas->installEventFilter(this);
}

void TfrSearchMark::Mark(const QRect& area)
{
    hide();
    setGeometry(area);
    show();
    raise();
    // At once, as the canvas was painted at once before it.
    repaint();
}

void TfrSearchMark::paintEvent(QPaintEvent*)
{
    // White exclusive-or what the canvas painted beneath: the text's area inverted.
    QPainter painter(this);
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(rect(), Qt::white);
}

bool TfrSearchMark::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && isVisible()) {
        // Showing the mark repaints the canvas beneath it; any wider repaint is a new picture.
        if (event->type() == QEvent::Resize ||
            (event->type() == QEvent::Paint && !geometry().contains(static_cast<QPaintEvent*>(event)->rect())))
            hide();
    }
    return QWidget::eventFilter(watched, event);
}
