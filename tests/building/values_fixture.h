#pragma once
// A report being built as the report values see it: a started engine whose parser answers through
// the report, a design page with a text object, an owner holding the datasets, and a run-time state
// and user dialogs that the tests fill and answer.
#include "building/engine_start.h"
#include "building/report_values.h"
#include "building/run_time_state.h"
#include "building/script/parser.h"
#include "building/script/variables.h"
#include "platform/codepage.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/locale.h"
#include "report/memo.h"
#include "report/report.h"
#include "report/report_values.h"
#include "report/user_dialogs.h"
#include "tests/platform/dataset_fixture.h"

#include <QObject>
#include <QString>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Keeps totals in an open map, so a test can check which keys were registered and can plant a
// running value before it is read.
class FakeBand : public TfrAggregateBand {
public:
    FakeBand(TfrBandKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

    TfrBandKind Kind() const override { return kind_; }
    std::string Name() const override { return name_; }
    bool HoldsCrossCells() const override { return CrossCells; }
    TfrAggregateBand* TotalsBand() const override { return Totals; }
    void SetTotalsBand(TfrAggregateBand* band) override { Totals = band; }
    void SetTotal(const std::string& key, const Variant& value) override { Store[key] = value; }
    // A missing key gives Null and is not inserted, so reading leaves the size of Store alone. A
    // stored Null looks the same from here; only Store itself tells them apart.
    Variant GetTotal(const std::string& key) override
    {
        const auto found = Store.find(key);
        return found != Store.end() ? found->second : Variant::Null();
    }

    bool CrossCells = false;
    // Not owned: it points to the band whose Store holds this band's totals, and null means that
    // none was registered.
    TfrAggregateBand* Totals = nullptr;
    std::map<std::string, Variant> Store;

private:
    TfrBandKind kind_;
    std::string name_;
};

class FakeRunTimeState : public TfrRunTimeState {
public:
    std::int32_t LineNo() override { return Line; }
    std::int32_t LineThroughNo() override { return LineThrough; }
    std::int32_t ColumnNo() override { return Column; }
    std::int32_t RecordNo() override { return Record; }
    std::int32_t CurY() override { return Y; }
    std::int32_t PageBottomY() override { return Bottom; }
    TDataSet* DefaultDataSet() override { return nullptr; }
    void RequestNewPage() override { ++NewPages; }
    void RequestNewColumn() override { ++NewColumns; }
    void OutputBandByName(const std::string& name) override { ShownBands.push_back(name); }
    TfrAggregateBand* ActiveBand() override { return Active; }

    std::int32_t Line = 0, LineThrough = 0, Column = 0, Record = 0, Y = 0, Bottom = 0;
    int NewPages = 0, NewColumns = 0;
    std::vector<std::string> ShownBands;
    TfrAggregateBand* Active = nullptr;
};

// Answers every question with what the test put in, and remembers the questions.
class FakeUserDialogs : public TfrUserDialogs {
public:
    // The question is recorded before the answer is chosen, so a cancelled one is listed too. An
    // empty caption leaves the entry starting with the bar, as in "|Name?|none".
    std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultText) override
    {
        Questions.push_back(caption + "|" + prompt + "|" + defaultText);
        return Cancel ? defaultText : Answer;
    }
    // The flags are recorded as one decimal sum, and the answer is the button set in Pressed,
    // whatever buttons were asked for.
    TfrMessageBoxAnswer MessageBox(const std::string& text, const std::string& caption, std::int32_t flags) override
    {
        Questions.push_back(text + "|" + caption + "|" + std::to_string(flags));
        return Pressed;
    }

    std::string Answer;
    bool Cancel = false;
    TfrMessageBoxAnswer Pressed = idOk;
    std::vector<std::string> Questions;
};

class ReportValues : public ::testing::Test {
protected:
    ReportValues()
    {
        StartBuildingEngine(engine);
        auto dialogs = std::make_unique<FakeUserDialogs>();
        // The plain pointer is taken before ownership moves to the engine. It is valid only as
        // long as engine.UserDialogs keeps this object.
        userDialogs = dialogs.get();
        engine.UserDialogs = std::move(dialogs);
        report->setObjectName("frReport1");
        TfrPage& page = report->DesignPages->Add(std::make_unique<TfrPage>(9, 2100, 2970, -1, 0));
        page.Objects.push_back(std::make_unique<TfrMemoView>());
        memo = static_cast<TfrMemoView*>(page.Objects.back().get());
        memo->Name = "Memo1";
        memo->SetBounds(10, 20, 120, 30);
        engine.ActiveReport = report;
        engine.TopReport = report;
        engine.ActivePage = &page;
        // With the memo active, a function that nobody else knows is tried as a method of the
        // memo, which changes its result from "0" to Null.
        engine.ActiveObject = memo;
        engine.RunTimeState = &state;
        ConnectReportValues(engine, *report);
    }
    // Clears the engine's pointers to the report's objects and to the state, because the engine is
    // the first member and so is destroyed after them.
    ~ReportValues() override
    {
        engine.ActiveReport = engine.TopReport = nullptr;
        engine.ActivePage = nullptr;
        engine.ActiveObject = nullptr;
        engine.RunTimeState = nullptr;
        DisconnectReportValues(engine, *report);
    }

    // The display text of one memo line, brackets expanded as the active object's.
    std::string Expand(const std::string& line)
    {
        std::string text = line;
        TfrView::ExpandBrackets(text, ActiveReportEvaluator(engine));
        return text;
    }
    void SetVariable(const std::string& name, const Variant& value) { engine.ScriptVariables->SetValueByName(name, value); }
    Variant Evaluate(const std::string& expression) { return engine.SharedParser->Evaluate(expression); }

    TfrGlobals engine;
    QObject owner;
    TfrReport* report = new TfrReport(&owner);
    TfrMemoView* memo = nullptr;
    FakeRunTimeState state;
    FakeUserDialogs* userDialogs = nullptr;
};
