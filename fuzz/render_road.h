#pragma once
// The whole road of a user's file, as fuzz_render takes it and as the regression tests of its
// findings replay it. The file is read as the program opens it, then each of its first pages is built
// and drawn the way the preview draws it, at the chosen zoom, into a small view scrolled to the chosen
// place, and onto a recording canvas the way the text search draws it; it is hit-tested at a few
// points with click and move handlers set; at the end the pages are printed on a recording printer.
// Each file gets an engine of its own, so that nothing one file left behind changes the next.
//
// As fuzz input the choices are four bytes before the file:
//   bytes 0-1  the zoom, 0.1 + value × 3.9 / 65535 (little-endian)
//   byte 2     the view's top-left corner on the page: low four bits across, high four bits down, in
//              sixteenths of the page
//   byte 3     a point to hit-test, in sixteenths of the page the same way
#include "barcode/barcode_registration.h"
#include "platform/canvas.h"
#include "platform/printer_recording.h"
#include "platform/recording_canvas.h"
#include "platform/rounding.h"
#include "platform/stream.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/object_draw.h"
#include "report/print_job.h"
#include "report/printer.h"
#include "report/report.h"
#include "start/start.h"

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace render_road {

constexpr std::size_t kChoiceBytes = 4;
constexpr int kPagesDrawn = 4;
constexpr std::size_t kObjectsHit = 3;
constexpr int kViewWidth = 96;
constexpr int kViewHeight = 128;

struct Choices {
    double Zoom = 1;
    int ViewX = 0; // sixteenths of the page
    int ViewY = 0;
    int PointX = 8;
    int PointY = 8;
};

inline Choices ReadChoices(std::span<const std::uint8_t, kChoiceBytes> bytes)
{
    Choices choices;
    choices.Zoom = 0.1 + (bytes[0] | (bytes[1] << 8)) * 3.9 / 65535;
    choices.ViewX = bytes[2] & 15;
    choices.ViewY = bytes[2] >> 4;
    choices.PointX = bytes[3] & 15;
    choices.PointY = bytes[3] >> 4;
    return choices;
}

inline int Sixteenths(std::int32_t length, int parts)
{
    return static_cast<int>(std::int64_t{length} * parts / 16);
}

// The printers of an engine made for one file: a recording printer, so that pages are printed in
// full and nothing one file printed stays for the next.
inline std::unique_ptr<PrinterSystem> RecordingPrinterSystem(RecordingPrinterDevice*& device)
{
    RecordingPrinterSetup setup;
    setup.Papers = {{9, "A4", 2100, 2970}, {11, "A5", 1480, 2100}, {1, "Letter", 2159, 2794}};
    setup.Resolution = 150;
    setup.Margin = 50;
    auto recorder = std::make_unique<RecordingPrinterDevice>(setup);
    device = recorder.get();
    std::vector<std::unique_ptr<PrinterDevice>> devices;
    devices.push_back(std::move(recorder));
    return std::make_unique<PrinterSystem>(std::move(devices));
}

// The page as the preview shows it, its sheet scrolled to the chosen place in a small view, and as the
// text search records it.
inline void DrawPage(TfrEMFPages& pages, int index, const Choices& choices)
{
    TfrPreparedPage& page = pages.Items(index);
    page.Shown = 1;
    const int width = RoundHalfEven32(page.Geometry.PaperW * choices.Zoom);
    const int height = RoundHalfEven32(page.Geometry.PaperH * choices.Zoom);
    const int left = -Sixteenths(width, choices.ViewX);
    const int top = -Sixteenths(height, choices.ViewY);
    const TRect sheet{left, top, ClampToInt(std::int64_t{left} + width), ClampToInt(std::int64_t{top} + height)};
    QImage view(kViewWidth, kViewHeight, QImage::Format_RGB32);
    view.fill(Qt::gray);
    {
        QPainter painter(&view);
        PainterCanvas canvas(painter);
        canvas.SetClipRegion(QRegion(0, 0, kViewWidth, kViewHeight));
        pages.Draw(index, canvas, PageObjectsRect(page, sheet, choices.Zoom));
    }
    RecordingCanvas recording;
    pages.Draw(index, recording, PageObjectsRect(page, TRect{0, 0, width, height}, choices.Zoom));
}

// Clicks and moves at the chosen point and at the corner and centre of the first objects.
inline void HitPage(TfrEMFPages& pages, int index, const Choices& choices)
{
    TfrPreparedPage& page = pages.Items(index);
    std::vector<QPoint> points{{Sixteenths(page.Geometry.PaperW, choices.PointX),
                                Sixteenths(page.Geometry.PaperH, choices.PointY)}};
    if (page.BuiltPage) {
        const auto& objects = page.BuiltPage->Objects;
        for (std::size_t i = 0; i < objects.size() && i < kObjectsHit; ++i) {
            const TfrView& view = *objects[i];
            points.emplace_back(view.Left, view.Top);
            points.emplace_back(ClampToInt((std::int64_t{view.Left} * 2 + view.Width) / 2),
                                ClampToInt((std::int64_t{view.Top} * 2 + view.Height) / 2));
        }
    }
    for (const QPoint& point : points) {
        Qt::CursorShape cursor = Qt::ArrowCursor;
        pages.DispatchObjectMouse(index, point, true, cursor);
        pages.DispatchObjectMouse(index, point, false, cursor);
    }
}

// Drawing a page that is not shown frees its objects.
inline void ReleasePage(TfrEMFPages& pages, int index)
{
    pages.Items(index).Shown = 0;
    RecordingCanvas canvas;
    pages.Draw(index, canvas, TRect{});
}

// The whole road for one file; the number of sheets printed. Errors a user would see in a box end the
// step they arise in; anything else (a crash, undefined behaviour, a leak) is a finding.
inline int Travel(const Choices& choices, std::span<const std::uint8_t> bytes)
{
    RecordingPrinterDevice* printer = nullptr;
    StartedEngine engine({.Printers = RecordingPrinterSystem(printer), .BuildingEngine = false});
    TfrReport report;
    report.ShowProgress = false;
    report.OnObjectClick = [](TfrView*) {};
    report.OnMouseOverObject = [](TfrView*, Qt::CursorShape& cursor) { cursor = Qt::PointingHandCursor; };
    MemoryStream file(bytes.data(), bytes.size());
    try {
        report.PreparedPages->LoadFromStream(&file);
    } catch (const std::exception&) {
        // The pages read before the error are whole: the same as a file that ends after them.
    }
    TfrEMFPages& pages = *report.PreparedPages;
    for (int i = 0; i < pages.Count() && i < kPagesDrawn; ++i) {
        // A damaged page raises once, then shows the objects read before the damage.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                DrawPage(pages, i, choices);
                HitPage(pages, i, choices);
                break;
            } catch (const std::exception&) {
            }
        }
        ReleasePage(pages, i);
    }
    try {
        // As the print dialog would, with the recording printer chosen.
        engine.ReportPrinter->SelectPrinter(0);
        PrintJobLoop(report, "1-" + std::to_string(kPagesDrawn), 1, true, parAll);
    } catch (const std::exception&) {
    }
    return static_cast<int>(printer->Pages().size());
}

} // namespace render_road
