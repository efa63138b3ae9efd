#include "platform/text_metrics.h"

#include "platform/codepage.h"
#include "platform/rounding.h"
#include "platform/symbol_fonts.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontInfo>
#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <unordered_map>

namespace {

constexpr int kMaxPixelHeight = 4000;
// Characters below this code are cached in arrays: Latin, Greek and Cyrillic, which the single-byte
// code pages decode to; the rest go to a hash.
constexpr char16_t kArrayCachedChars = 0x500;
// Caches are dropped when they grow past this many faces (zooming through many sizes).
constexpr std::size_t kMaxCachedFaces = 512;

// A big-endian field of a font table (int16 or uint16), or the fallback when the table is short.
template <typename Field>
int TableValue(const QByteArray& table, int offset, int fallback)
{
    // Both bytes of the field must lie inside the table: offset 74 needs at least 76 bytes. A
    // table the font lacks arrives empty and takes the fallback too.
    if (offset + 2 > table.size())
        return fallback;
    return qFromBigEndian<Field>(table.constData() + offset);
}

// The character beyond the basic plane whose surrogate pair starts at i, or 0.
char32_t PairAt(QStringView text, qsizetype i)
{
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[i], text[i + 1]);
    return 0;
}

// One installed face (family, bold, italic) in font units, shared by all its sizes.
struct DesignFace {
    QString family;
    QRawFont raw; // at a pixel size of one em in font units, unhinted
    double unitsPerEm = 2048;
    int winAscent = 0;
    int winDescent = 0;
    int lineGap = 0;
    int hheaAscender = 0;
    int hheaDescender = 0;
    int averageWidth = 0;
    int maxAdvance = 0;
    int underlinePosition = 0;
    int underlineThickness = 0;
    int strikeOutPosition = 0;
    int strikeOutSize = 0;

    struct Glyph {
        quint32 index = 0;
        double advance = 0; // font units
    };
    mutable std::array<Glyph, kArrayCachedChars> low{};
    mutable std::array<bool, kArrayCachedChars> lowKnown{};
    mutable std::unordered_map<char32_t, Glyph> high;

    // A character of the basic plane, or one beyond it (which symbol fonts decode to); a lone
    // surrogate has no glyph.
    Glyph Lookup(char32_t c) const
    {
        if (c < kArrayCachedChars && lowKnown[c])
            return low[c];
        if (c >= kArrayCachedChars) {
            const auto found = high.find(c);
            if (found != high.end())
                return found->second;
        }
        Glyph glyph;
        if (c <= 0xFFFF && QChar::isSurrogate(c)) {
            glyph = Glyph{};
        } else {
            const char16_t units[2] = {QChar::requiresSurrogates(c) ? QChar::highSurrogate(c) : char16_t(c),
                                       QChar::requiresSurrogates(c) ? QChar::lowSurrogate(c) : char16_t(0)};
            const QChar* chars = reinterpret_cast<const QChar*>(units);
            quint32 indexes[2] = {0, 0};
            int count = 2;
            raw.glyphIndexesForChars(chars, QChar::requiresSurrogates(c) ? 2 : 1, indexes, &count);
            QPointF advance;
            raw.advancesForGlyphIndexes(indexes, &advance, 1, QRawFont::UseDesignMetrics);
            glyph = Glyph{indexes[0], advance.x()};
        }
        if (c < kArrayCachedChars) {
            low[c] = glyph;
            lowKnown[c] = true;
        } else {
            high.emplace(c, glyph);
        }
        return glyph;
    }
};

