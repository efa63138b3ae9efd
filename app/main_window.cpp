#include "app/main_window.h"

#include "app/about_box.h"
#include "report/report.h"
#include "viewer/preview.h"
#include "viewer/preview_errors.h"
#include "viewer/toolbar.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A flat button with its glyph and caption centred, as the panel's speed buttons are.
QPushButton* SpeedButton(QWidget* parent, int left, int width, const QString& caption, const QIcon& glyph)
{
    auto* button = new QPushButton(glyph, caption, parent);
    button->setGeometry(left, 0, width, 41);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// What the user is told about a file that could not be loaded: what went wrong with which file, in
// the program's language, and the reader's technical detail below it.
QString LoadErrorMessage(const QString& fileName, const std::exception& error)
{
    const QString shownName = QDir::toNativeSeparators(fileName);
    const QFileInfo file(fileName);
    const QString what = file.isFile() && file.isReadable()
                             ? QStringLiteral("Файл %1 не является подготовленным отчетом или повреждён").arg(shownName)
                             : QStringLiteral("Не удалось открыть файл %1").arg(shownName);
    return what + QLatin1Char('\n') + ErrorMessage(error);
}

} // namespace

TForm1::TForm1(TfrGlobals& engine, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Просмотр и печать подготовленных отчетов"));
    setWindowIcon(ProgramIcon());
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    formFont.setPixelSize(11);
    setFont(formFont);
    move(299, 112);
    resize(486, 407);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Lies under the pane and is never seen.
    Label1 = new QLabel(QStringLiteral("Пусто...."), this);
    Label1->setGeometry(0, 48, 42, 13);

    frPreview1 = new TfrPreview(this);
    frPreview1->setObjectName(QStringLiteral("frPreview1"));
    frPreview1->Caption = QStringLiteral("Пусто");
    frPreview1->SetScrollBars(ssBoth);

    StatusBar1 = new QStatusBar(frPreview1);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setMinimumWidth(50);
    // The last panel of a status bar reaches its right end.
    StatusBar1->addWidget(StatusPanel0, 1);
    frPreview1->AddBottomControl(StatusBar1);

    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(49);
    SpeedButton1 = SpeedButton(Panel1, 8, 105, QStringLiteral("Загрузить"), PaintToolbarGlyph(ToolbarGlyph::Load));
    SpeedButton2 = SpeedButton(Panel1, 120, 97, QStringLiteral("Печать"), PaintToolbarGlyph(ToolbarGlyph::Print));
    SpeedButton3 = SpeedButton(Panel1, 224, 97, QStringLiteral("О программе"), QIcon());
    column->addWidget(Panel1);
    column->addWidget(frPreview1, 1);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { Guarded([this] { SpeedButton2Click(); }); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { Guarded([this] { SpeedButton3Click(); }); });

    OpenDialog1Filter = QStringLiteral("Подготовленные отчеты (*.frp);;Все файлы (*)");
    RunOpenDialog1 = [](QWidget* owner, const QString& filter) {
        return QFileDialog::getOpenFileName(owner, QString(), QString(), filter);
    };
    RunAboutBox = [](QDialog& about) { return about.exec(); };

    frReport1 = std::make_unique<TfrReport>(engine);
    frReport1->InitialZoom = pzDefault;
    frReport1->SetPreview(frPreview1);
    using namespace preview_button;
    frReport1->PreviewButtons = pbZoom | pbLoad | pbSave | pbPrint | pbFind | pbHelp | pbExit;
    frReport1->RebuildPrinter = false;
}

TForm1::~TForm1()
{
    // The report goes first, as the last component created; the pane then frees the pages it holds.
    frReport1.reset();
}

void TForm1::Button1Click()
{
    const QString fileName = RunOpenDialog1(this, OpenDialog1Filter);
    if (fileName.isEmpty())
        return;
    const QString previousStatus = StatusPanel0->text();
    StatusPanel0->setText(QStringLiteral("Загрузка..."));
    try {
        frReport1->OpenPreparedFile(fileName.toStdString());
    } catch (const std::exception& error) {
        // The pane keeps what it showed and nothing of the failed file stays behind; the status says
        // what was going on until the box is closed.
        frReport1->PreparedPages->Clear();
        ShowErrorBox(LoadErrorMessage(fileName, error));
        StatusPanel0->setText(previousStatus);
        return;
    }
    StatusPanel0->setText(QStringLiteral("Загружен файл: ") + fileName);
    const bool noPages = frReport1->PreparedPages->Count() == 0;
    frReport1->OpenPreview();
    // A file without pages is shown as such, not as the report shown before.
    if (noPages)
        frPreview1->AttachReport(frReport1.get());
}

void TForm1::SpeedButton2Click()
{
    frReport1->PrintWithDialog();
}

void TForm1::SpeedButton3Click()
{
    TAboutBoxForm about(this);
    RunAboutBox(about);
}
