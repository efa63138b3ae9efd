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
    // What was typed; the edit is emptied, so that the dialog keeps nothing of it.
    QString TakeTypedText();

protected:
    // Centred on the screen, the focus in the edit.
    void showEvent(QShowEvent* event) override;

private:
    // The controls carry the form's names as object names (L1, L2, E1, OK, Cancel), by which tests
    // find them.
    QLabel* promptLabel_ = nullptr;
    // The prompt to repeat a new password; only a report designer shows it.
    QLabel* repeatLabel_ = nullptr;
    QLineEdit* passwordEdit_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
