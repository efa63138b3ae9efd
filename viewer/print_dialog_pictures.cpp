/*
 * Paints the print dialog's small pictures with QPainter, so no image files are needed. The public
 * functions start from a transparent image and return it by value. Where shapes overlap, the one
 * behind is painted first, because later painting covers earlier. The two copies pictures share
 * one sheet shape and differ only in where the sheets go and in what order.
 */
#include "viewer/print_dialog_pictures.h"

#include <QPainter>
#include <QPolygon>

namespace {

// Distances between the outline's corner points. The one-pixel pen makes a painted sheet one pixel
// larger each way, 23 x 29.
constexpr int kSheetWidth = 22;
constexpr int kSheetHeight = 28;

QImage Transparent(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so without this fill the ground would be noise.
    image.fill(Qt::transparent);
    return image;
}

// A sheet with a folded corner and its page number.
void DrawSheet(QPainter& painter, int left, int top, int number)
{
    const int fold = 6;
    const QPolygon outline({QPoint(left, top), QPoint(left + kSheetWidth - fold, top),
                            QPoint(left + kSheetWidth, top + fold), QPoint(left + kSheetWidth, top + kSheetHeight),
                            QPoint(left, top + kSheetHeight)});
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawPolygon(outline);
    painter.drawPolyline(QPolygon({QPoint(left + kSheetWidth - fold, top),
                                   QPoint(left + kSheetWidth - fold, top + fold),
                                   QPoint(left + kSheetWidth, top + fold)}));
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(left, top + fold, kSheetWidth, kSheetHeight - fold), Qt::AlignCenter,
                     QString::number(number));
}

} // namespace

QImage PaintPrinterIcon()
{
    QImage image = Transparent(18, 16);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(5, 1, 8, 5);   // paper coming in
    painter.setBrush(QColor(0xC0, 0xC0, 0xC0));
    painter.drawRect(1, 6, 16, 6);  // body
    painter.setBrush(Qt::white);
    painter.drawRect(4, 11, 10, 4); // paper going out
    painter.fillRect(13, 8, 2, 1, Qt::darkGreen);
    return image;
}

QImage PaintCollatedCopies()
{
    QImage image = Transparent(74, 53);
    QPainter painter(&image);
    for (int set = 0; set < 2; ++set) {
        // Page 3 is painted first and page 1 last, so page 1 lies in front. In the second set page
        // 3 starts at x 38 + 12 = 50 and ends at 72, inside the 74 columns.
        for (int page = 3; page >= 1; --page)
            DrawSheet(painter, set * 38 + (page - 1) * 6, 50 - kSheetHeight - (page - 1) * 10, page);
    }
    return image;
}

QImage PaintUncollatedCopies()
{
    QImage image = Transparent(92, 40);
    QPainter painter(&image);
    for (int page = 1; page <= 3; ++page) {
        const int left = (page - 1) * 31;
        // The rear copy comes first, 6 pixels right of the front one and 8 above it.
        DrawSheet(painter, left + 6, 2, page);
        DrawSheet(painter, left, 10, page);
    }
    return image;
}

QImage PaintSpinArrow(bool up)
{
    QImage image = Transparent(7, 4);
    QPainter painter(&image);
    // Without a pen only the fill is painted, so 7 and 4 are the image's far edges and not pixels
    // beyond it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    if (up)
        painter.drawPolygon(QPolygon({QPoint(0, 4), QPoint(7, 4), QPoint(3, 0)}));
    else
        painter.drawPolygon(QPolygon({QPoint(0, 0), QPoint(7, 0), QPoint(3, 4)}));
    return image;
}
