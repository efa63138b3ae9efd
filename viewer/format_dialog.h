#pragma once
// The display-format dialog of a text object: a category and a type from lists, the decimals and
// decimal separator of a number, and the pattern of a custom type. The caller sets FormatCode and
// FormatText before showing it and reads them back after OK.
#include <QDialog>
#include <cstdint>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfrFmtForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOkResult = 1;
    static constexpr int kCancelResult = 2;

    explicit TfrFmtForm(QWidget* parent = nullptr);

    // Fills the category list and selects the category and type of FormatCode.
    void FormActivate();
    // The types of the selected category, the first selected.
    void CatLBClick();
    // Enables the decimals and separator for numbers and the pattern for a custom type, showing what
    // FormatCode and FormatText hold.
    void UpdateEditors();
    // With kOkResult, FormatCode (and FormatText when the pattern is enabled) take the choice.
    void done(int result) override;

    // The packed display-format word and the custom pattern (program code page).
    std::int32_t FormatCode = 0;
    std::string FormatText;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadCaptions();
    int SelectedCategory() const;
    int SelectedType() const;

    // The controls carry the form's names as object names (GroupBox2, CatLB, TypeLB, Label1...3,
    // DecEdit, SplEdit, FormatEdit, Button1, Button2), by which tests find them.
    QGroupBox* formatGroup_ = nullptr;
    QListWidget* categoryList_ = nullptr;
    QListWidget* typeList_ = nullptr;
    QLabel* decimalsLabel_ = nullptr;
    QLabel* separatorLabel_ = nullptr;
    QLabel* patternLabel_ = nullptr;
    QLineEdit* decimalsEdit_ = nullptr;
    QLineEdit* separatorEdit_ = nullptr;
    QLineEdit* patternEdit_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
