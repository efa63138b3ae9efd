#pragma once
// A canvas that paints nothing and keeps every drawing call in order, with the state it was made in:
// the page's metafile for the preview's text search (each text output with its string, font and
// bounds; a record's index is its number in the page) and the witness of drawing tests. It
// measures text like any canvas, at its resolution, so it also serves as a measuring canvas.
#include "platform/canvas.h"

#include <vector>

struct CanvasRecord {
    enum class Kind { Line, Rectangle, FillRect, FrameRect, Polygon, Shape, Image, Text };

    Kind kind = Kind::Line;
    Pen pen;
    Brush brush;
    BackgroundMode backgroundMode = bkOpaque;
    TColor backgroundColor = clWhite;
    FillMode fillMode = fmAlternate;
    std::optional<QRegion> clip;
    QPoint from;                 // Line
    QPoint to;                   // Line: the end point, not painted
    TRect rect;                  // Rectangle, FillRect, FrameRect, Image; Text: its bounds
    std::vector<QPoint> points;  // Polygon
    std::optional<CanvasShape> shape; // Shape
    QImage image;                // Image
    std::optional<TextRun> text; // Text
};

class RecordingCanvas final : public Canvas {
public:
    explicit RecordingCanvas(int dpi = 96, const TextMetrics* metrics = nullptr);

    const std::vector<CanvasRecord>& Records() const { return records_; }
    // The text outputs alone, in order.
    std::vector<const TextRun*> TextRuns() const;
    void Clear() { records_.clear(); }

protected:
    std::optional<QRegion> SurfaceArea() const override { return std::nullopt; }
    void DoLine(QPoint from, QPoint to) override;
    void DoRectangle(const TRect& rect) override;
    void DoFillRect(const TRect& rect) override;
    void DoFrameRect(const TRect& rect) override;
    void DoPolygon(std::span<const QPoint> points) override;
    void DoShape(const CanvasShape& shape) override;
    void DoImage(const TRect& rect, const QImage& image) override;
    void DoText(const TextRun& run) override;

private:
    CanvasRecord& Add(CanvasRecord::Kind kind);

    std::vector<CanvasRecord> records_;
};
