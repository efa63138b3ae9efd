#include "building/run_band.h"

#include "building/band_cross.h"
#include "building/data/report_dataset.h"
#include "building/page_build.h"
#include "building/report_interpreter.h"
#include "building/report_values.h"
#include "building/script/interpreter.h"
#include "platform/restore_on_exit.h"
#include "platform/talwick_error.h"
#include "report/band_view.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/prepared_pages.h"
#include "report/report.h"
#include "report/stream_primitives.h"

#include <algorithm>
#include <limits>

namespace {

constexpr bool IsPageFooterLike(std::uint8_t kind)
{
    return kind == bkPageFooter || kind == bkOverlay || kind == bkColumnFooter || kind == bkNone;
}

// Kinds that keep their own Top instead of following the output position.
constexpr bool Flows(std::uint8_t kind) { return kind != bkPageFooter && kind != bkOverlay && kind != bkNone; }

std::int32_t Clamp(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The object stream of the prepared page being filled; nullptr when there is no such page.
Stream* CurrentPageStream(TfrGlobals& engine)
{
    TfrReport* top = engine.TopReport;
    if (top == nullptr || !top->PreparedPages)
        return nullptr;
    TfrEMFPages& pages = *top->PreparedPages;
    if (engine.PreparedPageNo < 0 || engine.PreparedPageNo >= pages.Count())
        return nullptr;
    TfrPreparedPage& page = pages.Items(engine.PreparedPageNo);
    if (!page.ObjectStream) {
        page.ObjectStream = std::make_unique<MemoryStream>();
        page.ObjectStream->WriteU8(kCurrentStreamVersion);
    }
    // Records go after those already written, wherever a reader left the position.
    Stream& stream = *page.ObjectStream;
    if (stream.Position() != stream.Size())
        stream.Seek(stream.Size());
    return &stream;
}

} // namespace

TfrBand::TfrBand(TfrGlobals& engine, TfrBandKind kind, TfrPage& page, TfrBandHost& host)
    : TfrBandFrame(kind), Page(&page), Host(&host), engine_(engine)
{
}

TfrBand::~TfrBand()
{
    ReleaseDataSets();
    // Nothing that outlives the build may point at it.
    if (engine_.ActiveBand == this)
        engine_.ActiveBand = nullptr;
    if (TfrRunTimeState* state = engine_.RunTimeState; state && state->Aggregates.Band == this)
        state->Aggregates.Band = nullptr;
}

bool TfrBand::IsUsable() const { return View != nullptr || (BandKind == bkNone && !Objects.empty()); }

void TfrBand::SetTotalsBand(TfrAggregateBand* band) { totalsBand_ = dynamic_cast<TfrBand*>(band); }

void TfrBand::SetChildFrame(TfrBandFrame* child) { Child = dynamic_cast<TfrBand*>(child); }

void TfrBand::RunScript(const TfrCodedScript& script)
{
    if (script.empty() || !engine_.SharedInterpreter)
        return;
    try {
        engine_.SharedInterpreter->RunScript(script);
    } catch (const TalwickError& error) {
        ReportExpressionError(engine_, error);
    }
}

// ---- data source ----

void TfrBand::BindDataSource(const std::string& source)
{
    if (BandKind == bkGroupHeader) {
        ConditionPostfix = engine_.SharedParser->ToPostfix(source);
        return;
    }
    TfrReport* report = engine_.ActiveReport;
    if (source.find(';') == std::string::npos) {
        TfrDataset* found = nullptr;
        bool isVirtual = false;
        DataSetByName(report ? report->parent() : nullptr, source, found, isVirtual);
        DataSet = found;
        DataSetIsVirtual = found != nullptr && isVirtual;
        if (DataSetIsVirtual)
            ownedDataSet_.reset(found);
    }
    if (BandKind == bkMasterData && DataSet == nullptr && report && report->ReportType == rtSimple)
        DataSet = report->Dataset();
}

void TfrBand::ReleaseDataSets()
{
    if (DataSet)
        DataSet->EndPass();
    if (CrossDataSet)
        CrossDataSet->EndPass();
    ownedDataSet_.reset();
    ownedCrossDataSet_.reset();
    DataSet = nullptr;
    CrossDataSet = nullptr;
    DataSetIsVirtual = false;
    CrossDataSetIsVirtual = false;
}

void TfrBand::SetCondition(const std::string& condition)
{
    ConditionPostfix = engine_.SharedParser->ToPostfix(condition);
}

// ---- output ----

// A band is not output again from inside its own output: a child band that leads back to it, a
// SHOWBAND of itself or a header that does not fit the page it starts would never end.
bool TfrBand::Draw()
{
    if (drawing_)
        return false;
    struct Drawing {
        bool& flag;
        explicit Drawing(bool& f) : flag(f) { flag = true; }
        ~Drawing() { flag = false; }
        Drawing(const Drawing&) = delete;
        Drawing& operator=(const Drawing&) = delete;
    } drawing(drawing_);
    bool result = false;
    const bool breaked = Breaked;
    engine_.ActiveObject = View;
    engine_.ActiveBand = this;
    MeasuredHeight = -1;
    PendingNewPages = 0;
    PendingNewColumns = 0;
    TfrReport* report = engine_.ActiveReport;
    if (report && report->OnBeginBand)
        report->OnBeginBand(this);

    ClosePartlyFilledRow();

    KeepScriptY = false;
    if (!ScriptDone)
        RunScript(Script);
    ScriptDone = false;
    const std::int32_t scriptY = Page->CurY;
    if (ActiveReportStopped(engine_))
        return false;

    for (std::int32_t i = 0; i < PendingNewPages && !AnyReportStopped(engine_); ++i) {
        // Making the current column the last one turns the move into a new page.
        Page->ColumnIndex = Page->Columns - 1;
        Host->AdvanceColumn(*this);
    }
    for (std::int32_t i = 0; i < PendingNewColumns && !AnyReportStopped(engine_); ++i)
        Host->AdvanceColumn(*this);
    if (KeepScriptY)
        Page->CurY = scriptY;

    if (Visible) {
        if (BandKind == bkColumnHeader)
            Page->ColumnTopY = Page->CurY;
        else if (BandKind == bkPageFooter)
            Top = Page->PageBottomY;
        if (IsUsable()) {
            MeasuredHeight = std::max(MeasuredHeight, Height);
            if (!IsPageFooterLike(BandKind) && SpaceCheck()) {
                result = true;
                if (Page->SubreportOnly) {
                    // The subreport that prints this page continues the band on its next page.
                    Breaked = breaked;
                    return true;
                }
            }
            Completed = true;
            if (IsDataBandKind(BandKind) && NextBand && NextBand->DataSet == nullptr && DataSet) {
                for (TfrBand* band = this; band; band = band->NextBand) {
                    if (band != this && band->DataSet)
                        break;
                    band->EmitObjects();
                }
            } else {
                EmitObjects();
                if (Child)
                    Child->Draw();
                if (!IsDataBandKind(BandKind) && BandKind != bkGroupHeader && FormNewPage && Visible)
                    Host->AdvancePage();
            }
            if (!Completed)
                result = true;
        }
    } else {
        if (Child && PrintChildIfInvisible)
            Child->Draw();
        if (IsDataBandKind(BandKind))
            AccumulateTotals();
    }

    if (!KeepAggregates) {
        if (BandKind != bkPageFooter)
            ResetAggregates();
        else if (engine_.TopReport && engine_.TopReport->PreparedPages &&
                 engine_.PreparedPageNo == engine_.TopReport->PreparedPages->Count() - 1)
            ResetAggregates();
    }
    if (report && report->OnEndBand)
        report->OnEndBand(this);
    Breaked = breaked;
    return result;
}

// True when there was no room for the band, which then went on in a fresh column or page (not so on
// a page that only a subreport prints). A band that is taller than the room a fresh
// column or page gives is split there, so that it neither makes empty pages nor runs past the bottom.
bool TfrBand::SpaceCheck()
{
    const std::int32_t needed = NeededHeight();
    // The column footer's room counts, as it does when the band is placed.
    const TfrBand* columnFooter = Host->FirstBand(bkColumnFooter);
    const std::int64_t footerHeight = columnFooter ? columnFooter->Height : 0;
    if (std::int64_t{Page->CurY} + needed + footerHeight <= Page->PageBottomY || Breaked)
        return false;
    // A page printed through a subreport neither splits a band nor moves on itself: the subreport
    // output goes on with the band on its next page.
    if (Page->SubreportOnly)
        return true;
    const std::int32_t contentTop = Page->ContentTop();
    if (std::int64_t{Page->PageBottomY} - contentTop < needed && Page->CurY == contentTop) {
        Breaked = true;
        return false;
    }
    ColumnOverflow(0, 10000, false);
    if (std::int64_t{Page->CurY} + needed + footerHeight > Page->PageBottomY)
        Breaked = true;
    return true;
}

// Another band output after a partly filled row of band columns goes below the row's tallest record.
void TfrBand::ClosePartlyFilledRow()
{
    TfrBand* last = Host->LastOutputBand();
    if (last == nullptr || last == this || !last->IsUsable() || last->BandColumn <= 1)
        return;
    Page->ColumnShiftX = last->BandColumnStart;
    Page->CurY = Clamp(std::int64_t{last->BandRowTop} + last->BandRowHeight);
}

std::int32_t TfrBand::NeededHeight()
{
    std::int64_t height = 0;
    if (IsDataBandKind(BandKind) && NextBand && NextBand->DataSet == nullptr) {
        for (TfrBand* band = this; band; band = band->NextBand) {
            if (band != this) {
                if (band->DataSet)
                    break;
                // Measured afresh for every record, as its own output would.
                band->MeasuredHeight = -1;
            }
            height += band->CalcHeight();
        }
    } else {
        height = Stretched ? CalcHeight() : Height;
    }
    const std::int32_t result = Clamp(height);
    MeasuredHeight = std::max(MeasuredHeight, result);
    return result;
}

std::int32_t TfrBand::CalcHeight()
{
    // A row of a cross-tab is as tall as its tallest cell over all cross rows.
    if (HasCrossCells && BandKind != bkPageFooter)
        return MeasureCrossRows(*this);
    engine_.ActiveBand = this;
    const std::int32_t height = std::max(Height, MeasureObjects(*this, false));
    MeasuredHeight = std::max(MeasuredHeight, height);
    return height;
}

void TfrBand::EmitObjects()
{
    if (!IsUsable())
        return;
    const std::int32_t designTop = Top;
    const bool flows = Flows(BandKind);
    if (flows)
        Top = Page->CurY;
    if (Stretched) {
        if (IsPageFooterLike(BandKind)) {
            for (TfrView* view : Objects)
                view->SavedHeight = view->Height;
        }
        const std::int32_t height = std::max(MeasuredHeight, Height);
        StretchObjects(height);
        OutputHeight = height;
        // Bands that keep their place (page footer, overlay) never move to another column or page:
        // they are output while one is being started.
        if (flows && !Breaked) {
            ColumnOverflow(Top, height, false);
            Top = Page->CurY;
        }
        bool taken = false;
        std::int32_t advance = height;
        if (Breaked) {
            DrawSplit();
            advance = 0;
        } else {
            taken = DrawObjects();
            if (HasCrossCells)
                DrawCrossBands(*this);
        }
        RestoreObjectHeights();
        if (flows && !taken)
            Page->CurY = Clamp(std::int64_t{Page->CurY} + advance);
    } else {
        if (flows && !Breaked) {
            ColumnOverflow(Top, Height, false);
            Top = Page->CurY;
        }
        if (Breaked) {
            OutputHeight = std::max(MeasuredHeight, Height);
            DrawSplit();
        } else {
            const bool taken = DrawObjects();
            if (HasCrossCells)
                DrawCrossBands(*this);
            if (!taken && flows)
                Page->CurY = Clamp(std::int64_t{Page->CurY} + Height);
        }
    }
    AdvanceBandColumn(Top);
    Top = designTop;
    if (IsDataBandKind(BandKind))
        AccumulateTotals();
}

// Records side by side: after each record the next one goes beside it, until the row is full; the
// next row starts below the tallest record of this one.
void TfrBand::AdvanceBandColumn(std::int32_t outputTop)
{
    if (Host->LastOutputBand() != this)
        BandColumn = 1;
    Host->SetLastOutputBand(this);
    if (View == nullptr || View->Columns <= 1 || View->NewColumnAfter != 1)
        return;
    const std::int32_t advance = Clamp(std::int64_t{Page->CurY} - outputTop);
    // A record that had to move to another column or page starts a new row where it went.
    if (BandColumn > 1 && outputTop != BandRowTop)
        BandColumn = 1;
    if (BandColumn == 1) {
        BandColumnStart = Page->ColumnShiftX;
        BandRowTop = outputTop;
        BandRowHeight = 0;
    }
    BandRowHeight = std::max(BandRowHeight, advance);
    BandColumn += 1;
    if (BandColumn > View->Columns) {
        Page->ColumnShiftX = BandColumnStart;
        BandColumn = 1;
        Page->CurY = Clamp(std::int64_t{BandRowTop} + BandRowHeight);
    } else {
        Page->ColumnShiftX =
            Clamp((std::int64_t{View->ColumnWidth} + View->ColumnGap) * (BandColumn - 1) + BandColumnStart);
        Page->CurY = BandRowTop;
    }
}

bool TfrBand::DrawObjects()
{
    for (std::size_t i = 0; i < Objects.size(); ++i) {
        TfrView* view = Objects[i];
        if (view->ObjectType == tcSubReportView && view->Visible != 0) {
            FirstSubreportIndex = static_cast<std::int32_t>(i);
            return Host->RunSubReports(*this, i);
        }
        EmitObject(*view);
        if (AnyReportStopped(engine_))
            break;
    }
    return false;
}

void TfrBand::EmitObject(TfrView& view)
{
    engine_.ActivePage = Page;
    engine_.ActiveBand = this;
    if (view.ParentBand != this)
        return;
    auto* memo = dynamic_cast<TfrMemoView*>(&view);
    try {
        if (Breaked || !engine_.SuppressDrawing) {
            Stream* stream = CurrentPageStream(engine_);
            if (stream == nullptr)
                return;
            const bool whole = memo == nullptr || memo->PrintPhase != ppPart;
            {
                TRestoreOnExit keepLeft(view.Left);
                TRestoreOnExit keepTop(view.Top);
                view.Left = Clamp(std::int64_t{view.Left} + Page->ColumnShiftX - Page->ContentLeft());
                view.Top = Clamp(std::int64_t{view.Top} + Top);
                view.PrintToPage(*stream);
            }
            if (memo && whole)
                NotifyHookObjects(engine_);
        } else {
            engine_.ActiveObject = &view;
            if (memo == nullptr || memo->PrintPhase == ppFull)
                engine_.SharedInterpreter->RunScript(view.Script);
        }
    } catch (const TalwickError& error) {
        ReportExpressionError(engine_, error);
    }
}

bool TfrBand::ColumnOverflow(std::int32_t y, std::int32_t height, bool noAdvance)
{
    if (BandKind == bkColumnFooter)
        return false;
    const TfrBand* columnFooter = Host->FirstBand(bkColumnFooter);
    const std::int64_t footerHeight = columnFooter ? columnFooter->Height : 0;
    if (std::int64_t{y} + height + footerHeight <= Page->PageBottomY)
        return false;
    if (!noAdvance)
        Host->AdvanceColumn(*this);
    return true;
}

void TfrBand::StretchObjects(std::int32_t height)
{
    for (TfrView* view : Objects) {
        if (dynamic_cast<TfrStretcheable*>(view) && (view->Flags & view_flag::kStretched) && view->Height > 0)
            view->Height = Clamp(std::int64_t{height} - view->Top);
    }
}

void TfrBand::RestoreObjectHeights()
{
    for (TfrView* view : Objects)
        view->Height = view->SavedHeight;
}

// ---- split output ----

void TfrBand::ShiftObjectsBelow(const TfrView& object, std::int32_t by)
{
    const std::int64_t bottom = std::int64_t{object.Top} + object.Height;
    const std::int64_t right = std::int64_t{object.Left} + object.Width;
    for (TfrView* other : Objects) {
        if (other == &object || other->Top < bottom || other->Left < object.Left || other->Left > right)
            continue;
        other->Top = Clamp(std::int64_t{other->Top} + by);
    }
}

void TfrBand::DrawSplit()
{
    for (TfrView* view : Objects) {
        view->SplitPending = true;
        view->SplitDeferred = false;
        view->SplitSavedRect[0] = view->Left;
        view->SplitSavedRect[1] = view->Top;
        view->SplitSavedRect[2] = view->Width;
        view->SplitSavedRect[3] = view->Height;
        if (view->BandAlign == baBottom)
            view->Top = Clamp(std::int64_t{MeasuredHeight} - view->Height);
    }
    if (!ColumnOverflow(Top, OutputHeight, true)) {
        DrawObjects();
    } else {
        const TfrBand* columnFooter = Host->FirstBand(bkColumnFooter);
        std::int32_t used = 0;
        bool movedOn = false;
        for (;;) {
            const std::int32_t footerHeight = columnFooter ? columnFooter->Height : 0;
            const std::int32_t room = Clamp(std::int64_t{Page->PageBottomY} - footerHeight - Top - 2);
            used = 0;
            const bool progress = SplitRound(room, used, movedOn);
            bool pending = false;
            for (TfrView* view : Objects)
                pending = pending || view->SplitPending;
            if (pending && !progress) {
                WritePendingAsTheyStand(used);
                pending = false;
            }
            if (pending) {
                for (TfrView* view : Objects) {
                    if (view->SplitPending)
                        view->Top = Clamp(std::int64_t{view->Top} - room);
                }
                ColumnOverflow(Top, 10000, false);
                movedOn = true;
            }
            Top = Page->CurY;
            if (!pending || AnyReportStopped(engine_))
                break;
        }
        OutputHeight = used;
    }
    for (TfrView* view : Objects) {
        if (view->SplitDeferred) {
            view->Height = OutputHeight;
            engine_.ActiveObject = view;
            EmitObject(*view);
        }
        view->Top = view->SplitSavedRect[1];
        view->Height = view->SplitSavedRect[3];
    }
    Page->CurY = Clamp(std::int64_t{Page->CurY} + OutputHeight);
}

namespace {

// Writes the lines of a text that fit into its current height; false when not one line went out.
bool WritePart(TfrBand& band, TfrView& view, TfrStretcheable& stretcheable, TfrGlobals& engine, bool first)
{
    auto* memo = dynamic_cast<TfrMemoView*>(&view);
    // A text that was not measured has no wrapped lines yet to cut.
    if (first && memo && memo->PrintPhase == ppFull)
        memo->CalcHeight();
    stretcheable.PrintPhase = ppPart;
    engine.ActiveObject = &view;
    if (memo)
        memo->LinesDone = 0;
    band.EmitObject(view);
    stretcheable.PrintPhase = ppFull;
    return memo == nullptr || memo->LinesDone > 0;
}

} // namespace

// One page of a split band: what starts and ends within room is written whole, a text that
// starts here and goes on is written as far as its lines fit, and the rest of a text begun on an
// earlier page follows. False when nothing was written and nothing waits for a later page.
bool TfrBand::SplitRound(std::int32_t room, std::int32_t& used, bool movedOn)
{
    bool written = false;
    bool waiting = false;
    for (TfrView* view : Objects) {
        if (!view->SplitPending)
            continue;
        auto* stretcheable = dynamic_cast<TfrStretcheable*>(view);
        const std::int64_t bottom = std::int64_t{view->Top} + view->Height;
        if (view->Top >= 0 && view->Top < room) {
            if (bottom < room) {
                used = std::max(used, Clamp(bottom));
                engine_.ActiveObject = view;
                EmitObject(*view);
                view->SplitPending = false;
                written = true;
            } else if (stretcheable) {
                const std::int32_t fullHeight = view->Height;
                view->Height = Clamp(std::int64_t{room} - view->Top + 1);
                const std::int32_t leftover = stretcheable->LeftoverHeight();
                if (stretcheable->SingleLineHeight() < view->Height)
                    written = WritePart(*this, *view, *stretcheable, engine_, true) || written;
                view->Height = fullHeight;
                ShiftObjectsBelow(*view, leftover);
                view->Height = Clamp(std::int64_t{view->Height} + leftover);
            } else if (!movedOn) {
                // It starts the next page.
                view->Top = room;
                waiting = true;
            }
            // One that does not fit a fresh page either never will: it stays where it is.
        } else if (view->Top < 0 && bottom >= 0 && stretcheable) {
            if (bottom < room) {
                view->Height = Clamp(bottom);
                view->Top = 0;
                used = std::max(used, view->Height);
                view->SplitPending = false;
                if (view->Flags & view_flag::kStretched) {
                    stretcheable->PrintPhase = ppPart;
                    view->SplitDeferred = true;
                } else {
                    WritePart(*this, *view, *stretcheable, engine_, false);
                }
                written = true;
            } else {
                const std::int32_t top = view->Top;
                const std::int32_t height = view->Height;
                view->Top = 0;
                view->Height = room;
                const std::int32_t leftover = stretcheable->LeftoverHeight();
                written = WritePart(*this, *view, *stretcheable, engine_, false) || written;
                view->Top = top;
                view->Height = height;
                ShiftObjectsBelow(*view, leftover);
                view->Height = Clamp(std::int64_t{view->Height} + leftover);
            }
        } else if (view->Top >= room) {
            waiting = true;
        }
    }
    return written || waiting;
}

// The way out of a split that cannot go on: every pending object is written on this page from
// where it stands (the rest of a text whole), running past the bottom if it must.
void TfrBand::WritePendingAsTheyStand(std::int32_t& used)
{
    for (TfrView* view : Objects) {
        if (!view->SplitPending)
            continue;
        auto* stretcheable = dynamic_cast<TfrStretcheable*>(view);
        if (view->Top < 0) {
            const std::int64_t bottom = std::int64_t{view->Top} + view->Height;
            if (stretcheable && bottom > 0) {
                view->Height = Clamp(bottom);
                if (auto* memo = dynamic_cast<TfrMemoView*>(view); memo && memo->PrintPhase == ppFull)
                    memo->PrintPhase = ppMeasured;
            }
            view->Top = 0;
        }
        engine_.ActiveObject = view;
        EmitObject(*view);
        view->SplitPending = false;
        used = std::max(used, Clamp(std::int64_t{view->Top} + view->Height));
    }
}

// ---- hook objects ----

TfrBand* ActiveRunBand(TfrGlobals& engine) { return dynamic_cast<TfrBand*>(engine.ActiveBand); }

void ConnectBandHooks(TInterpretator& interpreter, TfrGlobals& engine)
{
    interpreter.Hooks.SetCurY = [&engine](std::int32_t curY) {
        if (TfrPage* page = engine.ActivePage)
            page->CurY = curY;
        if (TfrBand* band = ActiveRunBand(engine); band && (band->PendingNewPages > 0 || band->PendingNewColumns > 0))
            band->KeepScriptY = true;
    };
}

void NotifyHookObjects(TfrGlobals& engine)
{
    if (engine.BuildState == nullptr)
        return;
    // A hook may change the list; the objects told are those listed when the object was written.
    const std::vector<TfrView*> hooks = engine.BuildState->HookObjects;
    for (TfrView* hook : hooks)
        hook->HookNotify(engine.ActiveObject);
}
