#pragma once
// Prepared-report files for the preview's tests: pages of custom paper whose object streams hold only
// their version byte, so they show as blank sheets; and the preview window's parts by their names.
#include "platform/stream.h"
#include "report/prepared_pages.h"
#include "tests/viewer/named_part.h"
#include "viewer/preview_form.h"
#include "viewer/toolbar.h"

#include <QAction>
#include <QApplication>
#include <QSize>
#include <QWheelEvent>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace preview_fixture {

// paperTenthsMm: each page's paper width and height in 0.1 mm; printerName in the program code page.
inline std::vector<std::uint8_t> PreparedFile(const std::vector<QSize>& paperTenthsMm,
                                              const std::string& printerName = {})
{
    MemoryStream file;
    file.WriteU8(25); // version
    file.WriteU8(0);  // page streams stored plain
    file.WriteU16(static_cast<std::uint16_t>(printerName.size()));
    file.WriteBytes(printerName);
    file.WriteU8(0);
    file.WriteI32(static_cast<std::int32_t>(paperTenthsMm.size()));
    for (const QSize& paper : paperTenthsMm) {
        const std::int64_t start = file.Position();
        file.WriteI32(0); // end position, filled in below
        file.WriteI16(256);
        file.WriteI32(paper.width());
        file.WriteI32(paper.height());
        file.WriteU8(0);  // portrait
        file.WriteI32(-1); // default bin
        file.WriteU8(1);  // margins kept on the whole sheet
        for (int i = 0; i < 4; ++i)
            file.WriteI32(0);
        file.WriteU8(25); // the page stream: its version byte and no object
        const std::int64_t end = file.Position();
        file.Seek(start);
        file.WriteI32(static_cast<std::int32_t>(end));
        file.Seek(end);
    }
    file.WriteU8(0); // info marker
    return file.Data();
}

inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const std::vector<std::uint8_t>& bytes)
{
    const QString path = dir.filePath(name);
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Reads the pages of a file made by PreparedFile into pages.
inline void Load(TfrEMFPages& pages, const std::vector<std::uint8_t>& bytes)
{
    MemoryStream stream(bytes);
    pages.LoadFromStream(&stream);
}

// Gives every page exact sizes in report units, so that layout numbers are round.
inline void SetPageSizes(TfrEMFPages& pages, const std::vector<QSize>& reportUnits)
{
    for (int i = 0; i < pages.Count(); ++i) {
        TfrPrinterGeometry& g = pages.Items(i).Geometry;
        g.PaperW = g.PrintW = reportUnits[static_cast<std::size_t>(i)].width();
        g.PaperH = g.PrintH = reportUnits[static_cast<std::size_t>(i)].height();
        g.OffsetX = g.OffsetY = 0;
    }
}

// One wheel event over target; 120 is a notch, negative scrolls down.
inline void Wheel(QWidget* target, int delta)
{
    const QPointF at(3, 3);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// A toolbar button of the preview window by its form name (ZoomBtn, PrintBtn...).
inline TfrTBButton* ToolButton(const TfrPreviewForm& form, const char* name)
{
    return Named<TfrTBButton>(form.Toolbar(), name);
}

// An item of the preview window's zoom menu by its form name (N501, N1...).
inline QAction* ZoomItem(const TfrPreviewForm& form, const char* name)
{
    return Named<QAction>(form.ZoomMenu(), name);
}

} // namespace preview_fixture
