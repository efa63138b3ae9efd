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
class TfrSpeedButton;

class TfrPrintForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOkResult = 1;
    static constexpr int kCancelResult = 2;

    explicit TfrPrintForm(QWidget* parent = nullptr);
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

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Image1 = nullptr;
    QComboBox* CB1 = nullptr;
    QPushButton* PropButton = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* RB1 = nullptr;
    QRadioButton* RB2 = nullptr;
    QRadioButton* RB3 = nullptr;
    QLineEdit* E2 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* E1 = nullptr;
    QWidget* Panel1 = nullptr;
    TfrSpeedButton* frSpeedButton1 = nullptr;
    TfrSpeedButton* frSpeedButton2 = nullptr;
    QCheckBox* CollateCB = nullptr;
    QLabel* Label3 = nullptr;
    QWidget* PB1 = nullptr;
    QImage CollateImg;
    QImage NonCollateImg;
    QLabel* Label5 = nullptr;
    QComboBox* CB2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    std::int32_t SavedPrinterIndex = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class CopiesPicture;
    void FormCreate();
    void CreatePrinterGroup();
    void CreatePagesGroup();
    void CreateCopiesGroup();
    // The copies in E1; raises ConvertError with the user's message when they are not a whole number.
    std::int32_t CopiesInEdit() const;
    // Raises the user's message when the page list does not parse or the choice selects no page.
    void CheckPages();

    std::int32_t pageCount_ = 0;
    std::int32_t currentPage_ = 0;
};
