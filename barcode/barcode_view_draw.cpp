// Drawing of the barcode object: a picture is made with the code at its own length one way and the
// object's size the other (picture pixels = report units), then stretched into the object's
// rectangle. The picture is painted straight at the resolution of the rectangle, so bars keep sharp
// edges at every zoom and on printers, and nothing is antialiased.
#include "barcode/barcode_view.h"

#include "report/engine.h"
#include "report/object_draw.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Room the bars leave for the caption, in picture pixels.
constexpr int kCaptionSpace = 14;
constexpr double kWideToNarrow = 2.0;
// A picture is never painted larger than this along a side or in all; a larger rectangle (a damaged
// size, or a huge zoom) gets a coarser picture, stretched. A barcode of 8 by 2 inches at 600 dpi
// takes 5.8 million pixels.
constexpr int kMaxPictureSide = 8192;
constexpr double kMaxPicturePixels = 16.0 * 1024 * 1024;

bool IsTurned(double rotation)
{
    return rotation == 90 || rotation == 270;
}

bool IsNotNumericError(const BarcodeError& error)
{
    return std::string_view(error.what()) == "Barcode must be numeric";
}

std::string_view TrimmedOfBlanks(std::string_view text)
{
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

Font CaptionFont()
{
    Font font;
    font.name = "Courier New";
    font.height = -12;
    font.style = 0;
    font.color = clBlack;
    return font;
}

// The encoder's elements and caption on a report canvas, in the canvas's pixels.
class CanvasBarcodePainter final : public BarcodePainter {
public:
    explicit CanvasBarcodePainter(Canvas& canvas) : canvas_(canvas) {}

    void SaveState() override { canvas_.Save(); }
    void RestoreState() override { canvas_.Restore(); }

    void FillPolygon(const std::array<BarcodePoint, 4>& corners, BarcodeColor color) override
    {
        const auto xRange = std::minmax({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
        const auto yRange = std::minmax({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
        const auto minX = xRange.first, maxX = xRange.second;
        const auto minY = yRange.first, maxY = yRange.second;
        const bool upright = std::all_of(corners.begin(), corners.end(), [&](const BarcodePoint& p) {
            return (p.x == minX || p.x == maxX) && (p.y == minY || p.y == maxY);
        });
        canvas_.SetBrushColor(color);
        if (upright) {
            // The corner pixels belong to the element: right and bottom one past the corners.
            canvas_.FillRect(TRect{minX, minY, ClampToInt(std::int64_t{maxX} + 1), ClampToInt(std::int64_t{maxY} + 1)});
            return;
        }
        canvas_.SetPen(Pen{color, 1, psSolid, pmCopy});
        const QPoint points[] = {{corners[0].x, corners[0].y}, {corners[1].x, corners[1].y},
                                 {corners[2].x, corners[2].y}, {corners[3].x, corners[3].y}};
        canvas_.Polygon(points);
    }

    int TextWidth(std::string_view text) override { return canvas_.TextWidth(text); }

    void DrawText(BarcodePoint origin, std::string_view text, int angle) override
    {
        Font turned = canvas_.GetFont();
        turned.escapement = static_cast<int>(std::clamp<std::int64_t>(std::int64_t{angle} * 10, -36000, 36000));
        canvas_.SetFont(turned);
        canvas_.TextOut(origin.x, origin.y, text);
    }

private:
    Canvas& canvas_;
};

int SaturatedCeil(double value)
{
    return static_cast<int>(std::min(std::ceil(value), static_cast<double>(std::numeric_limits<int>::max())));
}

// Paints the barcode's picture (pictureWidth × pictureHeight picture pixels) stretched into rect of
// canvas. The picture's space reaches one pixel past its size, as the bars of a turned barcode do.
void StretchBarcodePicture(TfrBarcode& barcode, const TfrBarcodeParams& params, int pictureWidth,
                           int pictureHeight, Canvas& canvas, const TRect& rect)
{
    const double scaleX = static_cast<double>(rect.Width()) / pictureWidth;
    const double scaleY = static_cast<double>(rect.Height()) / pictureHeight;
    const TRect target{rect.Left, rect.Top,
                       ClampToInt(std::int64_t{rect.Left} + SaturatedCeil((pictureWidth + 1.0) * scaleX)),
                       ClampToInt(std::int64_t{rect.Top} + SaturatedCeil((pictureHeight + 1.0) * scaleY))};
    int imageWidth = std::min(target.Width(), kMaxPictureSide);
    int imageHeight = std::min(target.Height(), kMaxPictureSide);
    if (const double pixels = double(imageWidth) * imageHeight; pixels > kMaxPicturePixels) {
        const double shrink = std::sqrt(kMaxPicturePixels / pixels);
        imageWidth = std::max(1, static_cast<int>(imageWidth * shrink));
        imageHeight = std::max(1, static_cast<int>(imageHeight * shrink));
    }
    if (imageWidth <= 0 || imageHeight <= 0)
        return;
    QImage picture(imageWidth, imageHeight, QImage::Format_ARGB32_Premultiplied);
    // What the bars and the caption leave free shows the object's fill, as a metafile would.
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.scale(scaleX * imageWidth / target.Width(), scaleY * imageHeight / target.Height());
        PainterCanvas pictureCanvas(painter, CanvasKind::Raster, &canvas.Metrics());
        CanvasBarcodePainter barcodePainter(pictureCanvas);
        barcode.Render(barcodePainter);
        if (params.ShowText) {
            pictureCanvas.Save();
            pictureCanvas.SetFont(CaptionFont());
            PaintBarcodeCaption(barcodePainter, barcode.Text(), params.Rotation, pictureWidth, pictureHeight);
            pictureCanvas.Restore();
        }
    }
    canvas.StretchDraw(target, picture);
}

// Puts the object's unscaled geometry back however the drawing ends.
class GeometryGuard {
public:
    explicit GeometryGuard(TfrView& view) : view_(view) {}
    ~GeometryGuard() { view_.RestoreGeometry(); }
    GeometryGuard(const GeometryGuard&) = delete;
    GeometryGuard& operator=(const GeometryGuard&) = delete;

private:
    TfrView& view_;
};

} // namespace

void TfrBarCodeView::Draw(Canvas& canvas)
{
    if (Width < 0 || Height < 0 || (Memo.size() == 1 && Memo[0].empty()))
        return;
    PrepareDraw(canvas);
    ExpandedMemo = Memo;
    const std::string code = CodeToDraw();
    // A code that failed to evaluate was printed as "0": nothing is drawn, whatever the symbology
    // would make of it.
    if (TrimmedOfBlanks(code) == "0")
        return;

    const double rotation = Params.Rotation;
    const bool turned = IsTurned(rotation);
    Barcode.SetAngle(rotation);
    Barcode.SetRatio(kWideToNarrow);
    Barcode.SetModul(1);
    Barcode.SetChecksum(Params.CalcCheckSum);
    Barcode.SetColor(FillColor == clNone ? BarcodeColor{0xFFFFFF} : BarcodeColor{FillColor});
    Barcode.SetTyp(Params.BarType);
    Barcode.SetText(code);

    int naturalLength = 0;
    bool encodable = true;
    try {
        naturalLength = Barcode.Width();
    } catch (const BarcodeError& error) {
        // Data a digits-only symbology cannot take: the object shows its fill and frame, and no
        // barcode that a scanner could mistake for the data.
        if (!IsNotNumericError(error))
            throw;
        encodable = false;
    }
    if (encodable && TrimmedOfBlanks(Barcode.Text()) == "0")
        return;

    // The picture: natural length along the code, the object's size across it.
    const std::int32_t objectWidth = Width;
    const std::int32_t objectHeight = Height;
    const int pictureWidth = turned ? objectWidth : naturalLength;
    const int pictureHeight = turned ? naturalLength : objectHeight;
    const int barLength = (turned ? objectWidth : objectHeight) - (Params.ShowText ? kCaptionSpace : 0);
    Barcode.SetLeft(0);
    Barcode.SetTop(0);
    Barcode.SetHeight(barLength);
    if (Params.BarType == bcCodePostNet && rotation == 0) {
        // The bars stand on the baseline, the half-height ones reaching up from it.
        Barcode.SetTop(barLength);
        Barcode.SetHeight(-barLength);
    } else if (rotation == 180) {
        Barcode.SetTop(objectHeight - barLength);
    } else if (rotation == 270) {
        Barcode.SetLeft(objectWidth - barLength);
    }

    ApplyScale();
    GeometryGuard restore(*this);
    FillBackground();
    if (encodable && !Globals().SuppressDrawing && pictureWidth > 0 && pictureHeight > 0 && !DrawRect.IsEmpty())
        StretchBarcodePicture(Barcode, Params, pictureWidth, pictureHeight, canvas, DrawRect);
    DrawBorder();
}
