#pragma once
// The print dialog's pictures, painted in code: the printer icon of the printer list (18 x 16), and
// the copies collated (74 x 53, two sets of pages 1 to 3) and uncollated (92 x 40, pages 1 to 3 each
// twice), on a transparent ground.
#include <QImage>

QImage PaintPrinterIcon();
QImage PaintCollatedCopies();
QImage PaintUncollatedCopies();
// The spin buttons' arrows, 7 x 4.
QImage PaintSpinArrow(bool up);
