#pragma once
// TfrView: the base of every report object (position, flags, frame, fill, text lines, script, tag),
// and the leading part of each object's record, which templates and prepared pages store alike.
#include "building/script/coded_script.h"
#include "platform/color.h"
#include "platform/geometry.h"
#include "platform/stream.h"
#include "platform/string_list.h"
#include "report/object.h"
#include "report/running_engine.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

class Canvas;
class QRegion;
class TfrBandFrame;
class TfrGlobals;
class TDataSet;
class TfrXmlElement;

// The class byte that starts an object's record in a page stream; readers dispatch on it.
enum TfrObjectTypeCode : std::uint8_t {
    tcMemoView = 0,
    tcPictureView = 1,
    tcBandView = 2,
    tcSubReportView = 3,
    tcLineView = 4,
    tcNamedClass = 10, // any other class; its class name follows the code
};

// Flag bits every object has; each class adds its own.
namespace view_flag {
constexpr std::uint16_t kStretched = 0x1;
constexpr std::uint16_t kIsHookObject = 0x8000;
} // namespace view_flag

// Frame edges (FrameTyp).
enum TfrFrameEdge : std::uint16_t {
    frftNone = 0,
    frftRight = 1,
    frftBottom = 2,
    frftLeft = 4,
    frftTop = 8,
};

// Frame line styles (FrameStyle).
namespace frame_style {
constexpr std::uint16_t kSolid = 0;
constexpr std::uint16_t kDash = 1;
constexpr std::uint16_t kDot = 2;
constexpr std::uint16_t kDashDot = 3;
constexpr std::uint16_t kDashDotDot = 4;
constexpr std::uint16_t kDouble = 5;
} // namespace frame_style

enum TfrBandAlign : std::uint8_t {
    baNone = 0,
    baLeft = 1,
    baRight = 2,
    baCenter = 3,
    baWidth = 4,
    baBottom = 5,
    baTop = 6,
    baRest = 7,
};

// Colours as stored: 0x00BBGGRR, system colours 0x80000000 + index.
constexpr std::int32_t kObjectNoFill = 0x1FFFFFFF;
constexpr std::int32_t kObjectButtonFace = static_cast<std::int32_t>(0x8000000Fu);
constexpr std::int32_t kObjectWhite = 0xFFFFFF;

// A flag bit that scripts reach by name (the key in upper case).
struct NamedFlag {
    const char* Key;
    std::uint16_t Bit;
};

// The display text of a bracketed expression, as the report being built evaluates it.
using TfrMemoExpressionEvaluator = std::function<std::string(const std::string& expression)>;

// Record versions are FormatMajor × 10 + FormatMinor; every writer writes major 2.
constexpr std::uint8_t kWrittenFormatMajor = 2;

class TfrView : public TfrObject {
public:
    // The object keeps the engine it is made under: the one its maker gives, by default the running
    // one (none when no engine runs).
    explicit TfrView(TfrGlobals* engine = RunningEngine());
    ~TfrView() override;

    // The engine the object was made under; one made with none raises std::logic_error here.
    TfrGlobals& Globals() const;
    // That engine, or nullptr when the object was made with none running.
    TfrGlobals* GlobalsIfAny() const { return engine_; }

    // The class name that streams store after type code 10 and the registry matches exactly.
    virtual std::string ClassName() const { return "TfrView"; }
    // True for dialog-page controls, whose names must not clash with the dialog form's components.
    virtual bool IsControl() const { return false; }

    // The common record; each class appends its own tail. The form follows PreparedMode and, when
    // reading, the engine's LoadedFormatVersion. A short record raises StreamError.
    virtual void LoadFromStream(Stream& stream);
    virtual void SaveToStream(Stream& stream);

    // Names the object NamePrefix followed by the lowest number from 1 to 10000 not yet in use.
    void MakeUniqueName();
    bool IsNameFree(const std::string& name) const;
    void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    // Replaces every bracketed expression of text by its display text. The text a value inserts is
    // not scanned again, so a value holding brackets stays as it is.
    static void ExpandBrackets(std::string& text, const TfrMemoExpressionEvaluator& evaluate);

