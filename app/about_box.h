/*
 * Declares a dialog whose child widgets the constructor creates; Qt's parent-child ownership
 * deletes them with the window, so the pointers need no cleanup.
 */
#pragma once
// The About window: the program's name, version and notice.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TAboutBoxForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBoxForm(QWidget* owner = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Copyright = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
