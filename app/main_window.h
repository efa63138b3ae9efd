#pragma once
// The main window: three buttons that load a prepared-report file into the preview pane below them,
// print it, and show the About window.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QStatusBar;
class QPushButton;
class TfrPreview;
class TfrGlobals;
class TfrReport;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // The window's report is made under engine.
    explicit TForm1(TfrGlobals& engine, QWidget* parent = nullptr);
    ~TForm1() override;

    // Load and show a prepared-report file.
    void Button1Click();
    // Print.
    void SpeedButton2Click();
    // Show the About window.
    void SpeedButton3Click();

    QLabel* Label1 = nullptr;
    TfrPreview* frPreview1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr; // the status bar's one panel
    QWidget* Panel1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton3 = nullptr;
    // The open dialog: its filter, and the function that runs it (the chosen path, empty when
    // cancelled). Tests answer it in place of the user.
    QString OpenDialog1Filter;
    std::function<QString(QWidget* parent, const QString& filter)> RunOpenDialog1;
    // Shows an About window modally; tests close it in place of the user.
    std::function<int(QDialog& about)> RunAboutBox;
    std::unique_ptr<TfrReport> frReport1;
};