    // Frame width coding of the record: whole widths up to 10 as themselves, others in thousandths.
    static float DecodeFrameWidth(std::int32_t stored);
    static std::int32_t EncodeFrameWidth(float width);

    // Used by the band engine only.
    bool SplitDeferred = false;
    std::int32_t SavedHeight = 0;
    struct Geometry {
        std::int32_t Left = 0, Top = 0, Width = 0, Height = 0, GapX = 0, GapY = 0;
        float FrameWidth = 0;
    };
    Geometry SavedGeometry; // the values before scaling for a drawing

    std::string NamePrefix = "View";
    // The canvas of the current drawing (not owned); set by PrepareDraw.
    Canvas* DrawCanvas = nullptr;
    // The area inside the frame lines on the canvas, right and bottom exclusive; set by ApplyScale.
    TRect DrawRect;
    StringList ExpandedMemo;  // the evaluated text lines, which prepared pages store
    TDataSet* FieldDataSet = nullptr; // the database dataset of DataFieldName; not owned
    std::string DataFieldName;
    // 0: the design record is used; 1: the prepared record (objects of prepared pages).
    std::uint8_t PreparedMode = 0;
    std::string Name;
    std::uint8_t ObjectType = tcNamedClass;
    std::uint8_t FormatMajor = 0;
    std::uint8_t FormatMinor = 0;
    bool SplitPending = false;
    std::int32_t SplitSavedRect[4] = {0, 0, 0, 0};
    double ZoomX = 1;
    double ZoomY = 1;
    std::int32_t ShiftX = 0;
    std::int32_t ShiftY = 0;
    bool ToPrinter = false;

    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint16_t Flags = view_flag::kStretched;
    std::uint16_t FrameTyp = frftNone; // band objects keep their band kind here
    float FrameWidth = 1;
    std::int32_t FrameColor = 0;
    std::uint16_t FrameStyle = frame_style::kSolid;
    std::int32_t FillColor = kObjectNoFill;
    // Display format: 2 × 256 + the program's decimal separator (',' in its number formats).
    std::int32_t FormatCode = 2 * 256 + ',';
    std::string FormatText; // on bands: reused for the data source or group condition
    std::uint16_t Visible = 0xFFFF; // 0 false, any other value true
    std::int32_t GapX = 2;
    std::int32_t GapY = 1;
    std::uint16_t Restrictions = 0; // kept for a report designer
    std::string Tag;
    StringList Memo;
    StringList PrintScript;
    // PrintScript compiled, while a report is built.
    TfrCodedScript Script;
    std::uint8_t BandAlign = baNone;
    TfrBandFrame* ParentBand = nullptr; // the run-time band it is output with; not owned

    // Drawing (object_draw.cpp). The caller sets ZoomX, ZoomY, ShiftX, ShiftY and ToPrinter, then
    // calls Draw. Every Draw follows one contract: PrepareDraw; the class's own changes to the
    // unscaled geometry; ApplyScale; FillBackground; DrawBorder; the class's own painting inside
    // DrawRect; RestoreGeometry. The base class paints the fill and the frame alone.
    virtual void Draw(Canvas& canvas);
    // DrawCanvas := canvas, the engine's ActiveObject := this, then band alignment against the
    // content edges of the engine's ActivePage.
    void PrepareDraw(Canvas& canvas);
    // Saves the geometry, scales it to canvas pixels and computes DrawRect, ScaledRight and
    // ScaledBottom; RestoreGeometry puts the saved geometry back.
    void ApplyScale();
    void RestoreGeometry();
    // The fill under the whole scaled object; nothing for an object without fill when printing.
    void FillBackground();
    // The frame edges that FrameTyp names, with the frame's width, colour and style.
    void DrawBorder();
    // One frame edge with the pen DrawBorder prepared: dashed styles as one-pixel lines across the
    // width, psDouble as three strokes with the fill colour in the middle.
    void DrawEdgeLine(int x1, int y1, int x2, int y2);
    // The rectangle covering the object and its frame in report units, 10 more on each side with
    // widen. Kept for a report designer; nothing in the program asks for it.
    virtual QRegion CreateClipRegion(bool widen) const;
    // The neighbours band alignment places the object against, or nullptr.
    TfrView* FindLeftNeighbour() const;
    TfrView* FindRightNeighbour() const;

