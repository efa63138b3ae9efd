#pragma once
// The print dialog: the printer (chosen at once), its settings, the pages (all, the current one or a
// list such as "1,3,5-12"), all, odd or even pages of them, the copies and their collation. Printing
// itself is the caller's, from the choice read afterwards. The printer changes as soon as it is picked
// (the settings button needs it), so Cancel has to put the earlier one back.
#include "report/viewer_services.h"

#include <QDialog>
#include <QImage>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TfrPrinter;
class TfrSpeedButton;

class TfrPrintForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOkResult = 1;
    static constexpr int kCancelResult = 2;

    // The dialog chooses among the printers of the given wrapper and selects on it.
    explicit TfrPrintForm(TfrPrinter& printer, QWidget* parent = nullptr);
    ~TfrPrintForm() override;

    void LoadCaptions();
    // The copies edit and the collate box as the caller's report defaults them.
    void SetDefaults(int copies, bool collate);
    // The number of pages a job would print from, and the page the preview shows (0: none, and the
    // "current page" choice is disabled). OK is refused for a choice that selects none of the pages.
    void SetPages(std::int32_t pageCount, std::int32_t currentPage);
    // What the controls say: the page list (empty for all pages, the current page's number for the
    // current page), the copies (the platform's integer conversion, which raises ConvertError),
    // collation, page set.
    TfrPrintChoice Choice() const;

    void CB1Click(int index);
    void PropButtonClick();
    void E2Click();
    void RB3Click();
    void frSpeedButton1Click();
    void frSpeedButton2Click();
    void Label3Click();
    void CollateCBClick();
    // OK only with a whole number of copies from 1 up and a page choice that selects a page; otherwise
    // the error is shown and the dialog stays with everything the user set.
    void Button1Click();

    // A result other than OK selects the printer that was current when the dialog was created.
    void done(int result) override;

    std::int32_t SavedPrinterIndex = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class CopiesPicture;
    void FormCreate();
    void CreatePrinterGroup();
    void CreatePagesGroup();
    void CreateCopiesGroup();
    // The copies in the copies edit; raises ConvertError with the user's message when they are not a whole number.
    std::int32_t CopiesInEdit() const;
    // Raises the user's message when the page list does not parse or the choice selects no page.
    void CheckPages();

    // The form's names as the controls' object names (CB1, RB1, RB2, E1, CollateCB, Button1,
    // Button2...), by which tests find them.
    void NameControls();

    QGroupBox* printerGroup_ = nullptr;
    QLabel* printerLabel_ = nullptr;
    QLabel* printerImage_ = nullptr;
    QComboBox* printerBox_ = nullptr;
    QPushButton* propertiesButton_ = nullptr;
    QGroupBox* pagesGroup_ = nullptr;
    QRadioButton* allPagesButton_ = nullptr;
    QRadioButton* currentPageButton_ = nullptr;
    QRadioButton* pageListButton_ = nullptr;
    QLineEdit* pageListEdit_ = nullptr;
    QLabel* pageListHint_ = nullptr;
    QGroupBox* copiesGroup_ = nullptr;
    QLabel* copiesLabel_ = nullptr;
    QLineEdit* copiesEdit_ = nullptr;
    QWidget* copiesStepPanel_ = nullptr;
    TfrSpeedButton* copiesUpButton_ = nullptr;
    TfrSpeedButton* copiesDownButton_ = nullptr;
    QCheckBox* collateBox_ = nullptr;
    QLabel* collateLabel_ = nullptr;
    QWidget* collatePicture_ = nullptr;
    QImage collateImage_;
    QImage nonCollateImage_;
    QLabel* pageSetLabel_ = nullptr;
    QComboBox* pageSetBox_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;

    TfrPrinter& printer_;

    std::int32_t pageCount_ = 0;
    std::int32_t currentPage_ = 0;
};