std::shared_ptr<DesignFace> LoadDesignFace(const QString& name, bool bold, bool italic)
{
    QFont request(name);
    request.setBold(bold);
    request.setItalic(italic);
    request.setKerning(false);
    request.setHintingPreference(QFont::PreferNoHinting);
    // A provisional size, just to obtain the raw font; the size in font units replaces it below.
    request.setPixelSize(100);
    auto face = std::make_shared<DesignFace>();
    // Font matching may substitute another family, so this records the one resolved and not the
    // one asked for.
    face->family = QFontInfo(request).family();
    face->raw = QRawFont::fromFont(request);
    // A face without a usable font keeps its zero metrics; FontTextMetrics::Face checks for a zero
    // cell height before dividing by it.
    if (!face->raw.isValid())
        return face;
    face->unitsPerEm = face->raw.unitsPerEm() > 0 ? face->raw.unitsPerEm() : 2048;
    // Must precede the fallbacks below: ascent, descent and widths are reported in pixels at the
    // current size, and at this size one pixel is one font unit.
    face->raw.setPixelSize(face->unitsPerEm);

    const QByteArray os2 = face->raw.fontTable("OS/2");
    const QByteArray hhea = face->raw.fontTable("hhea");
    const QByteArray post = face->raw.fontTable("post");
    const int fallbackAscent = RoundHalfEven32(face->raw.ascent());
    const int fallbackDescent = RoundHalfEven32(face->raw.descent());
    face->winAscent = TableValue<quint16>(os2, 74, fallbackAscent);
    face->winDescent = TableValue<quint16>(os2, 76, fallbackDescent);
    face->averageWidth = TableValue<qint16>(os2, 2, RoundHalfEven32(face->raw.averageCharWidth()));
    face->strikeOutSize = TableValue<qint16>(os2, 26, RoundHalfEven32(face->unitsPerEm / 20));
    face->strikeOutPosition = TableValue<qint16>(os2, 28, RoundHalfEven32(face->unitsPerEm / 4));
    face->hheaAscender = TableValue<qint16>(hhea, 4, face->winAscent);
    // The descender counts upward from the baseline and is normally negative, hence the negated
    // fallback. When both hhea values fall back, the external leading computed from them reduces
    // to the line gap.
    face->hheaDescender = TableValue<qint16>(hhea, 6, -face->winDescent);
    face->lineGap = TableValue<qint16>(hhea, 8, 0);
    face->maxAdvance = TableValue<quint16>(hhea, 10, RoundHalfEven32(face->raw.maxCharWidth()));
    face->underlinePosition = TableValue<qint16>(post, 8, -RoundHalfEven32(face->unitsPerEm / 10));
    face->underlineThickness = TableValue<qint16>(post, 10, RoundHalfEven32(face->unitsPerEm / 20));
    return face;
}

class InstalledFace final : public FontFace {
public:
    InstalledFace(std::shared_ptr<const DesignFace> design, int emHeight)
        : design_(std::move(design)), scale_(emHeight / design_->unitsPerEm)
    {
        family_ = design_->family;
        glyphFont_ = design_->raw;
        if (glyphFont_.isValid())
            glyphFont_.setPixelSize(emHeight);
        const DesignFace& d = *design_;
        FontMetrics& m = metrics_;
        m.emHeight = emHeight;
        m.ascent = Scaled(d.winAscent);
        m.descent = Scaled(d.winDescent);
        // Ascent and descent are rounded separately and then added. With 1854 and 434 units of
        // 2048 at em 16 they give 14 and 3, so the height is 17, although 2288 units scaled at
        // once would round to 18.
        m.height = m.ascent + m.descent;
        m.internalLeading = m.height - emHeight;
        // The part of the line gap that the win cell does not already cover. A cell taller than
        // the hhea extent uses the gap up, and a negative rest becomes 0 in the next line.
        const int extraGap = d.lineGap - ((d.winAscent + d.winDescent) - (d.hheaAscender - d.hheaDescender));
        m.externalLeading = std::max(0, Scaled(extraGap));
        m.averageCharWidth = Scaled(d.averageWidth);
        m.maxCharWidth = Scaled(d.maxAdvance);
        m.underlineThickness = std::max(1, Scaled(d.underlineThickness));
        // The font gives the position upward from the baseline, while the offset counts downward,
        // hence the sign. The lower limit of 1 keeps the line off the baseline at small sizes.
        m.underlineOffset = std::max(1, Scaled(-d.underlinePosition));
        m.strikeOutThickness = std::max(1, Scaled(d.strikeOutSize));
        m.strikeOutOffset = std::max(1, Scaled(d.strikeOutPosition));
        // -1 marks an advance not yet measured; the zeros from initialisation would pass for
        // cached widths.
        lowAdvance_.fill(-1);
    }