    // The scaled right and bottom edge of the object (exclusive), computed by ApplyScale from the
    // unscaled sums so that adjacent objects meet without gaps.
    int ScaledRight = 0;
    int ScaledBottom = 0;

    // During a build, puts the object into the stream of a prepared page, with Left and Top already
    // moved to the page (view_print.cpp): before-print step, print script, Tag, band
    // alignment, then the type code and the prepared record. Nothing when the script hides it.
    virtual void PrintToPage(Stream& stream);
    // Told when an object is written, for objects flagged as hook objects; nothing in any class here.
    virtual void HookNotify(TfrView* written) { (void)written; }

    // Hands the object to the export filter of the engine's active report (export.cpp).
    virtual void ExportObject();
    // Fills element with the object's element of the XML report form (xml_form_objects.cpp): its
    // class name and the attributes all objects share. A class adds its own after them; an object
    // that leaves the element's name empty writes no line.
    virtual void WriteXml(TfrXmlElement& element);

    // Named-property access common to all objects.
    void BuildPropertyList() override;
    void AssignProperty(const std::string& name, const Variant& value) override;
    Variant QueryProperty(const std::string& name) override;
    void CallMethod(const std::string& name, const Variant& p1, const Variant& p2, const Variant& p3,
                    Variant& result) override;

protected:
    // Printing steps shared by the classes' PrintToPage (view_print.cpp): the compiled print script,
    // the report's before-print step on memo, the alignments to the band being output, and the type
    // code, class name and prepared record.
    void RunPrintScript();
    void BeforePrint(StringList& memo);
    // The steps before the record: prepared on canvas, ExpandedMemo from Memo through the report's
    // before-print step, the print script, then the Tag's brackets expanded (its text kept in
    // keptTag). False when the script left the object invisible: nothing is to be written.
    bool BeginPrint(Canvas& canvas, std::string& keptTag);
    void AlignToActiveBand();
    void WritePrintedRecord(Stream& stream);

    void SetFlag(std::uint16_t bit, bool on) { Flags = on ? (Flags | bit) : (Flags & ~bit); }
    // The flag of flags named key := value as a Boolean; nothing when no entry has that name.
    void AssignNamedFlag(std::span<const NamedFlag> flags, const std::string& key, const Variant& value);
    // The flag of flags named key as a Boolean, or Null when no entry has that name.
    Variant QueryNamedFlag(std::span<const NamedFlag> flags, const std::string& key) const;
    bool IsDesignRecord() const { return PreparedMode == 0; }
    // The record version of the object: FormatMajor × 10 + FormatMinor.
    int RecordVersion() const { return FormatMajor * 10 + FormatMinor; }
    // True while the engine the object was made under has not been freed. An object may outlive
    // its engine: a destructor asks this before it reaches the engine.
    bool GlobalsStillRunning() const;

private:
    TfrGlobals* engine_;
};

// Stretchable objects (text, line) can grow their height while a page is built.
enum TfrPrintPhase : std::uint8_t { ppFull = 0, ppMeasured = 1, ppPart = 2 };

class TfrStretcheable : public TfrView {
public:
    using TfrView::TfrView;

    std::uint8_t PrintPhase = ppFull;

    // Height operations of the band engine. An object that measures nothing needs exactly its
    // height, one unit for a single line and nothing left over.
    virtual std::int32_t CalcHeight() { return Height; }
    virtual std::int32_t SingleLineHeight() { return 1; }
    virtual std::int32_t LeftoverHeight() { return 0; }

    void CallMethod(const std::string& name, const Variant& p1, const Variant& p2, const Variant& p3,
                    Variant& result) override;
};
