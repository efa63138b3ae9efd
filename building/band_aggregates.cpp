#include "building/band_aggregates.h"

#include "building/data/dictionary.h"
#include "building/report_values.h"
#include "building/run_band.h"
#include "building/script/function_splitter.h"
#include "building/script/interpreter.h"
#include "platform/codepage.h"
#include "platform/restore_on_exit.h"
#include "platform/talwick_error.h"
#include "report/band_view.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/memo.h"
#include "report/report.h"

#include <cctype>
#include <stdexcept>
#include <string_view>

namespace {

// Ends every field of a key, the last one included, so a field's own text must not contain it.
constexpr char kFieldEnd = '\x01';
// A kind is stored in the key as a single character, and none of these codes equals the field end,
// so a kind cannot split its key.
constexpr char kSumKind = 11;
constexpr char kMinKind = 12;
constexpr char kMaxKind = 13;
constexpr char kAvgKind = 14;
constexpr char kCountKind = 15;

// Tells the two key forms apart: a cross key begins with its column number, a plain one with a
// band name. This holds as long as band names do not begin with a digit.
bool StartsWithDigit(const std::string& text)
{
    return !text.empty() && std::isdigit(static_cast<unsigned char>(text.front()));
}

// MIN and MAX start with no value, so that over no records they show nothing and the first record
// sets them whatever its sign; SUM, AVG and COUNT start at 0.
Variant StartValue(char kind) { return kind == kMinKind || kind == kMaxKind ? Variant::Null() : Variant(0); }

// The text of the n-th field of a key (1-based), or nothing when the key has fewer fields.
std::string_view FieldOf(std::string_view key, int n)
{
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) {
        const std::size_t end = key.find(kFieldEnd, start);
        if (end == std::string_view::npos)
            return {};
        start = end + 1;
    }
    const std::size_t end = key.find(kFieldEnd, start);
    if (end == std::string_view::npos)
        return {};
    return key.substr(start, end - start);
}

std::string_view TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The postfix form of an aggregate's expression, made once per text instead of on every record it
// is added for. The form depends on the text alone; a text that does not convert is converted
// again each time, so that it fails where it always did. Kept forms never move (an evaluation may
// add to the table from inside).
const TfrPostfix& PostfixOf(TfrParser& parser, std::string_view expression, TfrPostfixByText& converted)
{
    if (const auto found = converted.find(expression); found != converted.end())
        return found->second;
    TfrPostfix postfix = parser.ToPostfix(expression);
    return converted.emplace(std::string(expression), std::move(postfix)).first->second;
}

} // namespace

std::string TfrBand::KeyField(const std::string& key, int n) { return std::string(FieldOf(key, n)); }

void TfrBand::SetTotal(const std::string& key, const Variant& value) { Totals.SetValueByName(key, value); }

// An AVG divides by the records added to it since its own footer restarted it, so an average in an
// outer footer counts every record of its span, not only those since an inner footer's reset.
Variant TfrBand::GetTotal(const std::string& key)
{
    const int index = Totals.IndexOf(key);
    if (index < 0)
        return Variant::Null();
    Variant value = Totals.GetValueByIndex(index);
    // The kind follows the column and the band in the key of a cross column.
    const std::string kind = KeyField(key, StartsWithDigit(key) ? 3 : 2);
    if (kind.size() == 1 && kind.front() == kAvgKind) {
        // The counts may still be shorter than Totals, since they are extended only when
        // accumulating or resetting; an index past their end means no records yet. A sum of 30
        // over 3 records gives 10, while a count of 0 gives null instead of a division by zero.
        const std::int64_t count =
            index < static_cast<int>(averageCounts_.size()) ? averageCounts_[static_cast<std::size_t>(index)] : 0;
        if (count == 0)
            return Variant::Null();
        value = VariantDivide(value, Variant(static_cast<double>(count)), engine_.SharedParser->Settings);
    }
    return value;
}

