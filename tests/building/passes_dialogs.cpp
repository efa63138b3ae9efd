// Dialog pages in a build: the form is configured from the page, shown unless the activation script
// already gave a modal result, and Cancel (from the form or the script) ends the build without pages.
#include "building/engine_start.h"
#include "report/control_view.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/registry.h"
#include "report/report.h"
#include "report/user_dialogs.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

struct FormRecord {
    int Shown = 0;
    std::string Caption;
    int Width = 0;
};

class FakeForm final : public TfrDialogPageForm {
public:
    FakeForm(FormRecord& record, std::int32_t answer) : record_(record), answer_(answer) {}
    QWidget* Host() override { return nullptr; }
    void Configure(std::uint8_t, const std::string& caption, std::int32_t, int, int, int width, int,
                   std::uint8_t) override
    {
        record_.Caption = caption;
        record_.Width = width;
    }
    // Reads back what SetModalResult stored. A value other than 0 before the form is shown means
    // that the script has already decided, and the build then skips ShowModal.
    std::int32_t ModalResult() const override { return result_; }
    void SetModalResult(std::int32_t result) override { result_ = result; }
    std::int32_t ShowModal() override
    {
        // Counts the showing and returns the answer without storing it in result_, so a build has
        // to take the user's choice from the return value.
        ++record_.Shown;
        return answer_;
    }

private:
    FormRecord& record_;
    std::int32_t answer_;
    std::int32_t result_ = 0;
};

class FakeDialogs final : public TfrUserDialogs {
public:
    FakeDialogs(FormRecord& record, std::int32_t answer) : record_(record), answer_(answer) {}
    std::string InputBox(const std::string&, const std::string&, const std::string& text) override { return text; }
    TfrMessageBoxAnswer MessageBox(const std::string&, const std::string&, std::int32_t) override { return idOk; }
    std::unique_ptr<TfrDialogPageForm> CreateDialogPageForm() override
    {
        return std::make_unique<FakeForm>(record_, answer_);
    }

private:
    FormRecord& record_;
    std::int32_t answer_;
};

// Dialog-page controls have no concrete class here; the base class stands in, registered so that the
// template copy of a build reads it back.
const TfrObjectClass kControlClass{"TfrControl", [](TfrGlobals* engine) { return std::unique_ptr<TfrView>(std::make_unique<TfrControl>(engine)); }};

} // namespace

TEST(DialogPages, CancelFromTheFormOrTheScriptEndsTheBuildWithoutPages)
{
    // Result 1 confirms and 2 cancels. Where the script decides first, Answer holds the opposite
    // value: with "ModalResult := 1" and Answer 2, a form shown by mistake would cancel the build
    // and fail the case.
    struct Case {
        const char* Script;
        bool WithControl;
        std::int32_t Answer;
        int Shown;
        bool Built;
        const char* Comment;
    };
    const Case cases[] = {
        {"", true, 1, 1, true, "confirmed"},
        {"", true, 2, 1, false, "cancelled on the form"},
        {"ModalResult := 2", true, 1, 0, false, "the script cancels before the form shows"},
        {"ModalResult := 1", true, 2, 0, true, "the script confirms before the form shows"},
        {"ModalResult := 2", false, 1, 0, true, "nothing to show: the script runs, with no form"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Comment);
        TfrGlobals engine;
        // Must come before the build, since it puts the interpreter that runs report scripts into
        // the engine.
        StartBuildingEngine(engine);
        RegisterAddInObject(&kControlClass, std::nullopt, "");
        std::vector<std::string> errors;
        engine.ErrorBoxHandler = [&](const std::string& text, const std::string&) { errors.push_back(text); };
        FormRecord record;
        engine.UserDialogs = std::make_unique<FakeDialogs>(record, c.Answer);
        TfrReport report;
        report.ShowProgress = false;
        TfrPage& dialog = report.DesignPages->Add(std::make_unique<TfrPage>(9, 2100, 2970, -1, 0));
        dialog.PageKind = ptDialog;
        dialog.Caption = "Choose";
        dialog.Width = 300;
        dialog.PageScript = {c.Script};
        if (c.WithControl)
            dialog.Objects.push_back(std::make_unique<TfrControl>());
        // An ordinary page after the dialog, so that a confirmed build has something left to form.
        report.DesignPages->Add(std::make_unique<TfrPage>(9, 2100, 2970, -1, 0));

        EXPECT_EQ(report.BuildFromTemplate(), c.Built);
        EXPECT_EQ(record.Shown, c.Shown);
        EXPECT_EQ(engine.BuildCancelled, !c.Built);
        // Holds even where Shown is 0: the form is configured before the script's result decides
        // about showing it. Without a control the page has no form, so there is nothing to
        // compare.
        if (c.WithControl) {
            EXPECT_EQ(record.Caption, "Choose");
            EXPECT_EQ(record.Width, 300);
        }
        if (!c.Built) {
            EXPECT_EQ(report.PreparedPages->Count(), 0);
        }
        EXPECT_TRUE(errors.empty());
        ASSERT_EQ(report.DesignPages->Count(), 2u);
        const TfrPage& restored = report.DesignPages->Page(0);
        EXPECT_EQ(restored.DialogHost, nullptr) << "the form is gone after the build";
        EXPECT_EQ(restored.Objects.size(), c.WithControl ? 1u : 0u) << "the page has its controls again";
    }
}
