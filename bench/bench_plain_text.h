#pragma once
// The baselines of the drawing benchmarks: the strings (and lines) that a canvas recorded, drawn again
// by plain QPainter calls in the same fonts at the same places. drawText lays each string out on every
// call; a QStaticText keeps its layout, as the canvas keeps its glyph runs, so it is the fair limit.
#include "platform/recording_canvas.h"

#include <QFont>
#include <QPainter>
#include <QStaticText>
#include <vector>

struct PlainText {
    QFont font;
    QPointF topLeft;  // of the text cell
    QPointF baseline; // where the baseline starts
    QString text;
    QStaticText laidOut; // prepared in font
};

struct PlainPage {
    std::vector<PlainText> texts;
    std::vector<QLine> lines;
};

// What canvas recorded, in Qt's terms: each run's glyph family at its pixel height, without kerning.
inline PlainPage PlainPageOf(const RecordingCanvas& canvas)
{
    PlainPage page;
    for (const CanvasRecord& record : canvas.Records()) {
        if (record.kind == CanvasRecord::Kind::Line) {
            page.lines.emplace_back(record.from, record.to);
            continue;
        }
        if (record.kind != CanvasRecord::Kind::Text || !record.text)
            continue;
        const TextRun& run = *record.text;
        PlainText text;
        text.font = QFont(run.family);
        text.font.setPixelSize(run.font.height < 0 ? -run.font.height : run.metrics.emHeight);
        text.font.setBold(run.font.style & fsBold);
        text.font.setItalic(run.font.style & fsItalic);
        text.font.setKerning(false);
        text.topLeft = QPointF(run.origin);
        text.baseline = QPointF(run.origin.x(), run.origin.y() + run.metrics.ascent);
        text.text = run.text;
        text.laidOut = QStaticText(run.text);
        text.laidOut.setTextFormat(Qt::PlainText);
        text.laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        text.laidOut.prepare(QTransform(), text.font);
        page.texts.push_back(std::move(text));
    }
    return page;
}

// Every string by drawOne(painter, text) in its font, then the lines.
template <typename DrawOne>
void DrawPlainPage(QPainter& painter, const PlainPage& page, DrawOne drawOne)
{
    painter.setPen(Qt::black);
    for (const PlainText& text : page.texts) {
        painter.setFont(text.font);
        drawOne(painter, text);
    }
    for (const QLine& line : page.lines)
        painter.drawLine(line);
}

// Every string by drawText, which lays it out again.
inline void DrawWithDrawText(QPainter& painter, const PlainPage& page)
{
    DrawPlainPage(painter, page, [](QPainter& p, const PlainText& text) { p.drawText(text.baseline, text.text); });
}

// Every string from its laid-out QStaticText.
inline void DrawWithStaticText(QPainter& painter, const PlainPage& page)
{
    DrawPlainPage(painter, page,
                  [](QPainter& p, const PlainText& text) { p.drawStaticText(text.topLeft, text.laidOut); });
}
