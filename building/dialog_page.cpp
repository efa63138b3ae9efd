// Dialog pages while a report is built: the page's controls on a form of the viewer's, the page's
// activation script, and the form shown modally; Cancel stops the build.
#include "building/page_build.h"
#include "building/report_values.h"
#include "report/control_view.h"
#include "report/design_page.h"
#include "report/report.h"
#include "report/user_dialogs.h"

namespace {

constexpr std::int32_t kNoModalResult = 0;
constexpr std::int32_t kCancelResult = 2;

// Where no viewer shows forms, a dialog page still runs its scripts; only the modal result they set
// is kept, and an unset one counts as confirmed.
class TfrHeadlessDialogForm final : public TfrDialogPageForm {
public:
    QWidget* Host() override { return nullptr; }
    void Configure(std::uint8_t, const std::string&, std::int32_t, int, int, int, int, std::uint8_t) override {}
    std::int32_t ModalResult() const override { return result_; }
    void SetModalResult(std::int32_t result) override { result_ = result; }
    std::int32_t ShowModal() override { return result_; }

private:
    std::int32_t result_ = kNoModalResult;
};

std::unique_ptr<TfrDialogPageForm> NewDialogForm(TfrGlobals& engine)
{
    std::unique_ptr<TfrDialogPageForm> form;
    if (engine.UserDialogs)
        form = engine.UserDialogs->CreateDialogPageForm();
    if (!form)
        form = std::make_unique<TfrHeadlessDialogForm>();
    return form;
}

} // namespace

void TfrPageBuild::BeginDialogPage()
{
    engine_.ActivePage = &Design;
    DialogForm = NewDialogForm(engine_);
    Design.DialogHost = DialogForm->Host();
    TfrReport* report = engine_.ActiveReport;
    bool shown = false;
    for (const std::unique_ptr<TfrView>& object : Design.Objects) {
        if (dynamic_cast<TfrNonVisualControl*>(object.get()) != nullptr) {
            if (report != nullptr && report->OnCustomizeObject)
                report->OnCustomizeObject();
            continue;
        }
        if (auto* control = dynamic_cast<TfrControl*>(object.get()); control != nullptr && Design.DialogHost != nullptr)
            control->PlaceOnForm(Design.DialogHost);
        object->AssignProperty("Visible", Variant(object->Visible != 0));
        shown = true;
    }
    if (!shown || Design.Visible == 0) {
        RunPageScript();
        return;
    }
    DialogForm->Configure(Design.BorderStyle, Design.Caption, Design.Color, Design.Left, Design.Top, Design.Width,
                          Design.Height, Design.Position);
    RunActivateScript();
    std::int32_t result = DialogForm->ModalResult();
    if (result == kNoModalResult)
        result = DialogForm->ShowModal();
    engine_.BuildCancelled = result == kCancelResult;
}

void TfrPageBuild::EndDialogPage()
{
    // The template is read back from its saved copy after the build, controls included.
    Design.ClearObjects();
    Design.DialogHost = nullptr;
    DialogForm.reset();
}
