// Text layout of the text object: wrapping at scale 1 on a 96-dpi measuring canvas, the Russian
// hyphenation of WordBreak, the width measuring of AutoWidth and the scaled and rotated fonts.
#include "platform/codepage.h"
#include "platform/recording_canvas.h"
#include "platform/rounding.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/object_draw.h"
#include "report/stream_primitives.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

constexpr int kRotated = 900; // tenths of a degree
// Canvases limit font heights to this many pixels; damaged sizes are cut to it before selecting.
constexpr int kMaxFontPixels = 4000;

bool IsWordDelimiter(char c)
{
    return c == ' ' || c == ',' || c == '-' || c == '.';
}

// Whether c is a capital Russian vowel letter in code page 1251 (the ten bytes below); words are
// hyphenated around the vowels.
bool IsVowel(char c)
{
    switch (static_cast<unsigned char>(c)) {
    case 0xA8: case 0xC0: case 0xC5: case 0xC8: case 0xCE:
    case 0xD3: case 0xDB: case 0xDD: case 0xDE: case 0xDF:
        return true;
    default:
        return false;
    }
}

// The hard and soft signs Ъ Ь.
bool IsSign(char c)
{
    return static_cast<unsigned char>(c) == 0xDA || static_cast<unsigned char>(c) == 0xDC;
}

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Breaks paragraphs into lines no wider than a width, as the stored layouts did: lines break at
// the last space, or inside a word at its hyphenation points (WordBreak), or at the character that
// overflows; every paragraph's last line carries the paragraph mark.
class ParagraphWrapper {
public:
    ParagraphWrapper(const Canvas& canvas, std::int64_t maxWidth, bool wordBreak, std::int64_t position,
                     std::int64_t pitch, StringList& out)
        : canvas_(canvas), maxWidth_(maxWidth), wordBreak_(wordBreak), position_(position), pitch_(pitch), out_(out)
    {
    }

    void Emit(std::string text)
    {
        out_.push_back(std::move(text));
        position_ += pitch_;
    }

    std::int64_t Position() const { return position_; }

    // Positions are 1-based character indexes of s.
    void Wrap(const std::string& s)
    {
        s_ = &s;
        const int length = static_cast<int>(s.size());
        const bool hasBreak = s.find_first_of("\r\n") != std::string::npos;
        if (!hasBreak && (length <= 1 || canvas_.TextWidth(s) <= maxWidth_)) {
            Emit(s + ParagraphMark);
            return;
        }
        int start = 1;
        int brk = 1;
        int i = 1;
        while (i <= length) {
            if (IsLineBreak(At(i))) {
                // Consecutive line breaks count as one.
                Emit(Range(start, i - 1) + ParagraphMark);
                while (i < length && IsLineBreak(At(i)))
                    ++i;
                start = i;
                brk = i;
                if (IsLineBreak(At(i)))
                    return; // the text ended with line breaks
                continue;
            }
            if (At(i) != ' ' && Width(start, i) > maxWidth_) {
                bool hyphenated = false;
                if (wordBreak_) {
                    int j = i;
                    while (j <= length && !IsWordDelimiter(At(j)))
                        ++j;
                    const std::vector<int> points = HyphenPoints(Range(brk + 1, j - 1));
                    if (!points.empty()) {
                        const int overflow = i;
                        i = brk;
                        for (int p : points) {
                            if (canvas_.TextWidth(Range(start, brk + p) + '-') > maxWidth_)
                                break;
                            hyphenated = true;
                            i = brk + p;
                        }
                        if (!hyphenated && brk <= start) {
                            // A word that begins the line and whose first syllable does not fit: cut
                            // at the overflowing character as without WordBreak, or the line would
                            // never end.
                            i = overflow;
                            brk = start;
                        } else {
                            brk = i;
                        }
                    }
                }
                if (!wordBreak_ && brk == start)
                    brk = i;
                if (hyphenated) {
                    Emit(Range(start, brk) + '-');
                } else if (At(brk) == ' ') {
                    Emit(Range(start, brk - 1)); // the space is dropped
                } else {
                    if (brk == start)
                        brk = i;
                    Emit(Range(start, brk - 1));
                    --brk;
                }
                start = brk + 1;
                brk = start;
            }
            if (At(i) == ' ')
                brk = i;
            ++i;
        }
        Emit(Range(start, length) + ParagraphMark);
    }

private:
    char At(int position) const
    {
        return position >= 1 && position <= static_cast<int>(s_->size()) ? (*s_)[static_cast<std::size_t>(position - 1)]
                                                                          : '\0';
    }
    std::string Range(int from, int to) const
    {
        from = std::max(from, 1);
        to = std::min(to, static_cast<int>(s_->size()));
        if (to < from)
            return {};
        return s_->substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
    }
    int Width(int from, int to) const
    {
        const std::string_view s(*s_);
        from = std::max(from, 1);
        to = std::min(to, static_cast<int>(s.size()));
        if (to < from)
            return 0;
        return canvas_.TextWidth(s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1)));
    }

    const Canvas& canvas_;
    std::int64_t maxWidth_;
    bool wordBreak_;
    std::int64_t position_;
    std::int64_t pitch_;
    StringList& out_;
    const std::string* s_ = nullptr;
};

} // namespace