void TfrBand::AccumulateTotals(bool crossColumn)
{
    TfrParser& parser = *engine_.SharedParser;
    if (crossColumn && HasCrossCells) {
        // Every cross template gets its accumulator for the current column, starting where the
        // template stands.
        const std::string column = std::to_string(Page->ColumnNo);
        for (int i = 0; i < Totals.Count(); ++i) {
            const std::string key = Totals.GetNameByIndex(i);
            if (KeyField(key, 1) != "0")
                continue;
            const std::string columnKey = (column + key.substr(1)).substr(0, 255);
            if (Totals.IndexOf(columnKey) < 0) {
                Totals.SetValueByName(columnKey, Totals.GetValueByIndex(i));
                i = -1;
            }
        }
    }
    if (averageCounts_.size() < static_cast<std::size_t>(Totals.Count()))
        averageCounts_.resize(static_cast<std::size_t>(Totals.Count()), 0);
    std::string lastExpression;
    Variant lastValue(0);
    const std::string column = std::to_string(Page->ColumnNo);
    for (int i = 0; i < Totals.Count(); ++i) {
        const std::string name = Totals.GetNameByIndex(i);
        std::string_view key = name;
        // Keys of a cross form carry the column first and count once per cross row; plain keys
        // count once per record, also in a band with cross cells.
        if (StartsWithDigit(name)) {
            const std::string_view first = FieldOf(key, 1);
            if (!crossColumn || first != column)
                continue;
            key.remove_prefix(first.size() + 1);
        } else if (crossColumn) {
            continue;
        }
        Variant current = Totals.GetValueByIndex(i);
        const std::string_view kindField = FieldOf(key, 2);
        const char kind = kindField.size() == 1 ? kindField.front() : '\0';
        const std::string_view expression = FieldOf(key, 3);
        const std::string_view flag = TrimBlanks(FieldOf(key, 4));
        Variant value(0);
        if (kind != kCountKind) {
            value = expression == lastExpression
                        ? lastValue
                        : parser.EvaluatePostfix(PostfixOf(parser, expression, totalsPostfix_));
            lastExpression = expression;
            lastValue = value;
        }
        const bool noValueYet = current.IsNull() || current.IsEmpty();
        if (value.IsNull() || value.IsEmpty())
            value = Variant(0);
        if (noValueYet && kind != kMinKind && kind != kMaxKind)
            current = Variant(0);
        if (Visible || flag == "1") {
            switch (kind) {
            case kSumKind:
            case kAvgKind:
                current = VariantAdd(current, value, parser.Settings);
                break;
            case kMinKind:
                if (noValueYet || VariantCompare(value, current, parser.Settings) < 0)
                    current = value;
                break;
            case kMaxKind:
                if (noValueYet || VariantCompare(value, current, parser.Settings) > 0)
                    current = value;
                break;
            case kCountKind:
                current = VariantAdd(current, Variant(1), parser.Settings);
                break;
            default:
                break;
            }
        }
        Totals.SetValueByIndex(i, current);
        averageCounts_[static_cast<std::size_t>(i)] += 1;
    }
    if (!crossColumn)
        TotalsCount += 1;
}

// A group header has no totals to restart here; it and the bands chained after it take their
// condition's current value as the new GroupValue. Any other band restarts its entries in the band
// that totalsBand_ points to, and does nothing when there is none.
void TfrBand::ResetAggregates()
{
    TfrParser& parser = *engine_.SharedParser;
    if (BandKind == bkGroupHeader) {
        for (TfrBand* band = this; band; band = band->NextBand)
            band->GroupValue = band->ConditionPostfix.Empty() ? Variant() : parser.EvaluatePostfix(band->ConditionPostfix);
        return;
    }
    TfrBand* store = totalsBand_;
    if (store == nullptr)
        return;
    if (store->averageCounts_.size() < static_cast<std::size_t>(store->Totals.Count()))
        store->averageCounts_.resize(static_cast<std::size_t>(store->Totals.Count()), 0);
    for (int i = 0; i < store->Totals.Count(); ++i) {
        const std::string key = store->Totals.GetNameByIndex(i);
        const bool crossForm = StartsWithDigit(key);
        const std::string kindField = KeyField(key, crossForm ? 3 : 2);
        const std::string name = KeyField(key, crossForm ? 2 : 1);
        // One store can hold entries of several footers; those named after other bands keep
        // running, which lets an outer footer span several inner ones.
        if (!SameText1251(name, BandName))
            continue;
        const char kind = kindField.size() == 1 ? kindField.front() : '\0';
        if (kind == kSumKind || kind == kMinKind || kind == kMaxKind || kind == kAvgKind || kind == kCountKind) {
            // Cross templates in column "0" match too, so columns created from them later also
            // begin at the start value.
            store->Totals.SetValueByIndex(i, StartValue(kind));
            store->averageCounts_[static_cast<std::size_t>(i)] = 0;
        }
    }
    store->TotalsCount = 0;
}

