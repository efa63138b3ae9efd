#pragma once
// The prompt for the password of a protected report template: one masked edit, OK and Cancel. The
// caller compares what was typed; the dialog keeps nothing once it is freed.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrPasswForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOkResult = 1;
    static constexpr int kCancelResult = 2;

    explicit TfrPasswForm(QWidget* parent = nullptr);
    ~TfrPasswForm() override;

    // The captions from the string table.
    void FormCreate();
    // Esc and closing the window answer as Cancel does.
    void reject() override;

    QLabel* L1 = nullptr;
    // The prompt to repeat a new password; only a report designer shows it.
    QLabel* L2 = nullptr;
    QLineEdit* E1 = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;

protected:
    // Centred on the screen, the focus in the edit.
    void showEvent(QShowEvent* event) override;
};
