#pragma once
// Text measured the way the stored layouts were: integer advances per character, no kerning, no
// ligatures, and GDI-style integer ascent, descent and leading. Two backends: the installed fonts
// (Arial, Times New Roman and Courier New reach their metric-compatible Liberation faces through
// fontconfig's aliases), and a fixed-width one for layout tests that must not depend on fonts.
// Symbol fonts (symbol_fonts.h) measure and draw with the family that has their characters, and a
// character beyond the basic plane is one advance on its first UTF-16 unit.
// Faces are cached; the caches belong to the GUI thread.
#include "platform/font.h"

#include <QRawFont>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

// Metrics of one font at one pixel size, in whole pixels.
struct FontMetrics {
    int emHeight = 0;        // the em square: Height = -emHeight selects this size
    int ascent = 0;          // baseline to the cell's top
    int descent = 0;         // baseline to the cell's bottom
    int height = 0;          // ascent + descent
    int internalLeading = 0; // height - emHeight
    int externalLeading = 0;
    int averageCharWidth = 0;
    int maxCharWidth = 0;
    int underlineOffset = 1;    // baseline to the top of the underline, downward
    int underlineThickness = 1;
    int strikeOutOffset = 3;    // baseline to the top of the strike-out line, upward
    int strikeOutThickness = 1;
};

// One font at one pixel size.
class FontFace {
public:
    virtual ~FontFace() = default;
    const FontMetrics& Metrics() const { return metrics_; }
    // The family whose glyphs and metrics are used (the alias's target, e.g. "Liberation Sans").
    const QString& Family() const { return family_; }
    // The advance of each UTF-16 unit of text, in pixels; out gets one entry per unit.
    virtual void Advances(QStringView text, std::vector<int>& out) const = 0;
    // Sum of the advances.
    int Width(QStringView text) const;
    // The glyphs that draw text in this face: one index per UTF-16 unit, from GlyphFont().
    virtual void Glyphs(QStringView text, std::vector<quint32>& out) const = 0;
    virtual const QRawFont& GlyphFont() const = 0;

protected:
    FontMetrics metrics_;
    QString family_;
};

class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // The face of font for a selected height in the sense of Font::height (below 0 the em height,
    // above 0 the cell height). Heights beyond 4000 pixels are limited to it.
    virtual std::shared_ptr<const FontFace> Face(const Font& font, int pixelHeight) const = 0;
};

// The installed fonts, through Qt and fontconfig.
class FontTextMetrics final : public TextMetrics {
public:
    FontTextMetrics();
    ~FontTextMetrics() override;
    std::shared_ptr<const FontFace> Face(const Font& font, int pixelHeight) const override;

    struct Caches; // faces by name, style and size; emptied when the application object goes

private:
    std::unique_ptr<Caches> caches_;
};

// Every character charWidth pixels wide; ascent and descent fixed whatever the size, the em height
// as requested (a cell height request takes ascent + descent). Glyphs are drawn from Liberation Mono,
// a symbol font's from the symbol family.
class FixedWidthTextMetrics final : public TextMetrics {
public:
    FixedWidthTextMetrics(int charWidth, int ascent, int descent);
    std::shared_ptr<const FontFace> Face(const Font& font, int pixelHeight) const override;

private:
    int charWidth_;
    int ascent_;
    int descent_;
};

// The backend that canvases measure with unless they were given one: the installed fonts, or what
// the innermost living ScopedTextMetrics chose.
const TextMetrics& CurrentTextMetrics();

// Chooses the backend of CurrentTextMetrics() for its lifetime (a test selects the fixed-width one).
class ScopedTextMetrics {
public:
    explicit ScopedTextMetrics(const TextMetrics& metrics);
    ~ScopedTextMetrics();
    ScopedTextMetrics(const ScopedTextMetrics&) = delete;
    ScopedTextMetrics& operator=(const ScopedTextMetrics&) = delete;

private:
    const TextMetrics* previous_;
};