// The calls are evaluated for their effect and their results dropped. ActiveBand and ActiveObject
// are set beforehand and stay changed afterwards.
void TfrBand::RegisterAggregates()
{
    engine_.ActiveBand = this;
    engine_.ActiveObject = View;
    const TfrReport* report = engine_.ActiveReport;
    const TfrVariables* variables = report && report->DataDictionary ? &report->DataDictionary->Variables : nullptr;
    StringList calls;
    TAggregateFunctionsSplitter splitter(calls, variables);
    TfrParser& parser = *engine_.SharedParser;
    const auto evaluateCollected = [&] {
        for (const std::string& call : calls)
            parser.Evaluate(call);
        // The splitter keeps adding to this same list, so without clearing it the calls of one
        // object would be evaluated again for the next.
        calls.clear();
    };
    splitter.CollectFromScript(Script);
    evaluateCollected();
    for (TfrView* view : Objects) {
        engine_.ActiveObject = view;
        if (dynamic_cast<TfrMemoView*>(view))
            splitter.CollectFromText(view->Memo);
        splitter.CollectFromScript(view->Script);
        evaluateCollected();
    }
}

void RegisterFooterKinds(TfrBandHost& host, std::initializer_list<TfrBandKind> kinds)
{
    for (TfrBandKind kind : kinds) {
        TfrBand* first = host.FirstBand(kind);
        if (first == nullptr)
            continue;
        // The first band's child bands take part; those of the bands after it do not. A chain of
        // child bands that comes back to itself is followed once round.
        std::vector<const TfrBand*> seen;
        for (TfrBand* band = first; band && std::find(seen.begin(), seen.end(), band) == seen.end(); band = band->Child) {
            seen.push_back(band);
            band->RegisterAggregates();
        }
        for (TfrBand* band = first->NextBand; band; band = band->NextBand)
            band->RegisterAggregates();
    }
}

void RegisterPageAggregates(TfrGlobals& engine, TfrPage& page, TfrBandHost& host)
{
    TfrRunTimeState* state = engine.RunTimeState;
    if (state == nullptr)
        return;
    TfrRunTimeState::AggregateSetup& setup = state->Aggregates;
    TRestoreOnExit keepSetup(setup);
    setup.Registering = true;
    engine.ActivePage = &page;
    try {
        const auto level = [&](TfrBandKind dataKind, std::initializer_list<TfrBandKind> footers) {
            for (TfrBand* band = host.FirstBand(dataKind); band;) {
                setup.Band = band;
                RegisterFooterKinds(host, footers);
                band = band->NextBand;
                if (band == nullptr || band->DataSet == nullptr)
                    break;
            }
        };
        level(bkMasterData, {bkPageFooter, bkColumnFooter, bkMasterFooter, bkGroupFooter, bkReportSummary});
        level(bkDetailData, {bkPageFooter, bkColumnFooter, bkMasterFooter, bkDetailFooter, bkGroupFooter, bkReportSummary});
        level(bkSubdetailData, {bkPageFooter, bkColumnFooter, bkMasterFooter, bkDetailFooter, bkSubdetailFooter,
                                bkGroupFooter, bkReportSummary});
        setup.Band = host.FirstBand(bkCrossData);
        RegisterFooterKinds(host, {bkCrossFooter});
    } catch (const TalwickError& error) {
        ReportExpressionError(engine, error);
    }
}
