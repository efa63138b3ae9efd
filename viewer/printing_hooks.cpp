/*
 * Fills the preview form's two printing hooks: one shows the print dialog, preset with the given
 * copies and collation, and leaves the choice untouched on Cancel; the other passes a choice to
 * StartPrinting.
 */
#include "viewer/printing_hooks.h"

#include "report/print_job.h"
#include "viewer/print_dialog.h"
#include "viewer/preview_form.h"

void InstallPrintingHooks()
{
    TfrPreviewForm::PrintDialogHook = [](TfrPreviewForm& form, TfrPrintChoice& choice) {
        TfrPrintForm dialog;
        dialog.SetDefaults(choice.Copies, choice.Collate);
        if (dialog.exec() != TfrPrintForm::kOkResult)
            return false;
        choice = dialog.Choice(form.CurrentPage);
        return true;
    };
    TfrPreviewForm::PrintJobHook = [](TfrReport& report, const TfrPrintChoice& choice) {
        StartPrinting(report, choice.PageList, choice.Copies, choice.Collate, choice.PageSet);
    };
}
