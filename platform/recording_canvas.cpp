/*
 * Turns each drawing call into one record at the end of a list. Add copies the canvas state of
 * that moment, and the calling hook then fills the fields its kind uses, so later changes of pen,
 * brush or clip do not touch earlier records.
 */
#include "platform/recording_canvas.h"

RecordingCanvas::RecordingCanvas(int dpi, const TextMetrics* metrics)
    : Canvas(CanvasKind::Metafile, dpi, dpi, metrics)
{
}

// The pointers lead into records_, so they hold only until the next drawing call or Clear.
std::vector<const TextRun*> RecordingCanvas::TextRuns() const
{
    std::vector<const TextRun*> runs;
    for (const CanvasRecord& record : records_)
        if (record.text)
            runs.push_back(&*record.text);
    return runs;
}

// The reference is good only until the next Add, which may move the whole vector, so each hook
// fills its record at once.
CanvasRecord& RecordingCanvas::Add(CanvasRecord::Kind kind)
{
    CanvasRecord& record = records_.emplace_back();
    record.kind = kind;
    record.pen = GetPen();
    record.brush = GetBrush();
    record.backgroundMode = GetBackgroundMode();
    record.backgroundColor = GetBackgroundColor();
    record.fillMode = GetFillMode();
    // Without a clip the field stays unset, which keeps "no clipping" apart from an empty region.
    if (HasClipRegion())
        record.clip = GetClipRegion();
    return record;
}

void RecordingCanvas::DoLine(QPoint from, QPoint to)
{
    CanvasRecord& record = Add(CanvasRecord::Kind::Line);
    record.from = from;
    record.to = to;
}

void RecordingCanvas::DoRectangle(const TRect& rect)
{
    Add(CanvasRecord::Kind::Rectangle).rect = rect;
}

void RecordingCanvas::DoFillRect(const TRect& rect)
{
    Add(CanvasRecord::Kind::FillRect).rect = rect;
}

void RecordingCanvas::DoFrameRect(const TRect& rect)
{
    Add(CanvasRecord::Kind::FrameRect).rect = rect;
}

void RecordingCanvas::DoPolygon(std::span<const QPoint> points)
{
    Add(CanvasRecord::Kind::Polygon).points.assign(points.begin(), points.end());
}

void RecordingCanvas::DoShape(const CanvasShape& shape)
{
    Add(CanvasRecord::Kind::Shape).shape = shape;
}

void RecordingCanvas::DoImage(const TRect& rect, const QImage& image)
{
    CanvasRecord& record = Add(CanvasRecord::Kind::Image);
    record.rect = rect;
    record.image = image;
}

void RecordingCanvas::DoText(const TextRun& run)
{
    CanvasRecord& record = Add(CanvasRecord::Kind::Text);
    record.rect = run.bounds;
    record.text = run;
}
