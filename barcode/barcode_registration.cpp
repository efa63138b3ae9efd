#include "barcode/barcode_registration.h"

#include "barcode/barcode_view.h"

#include <QColor>

namespace {

std::unique_ptr<TfrView> CreateBarCodeView(TfrGlobals* engine)
{
    return std::make_unique<TfrBarCodeView>(engine);
}

const TfrObjectClass kBarCodeViewClass{"TfrBarCodeView", &CreateBarCodeView};

// The number of the string-table entry that a designer would show as the palette hint.
constexpr const char* kPaletteHint = "55338";

} // namespace

const TfrObjectClass& BarCodeViewClass()
{
    return kBarCodeViewClass;
}

QImage BarcodeViewBitmap()
{
    constexpr int kSide = 16;
    // Bar widths in pixels from the left edge, alternating bar and space.
    constexpr int kElements[] = {1, 1, 2, 1, 1, 2, 3, 1, 1, 1, 2};
    QImage bitmap(kSide, kSide, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    int x = 1;
    bool bar = true;
    for (const int width : kElements) {
        if (bar) {
            for (int dx = 0; dx < width && x + dx < kSide - 1; ++dx)
                for (int y = 2; y < kSide - 2; ++y)
                    bitmap.setPixelColor(x + dx, y, Qt::black);
        }
        x += width;
        bar = !bar;
    }
    return bitmap;
}

void RegisterBarcodeObject(TfrGlobals& engine)
{
    RegisterAddInObject(engine, &kBarCodeViewClass, BarcodeViewBitmap(), kPaletteHint);
}