    void Advances(QStringView text, std::vector<int>& out) const override
    {
        out.resize(static_cast<std::size_t>(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (const char32_t pair = PairAt(text, i)) {
                out[static_cast<std::size_t>(i)] = Scaled(design_->Lookup(pair).advance);
                out[static_cast<std::size_t>(++i)] = 0;
                continue;
            }
            out[static_cast<std::size_t>(i)] = Advance(text[i].unicode());
        }
    }

    // A pair's glyph stands on its first unit; the second draws the blank of a space, which covers
    // nothing, so that every unit keeps a glyph and a position.
    void Glyphs(QStringView text, std::vector<quint32>& out) const override
    {
        out.resize(static_cast<std::size_t>(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (const char32_t pair = PairAt(text, i)) {
                out[static_cast<std::size_t>(i)] = design_->Lookup(pair).index;
                out[static_cast<std::size_t>(++i)] = design_->Lookup(U' ').index;
                continue;
            }
            out[static_cast<std::size_t>(i)] = design_->Lookup(text[i].unicode()).index;
        }
    }

    const QRawFont& GlyphFont() const override { return glyphFont_; }

private:
    int Scaled(double units) const { return RoundHalfEven32(units * scale_); }

    int Advance(char16_t c) const
    {
        if (c < kArrayCachedChars && lowAdvance_[c] >= 0)
            return lowAdvance_[c];
        // Every character advances by its own design width rounded at this size: no kerning, no
        // fractional positions, so a string is as wide as the sum of its characters.
        const int advance = Scaled(design_->Lookup(c).advance);
        if (c < kArrayCachedChars)
            lowAdvance_[c] = advance;
        return advance;
    }

    std::shared_ptr<const DesignFace> design_;
    double scale_;
    QRawFont glyphFont_;
    mutable std::array<int, kArrayCachedChars> lowAdvance_{};
};

// The sign is kept because it selects em or cell height. Limiting the value before Face negates it
// also keeps the smallest int from overflowing.
int ClampHeight(int pixelHeight)
{
    return std::clamp(pixelHeight, -kMaxPixelHeight, kMaxPixelHeight);
}

FontTextMetrics& InstalledFonts()
{
    // Never destroyed: its Qt font objects must not outlive the application, so its caches are
    // emptied when the application object goes (see FontTextMetrics::FontTextMetrics).
    static FontTextMetrics* const installed = new FontTextMetrics;
    return *installed;
}

// Null selects the installed fonts; set and restored by ScopedTextMetrics.
const TextMetrics* g_currentMetrics = nullptr;
// Non-owning: the constructor of FontTextMetrics adds its caches and the destructor removes them,
// so the cleanup routine meets living ones.
std::vector<FontTextMetrics::Caches*> g_liveCaches;

} // namespace

int FontFace::Width(QStringView text) const
{
    std::vector<int> advances;
    Advances(text, advances);
    int width = 0;
    for (int advance : advances)
        width += advance;
    return width;
}

// Two levels: designs by name and style, and sized faces by design and em height. A design's
// address can serve as a key because the face stored under it keeps that design alive.
struct FontTextMetrics::Caches {
    // Keyed by the face name's bytes as the font holds them: a lookup decodes nothing.
    std::map<std::tuple<std::string, bool, bool>, std::shared_ptr<DesignFace>, std::less<>> designs;
    std::map<std::tuple<const DesignFace*, int>, std::shared_ptr<InstalledFace>> faces;

