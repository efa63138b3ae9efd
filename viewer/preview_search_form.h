#pragma once
// The preview's search dialog: the text to find, whether letter case counts, and whether the search
// starts at the first page or continues from the current one.
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrPreviewSearchForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOkResult = 1;
    static constexpr int kCancelResult = 2;

    explicit TfrPreviewSearchForm(QWidget* parent = nullptr);

    void LoadCaptions();

    // What the user chose: the text to find, whether letter case counts, and whether the search starts
    // at the first page (else it goes on from the current one).
    QString FindText() const;
    bool MatchCase() const;
    bool FromFirstPage() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The edit takes the focus with its whole text selected.
    void FormActivate();

    // The controls carry the form's names as object names (Label1, Edit1, GroupBox1, CB1, GroupBox2,
    // RB1, RB2, Button1, Button2), by which tests find them.
    QLabel* textLabel_ = nullptr;
    QLineEdit* textEdit_ = nullptr;
    QGroupBox* optionsGroup_ = nullptr;
    QCheckBox* matchCaseBox_ = nullptr;
    QGroupBox* originGroup_ = nullptr;
    QRadioButton* fromFirstPageButton_ = nullptr;
    QRadioButton* fromCurrentPageButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

// Shows the dialog modally; its result.
int ShowSearchDialog(TfrPreviewSearchForm& dialog);
