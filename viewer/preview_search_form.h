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

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* CB1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* RB1 = nullptr;
    QRadioButton* RB2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Edit1 takes the focus with its whole text selected.
    void FormActivate();
};

// Shows the dialog modally; its result.
int ShowSearchDialog(TfrPreviewSearchForm& dialog);
