#include "report/view.h"

#include "building/script/parser.h"
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/stream_primitives.h"

#include <QWidget>
#include <cmath>

namespace {

// Widths up to this many whole units are stored as themselves.
constexpr std::int32_t kLargestWholeFrameWidth = 10;
// The smallest stored value that means thousandths of a unit.
constexpr std::int32_t kSmallestThousandths = kLargestWholeFrameWidth + 1;

constexpr int kMaxGeneratedNameNumber = 10000;

bool DialogFormHasComponent(const TfrGlobals* engine, const std::string& name)
{
    if (!engine)
        return false;
    const auto& form = engine->DialogForm;
    if (!form)
        return false;
    for (const QObject* child : form->findChildren<QObject*>()) {
        if (SameText1251(ToProgramText(child->objectName()), name))
            return true;
    }
    return false;
}

} // namespace

TfrView::TfrView(TfrGlobals* engine) : engine_(engine) {}
TfrView::~TfrView() = default;

TfrGlobals& TfrView::Globals() const
{
    return EngineMadeUnder(engine_, "The report object");
}

bool TfrView::GlobalsStillRunning() const
{
    return EngineAlive(engine_);
}

float TfrView::DecodeFrameWidth(std::int32_t stored)
{
    // Stored 10 means 10 units, but 11 means 0.011 and 1500 means 1.5. Zero and negative values
    // also count as whole units.
    if (stored <= kLargestWholeFrameWidth)
        return static_cast<float>(stored);
    return static_cast<float>(stored / 1000.0);
}

std::int32_t TfrView::EncodeFrameWidth(float width)
{
    const double value = width;
    // 2 is stored as 2, while 12 goes on to become 12000, since a stored 12 would be read back as
    // 0.012.
    if (value == std::floor(value) && value <= kLargestWholeFrameWidth)
        return RoundHalfEven32(value);
    const std::int32_t thousandths = RoundHalfEven32(value * 1000.0);
    if (thousandths >= kSmallestThousandths)
        return thousandths;
    // The coding cannot hold this fraction (below 0.0105 units, or negative): store the nearest
    // value it can hold, a whole number of units or 0.011.
    const std::int32_t whole = RoundHalfEven32(value);
    const double smallestFraction = kSmallestThousandths / 1000.0;
    // 0.008 lies nearer to 0.011 than to 0 and is stored as 11; 0.005 becomes 0, and -1.5 becomes
    // -2 because halves round to even.
    return std::fabs(value - smallestFraction) < std::fabs(value - whole) ? kSmallestThousandths : whole;
}

void TfrView::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

void TfrView::ExpandBrackets(std::string& text, const TfrMemoExpressionEvaluator& evaluate)
{
    // Positions are 1-based, as the bracket reader counts them.
    int position = 1;
    for (;;) {
        while (position < static_cast<int>(text.size()) && text[static_cast<std::size_t>(position) - 1] != '[')
            ++position;
        int finish = position;
        const std::string expression = ExtractBracketed(text, position, finish);
        // An unchanged finish means that no expression was found, which is the only way out of the
        // loop.
        if (finish == position)
            return;
        const std::string value = evaluate(expression);
        // In "A[x]B" position is 2 and finish 4, so three characters are replaced. With the value
        // "12" the text becomes "A12B" and position moves to 4, past the inserted text.
        text.replace(static_cast<std::size_t>(position) - 1, static_cast<std::size_t>(finish - position) + 1, value);
        position += static_cast<int>(value.size());
    }
}

bool TfrView::IsNameFree(const std::string& name) const
{
    if (engine_) {
        if (const TfrPages* pages = DesignPagesOf(engine_->ActiveReport)) {
            if (pages->FindObjectByName(name))
                return false;
        }
    }
    if (IsControl() && DialogFormHasComponent(engine_, name))
        return false;
    return true;
}

void TfrView::MakeUniqueName()
{
    // Cleared first, so that the object's own old name does not count as taken. Gaps are filled:
    // with View1 and View3 in use the result is View2. If all 10000 candidates are taken, Name
    // stays empty.
    Name.clear();
    for (int n = 1; n <= kMaxGeneratedNameNumber; ++n) {
        const std::string candidate = NamePrefix + std::to_string(n);
        if (IsNameFree(candidate)) {
            // Through the property, so that a control also renames what it wraps.
            AssignProperty("Name", Variant(candidate));
            return;
        }
    }
}

void TfrView::LoadFromStream(Stream& stream)
{
    const std::uint8_t version = Globals().LoadedFormatVersion;
    const bool design = IsDesignRecord();
    if (version >= 24 || (version == 23 && design))
        ReadVersionedString(stream, Name, version);
    else
        MakeUniqueName();
    if (version >= 24) {
        FormatMajor = stream.ReadU8("the record version of an object");
        FormatMinor = stream.ReadU8("the record version of an object");
    }
    Left = stream.ReadI32("the position of an object");
    Top = stream.ReadI32("the position of an object");
    Width = stream.ReadI32("the size of an object");
    Height = stream.ReadI32("the size of an object");
    Flags = stream.ReadU16("the flags of an object");
    FrameTyp = stream.ReadU16("the frame of an object");
    const std::int32_t storedFrameWidth = stream.ReadI32("the frame width of an object");
    FrameColor = stream.ReadI32("the frame colour of an object");
    FrameStyle = stream.ReadU16("the frame style of an object");
    FillColor = stream.ReadI32("the fill colour of an object");
    if (design) {
        FormatCode = stream.ReadI32("the display format of an object");
        ReadVersionedString(stream, FormatText, version);
    }
    ReadVersionedLines(stream, Memo, version);
    if (design && version >= 23) {
        ReadVersionedLines(stream, PrintScript, version);
        Visible = stream.ReadU16("the visibility of an object");
    }
    if (version >= 24) {
        Restrictions = stream.ReadU16("the restrictions of an object");
        ReadVersionedString(stream, Tag, version);
        GapX = stream.ReadI32("the text gaps of an object");
        GapY = stream.ReadI32("the text gaps of an object");
    }
    if (FormatMajor >= kWrittenFormatMajor)
        BandAlign = stream.ReadU8("the band alignment of an object");
    FrameWidth = DecodeFrameWidth(storedFrameWidth);
}

void TfrView::SaveToStream(Stream& stream)
{
    // Saving also raises the object's own version, because the band alignment at the end is read
    // back only for this major version or later.
    FormatMajor = kWrittenFormatMajor;
    const bool design = IsDesignRecord();
    WriteText(stream, Name);
    stream.WriteU8(FormatMajor);
    stream.WriteU8(FormatMinor);
    stream.WriteI32(Left);
    stream.WriteI32(Top);
    stream.WriteI32(Width);
    stream.WriteI32(Height);
    stream.WriteU16(Flags);
    stream.WriteU16(FrameTyp);
    stream.WriteI32(EncodeFrameWidth(FrameWidth));
    stream.WriteI32(FrameColor);
    stream.WriteU16(FrameStyle);
    stream.WriteI32(FillColor);
    if (design) {
        stream.WriteI32(FormatCode);
        WriteText(stream, FormatText);
    }
    // A prepared record stores the evaluated lines in the place of Memo, so an object loaded from
    // a prepared page has its printed text in Memo.
    WriteLines(stream, design ? Memo : ExpandedMemo);
    if (design) {
        WriteLines(stream, PrintScript);
        stream.WriteU16(Visible);
    }
    stream.WriteU16(Restrictions);
    WriteText(stream, Tag);
    stream.WriteI32(GapX);
    stream.WriteI32(GapY);
    stream.WriteU8(BandAlign);
}