    void Clear()
    {
        faces.clear();
        designs.clear();
    }
};

FontTextMetrics::FontTextMetrics() : caches_(std::make_unique<Caches>())
{
    g_liveCaches.push_back(caches_.get());
    static bool cleanupRegistered = false;
    if (!cleanupRegistered) {
        cleanupRegistered = true;
        // Registered once for the whole process. The routine walks the list when it runs, so
        // backends created after the registration are covered as well.
        qAddPostRoutine([] {
            for (Caches* caches : g_liveCaches)
                caches->Clear();
        });
    }
}

FontTextMetrics::~FontTextMetrics()
{
    std::erase(g_liveCaches, caches_.get());
}

std::shared_ptr<const FontFace> FontTextMetrics::Face(const Font& font, int pixelHeight) const
{
    const bool bold = (font.style & fsBold) != 0;
    const bool italic = (font.style & fsItalic) != 0;
    // Symbol fonts draw and measure with the family that has their characters.
    static const std::string symbolFamily = SymbolFontFamily().toStdString();
    const std::string& name = SymbolFontOf(font.name, font.charset) != SymbolFont::None ? symbolFamily : font.name;
    const auto key = std::forward_as_tuple(name, bold, italic);
    auto found = caches_->designs.find(key);
    if (found == caches_->designs.end())
        found = caches_->designs.emplace(key, LoadDesignFace(FromProgramText(name), bold, italic)).first;
    const std::shared_ptr<DesignFace>& design = found->second;

    const int height = ClampHeight(pixelHeight);
    int emHeight = -height;
    if (height > 0) {
        const int cellUnits = design->winAscent + design->winDescent;
        emHeight = cellUnits > 0 ? RoundHalfEven32(height * design->unitsPerEm / cellUnits) : height;
    }
    emHeight = std::max(emHeight, 1);

    if (caches_->faces.size() >= kMaxCachedFaces)
        caches_->faces.clear();
    auto& face = caches_->faces[std::make_tuple(design.get(), emHeight)];
    if (!face)
        face = std::make_shared<InstalledFace>(design, emHeight);
    return face;
}

namespace {

class FixedFace final : public FontFace {
public:
    FixedFace(int charWidth, int ascent, int descent, int emHeight, std::shared_ptr<const FontFace> glyphs)
        : charWidth_(charWidth), glyphs_(std::move(glyphs))
    {
        family_ = glyphs_->Family();
        metrics_.emHeight = emHeight;
        metrics_.ascent = ascent;
        metrics_.descent = descent;
        metrics_.height = ascent + descent;
        metrics_.internalLeading = metrics_.height - emHeight;
        metrics_.averageCharWidth = charWidth;
        metrics_.maxCharWidth = charWidth;
    }

    // A surrogate pair is one character.
    void Advances(QStringView text, std::vector<int>& out) const override
    {
        out.assign(static_cast<std::size_t>(text.size()), charWidth_);
        for (qsizetype i = 0; i + 1 < text.size(); ++i)
            if (PairAt(text, i))
                out[static_cast<std::size_t>(++i)] = 0;
    }
    void Glyphs(QStringView text, std::vector<quint32>& out) const override { glyphs_->Glyphs(text, out); }
    const QRawFont& GlyphFont() const override { return glyphs_->GlyphFont(); }

private:
    int charWidth_;
    std::shared_ptr<const FontFace> glyphs_;
};

} // namespace

FixedWidthTextMetrics::FixedWidthTextMetrics(int charWidth, int ascent, int descent)
    : charWidth_(charWidth), ascent_(ascent), descent_(descent)
{
}

std::shared_ptr<const FontFace> FixedWidthTextMetrics::Face(const Font& font, int pixelHeight) const
{
    const int height = ClampHeight(pixelHeight);
    const int emHeight = std::max(1, height < 0 ? -height : (height > 0 ? ascent_ + descent_ : 1));
    Font mono = font;
    if (SymbolFontOf(font.name, font.charset) == SymbolFont::None)
        mono.name = "Liberation Mono";
    return std::make_shared<FixedFace>(charWidth_, ascent_, descent_, emHeight,
                                       InstalledFonts().Face(mono, -emHeight));
}

const TextMetrics& CurrentTextMetrics()
{
    return g_currentMetrics ? *g_currentMetrics : InstalledFonts();
}

// Keeps the address of metrics, which must outlive this object. Scopes must end in the reverse
// order of their creation, since each puts back the backend it found.
ScopedTextMetrics::ScopedTextMetrics(const TextMetrics& metrics) : previous_(g_currentMetrics)
{
    g_currentMetrics = &metrics;
}

ScopedTextMetrics::~ScopedTextMetrics()
{
    g_currentMetrics = previous_;
}