int PixelHeightAt96(std::int32_t points)
{
    return RoundHalfEven32(static_cast<double>(std::int64_t{points} * 96) / 72);
}

Font CanvasFont(const StoredFont& stored)
{
    Font font;
    font.name = stored.Name;
    font.size = stored.Size;
    font.style = FontStylesToStyleWord(stored.Style);
    font.color = stored.Color;
    font.charset = stored.Charset;
    return font;
}

MeasureBitmapCanvas::MeasureBitmapCanvas(const TfrGlobals& engine)
    : painter_(engine.MeasureBitmap.get()), canvas_(painter_)
{
}


Font CreateRotatedFont(const Font& font)
{
    Font rotated = font;
    rotated.escapement = kRotated;
    return rotated;
}

std::vector<int> HyphenPoints(const std::string& word)
{
    const std::string w = UpperCase1251(word);
    std::vector<int> points;
    const int length = static_cast<int>(w.size());
    if (length < 4)
        return points;
    // 1-based as the rules are written.
    const auto at = [&](int i) { return w[static_cast<std::size_t>(i - 1)]; };
    for (int i = 2; i <= length - 2; ++i) {
        const bool point = IsVowel(at(i)) ? (IsVowel(at(i + 1)) || IsVowel(at(i + 2)))
                                          : ((IsSign(at(i)) && !IsWordDelimiter(at(i + 2))) ||
                                             (!IsVowel(at(i + 1)) && !IsSign(at(i + 1)) && IsVowel(at(i + 2))));
        if (point)
            points.push_back(i);
    }
    return points;
}

void TfrMemoView::SelectScaledFont(Canvas& canvas) const
{
    canvas.SetBackgroundMode(bkTransparent);
    ::Font font = CanvasFont(Font);
    if (!ToPrinter) {
        // Whole pixels of the size at 96 dpi: rounded at scale 1, cut toward zero at any other.
        const double pixels = static_cast<double>(std::int64_t{Font.Size} * 96) / 72 * ZoomY;
        const double height = ZoomY == 1 ? RoundHalfEvenValue(pixels) : std::trunc(pixels);
        font.height = -static_cast<int>(std::clamp<double>(height, -kMaxFontPixels, kMaxFontPixels));
    }
    canvas.SetFont(font);
}

void TfrMemoView::WrapText()
{
    // Only extents are taken from the measuring canvas; a recording one paints nothing.
    RecordingCanvas canvas(96);
    ::Font font = CanvasFont(Font);
    const int pixelHeight = PixelHeightAt96(Font.Size);
    font.height = -std::clamp(pixelHeight, -kMaxFontPixels, kMaxFontPixels);
    canvas.SetTextCharacterExtra(CharSpacing);
    const TfrGlobals& engine = Globals();
    StringList& buffer = *engine.WrapBuffer;
    buffer.clear();

    const bool rotated = (Alignment & frtaVertical) != 0;
    if (rotated)
        font = CreateRotatedFont(font);
    canvas.SetFont(font);
    const std::int64_t pitch = std::int64_t{LineSpacing} + pixelHeight;
    const std::int64_t origin = rotated ? std::int64_t{Left} + GapX : std::int64_t{Top} + GapY;
    const std::int64_t maxWidth = rotated ? Height - 2 * std::int64_t{GapY} : Width - 2 * std::int64_t{GapX};
    ParagraphWrapper wrapper(canvas, maxWidth, (Flags & memo_flag::kWordBreak) != 0, origin, pitch, buffer);

    const bool longExpression = engine.RenderMode == rmDesign && !rotated && ExpandedMemo.size() == 1 &&
                                !ExpandedMemo[0].empty() && ExpandedMemo[0][0] == '[' &&
                                canvas.TextWidth(ExpandedMemo[0]) > maxWidth;
    if (longExpression) {
        // A single long expression shows unbroken in a template.
        wrapper.Emit(ExpandedMemo[0]);
    } else {
        for (const std::string& line : ExpandedMemo) {
            if (PreWrapped)
                wrapper.Emit(line);
            else if (Flags & memo_flag::kWordWrap)
                wrapper.Wrap(line);
            else
                wrapper.Emit(rotated ? line : line + ParagraphMark); // rotated lines get no mark
        }
    }
    TextHeight = ClampToInt(wrapper.Position() - (rotated ? Left : Top) + (rotated ? GapX : GapY));
    LinePitch = ClampToInt(pitch);
}

std::int32_t TfrMemoView::MeasureWidth(const StringList& lines)
{
    std::string text = StringListText(lines);
    if (text.find(ParagraphMark) != std::string::npos)
        text.erase(std::remove(text.begin(), text.end(), ParagraphMark), text.end());
    if (text.size() > 2 && text.ends_with("\r\n"))
        text.resize(text.size() - 2);
    Canvas& canvas = *DrawCanvas;
    SelectScaledFont(canvas);
    canvas.SetTextCharacterExtra(RoundHalfEven32(CharSpacing * ZoomX));
    // Measured as the platform draws text: "&" marks a prefix.
    const TRect bounds = canvas.MeasureText(text, TRect{0, 0, Width, Height}, 0);
    return RoundHalfEven32(bounds.Right / ZoomX + FrameWidth + 2.0 * GapX + 1);
}
