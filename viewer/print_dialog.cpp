#include "viewer/print_dialog.h"

#include "platform/codepage.h"
#include "platform/format.h"
#include "report/locale.h"
#include "report/page_list.h"
#include "report/print_job.h"
#include "report/printer.h"
#include "viewer/preview_errors.h"
#include "viewer/print_dialog_pictures.h"
#include "viewer/toolbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <limits>
#include <optional>

namespace {

constexpr int kPrinterItemHeight = 16;
// The hint shown permanently in Label2; CheckPages repeats it in the message about an unreadable
// list.
constexpr int kPageListHintId = 53048;

QString Text(int id)
{
    return FromProgramText(ResourceText(id));
}

std::string CopiesError(const QString& copies)
{
    return QStringLiteral("Неверное число копий «%1»: нужно целое число от 1.").arg(copies).toStdString();
}

QLabel* Label(QWidget* parent, int left, int top)
{
    auto* label = new QLabel(parent);
    label->move(left, top);
    return label;
}

QLabel* WrappedLabel(QWidget* parent, int left, int top, int width, int height)
{
    auto* label = new QLabel(parent);
    label->setGeometry(left, top, width, height);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

// The paint box that shows how the copies come out.
class TfrPrintForm::CopiesPicture : public QWidget {
public:
    // The reference to the form stays valid because the picture is a descendant of the form and is
    // destroyed with it.
    CopiesPicture(TfrPrintForm& form, QWidget* parent) : QWidget(parent), form_(form) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        if (form_.collateBox_->isChecked())
            painter.drawImage(QRect(8, 0, 74, 53), form_.collateImage_);
        else
            painter.drawImage(QRect(0, 8, 92, 40), form_.nonCollateImage_);
    }

private:
    TfrPrintForm& form_;
};

TfrPrintForm::TfrPrintForm(TfrPrinter& printer, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint),
      printer_(printer)
{
    setFixedSize(485, 226);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    formFont.setPixelSize(11);
    setFont(formFont);
    CreatePrinterGroup();
    CreatePagesGroup();
    CreateCopiesGroup();

    pageSetLabel_ = Label(this, 4, 200);
    pageSetBox_ = new QComboBox(this);
    pageSetBox_->setGeometry(48, 196, 155, 21);
    pageSetLabel_->setBuddy(pageSetBox_);

    okButton_ = new QPushButton(this);
    okButton_->setGeometry(326, 196, 75, 25);
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(this);
    cancelButton_->setGeometry(406, 196, 75, 25);
    connect(okButton_, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { done(kCancelResult); });

    NameControls();
    FormCreate();
    copiesEdit_->setFocus();
}

void TfrPrintForm::NameControls()
{
    const std::pair<QObject*, const char*> names[] = {
        {printerGroup_, "GroupBox1"},  {printerLabel_, "Label4"},      {printerImage_, "Image1"},
        {printerBox_, "CB1"},          {propertiesButton_, "PropButton"}, {pagesGroup_, "GroupBox2"},
        {allPagesButton_, "RB1"},      {currentPageButton_, "RB2"},    {pageListButton_, "RB3"},
        {pageListEdit_, "E2"},         {pageListHint_, "Label2"},      {copiesGroup_, "GroupBox3"},
        {copiesLabel_, "Label1"},      {copiesEdit_, "E1"},            {copiesStepPanel_, "Panel1"},
        {copiesUpButton_, "frSpeedButton1"}, {copiesDownButton_, "frSpeedButton2"}, {collateBox_, "CollateCB"},
        {collateLabel_, "Label3"},     {collatePicture_, "PB1"},       {pageSetLabel_, "Label5"},
        {pageSetBox_, "CB2"},          {okButton_, "Button1"},         {cancelButton_, "Button2"},
    };
    for (const auto& [control, name] : names)
        control->setObjectName(QLatin1String(name));
}

TfrPrintForm::~TfrPrintForm() = default;

void TfrPrintForm::CreatePrinterGroup()
{
    printerGroup_ = new QGroupBox(this);
    printerGroup_->setGeometry(4, 8, 477, 49);
    printerLabel_ = Label(printerGroup_, 8, 20);
    printerImage_ = new QLabel(printerGroup_);
    printerImage_->setGeometry(48, 21, 18, 16);
    printerImage_->setPixmap(QPixmap::fromImage(PaintPrinterIcon()));
    printerImage_->hide();
    printerBox_ = new QComboBox(printerGroup_);
    printerBox_->setGeometry(72, 17, 305, 21);
    printerBox_->setIconSize(QSize(18, kPrinterItemHeight));
    printerLabel_->setBuddy(printerBox_);
    propertiesButton_ = new QPushButton(printerGroup_);
    propertiesButton_->setGeometry(392, 17, 75, 22);
    connect(printerBox_, &QComboBox::activated, this,
            [this](int index) { Guarded([this, index] { CB1Click(index); }); });
    connect(propertiesButton_, &QPushButton::clicked, this, [this] { Guarded([this] { PropButtonClick(); }); });
}

void TfrPrintForm::CreatePagesGroup()
{
    pagesGroup_ = new QGroupBox(this);
    pagesGroup_->setGeometry(4, 68, 265, 117);
    allPagesButton_ = new QRadioButton(pagesGroup_);
    allPagesButton_->move(8, 20);
    allPagesButton_->setChecked(true);
    currentPageButton_ = new QRadioButton(pagesGroup_);
    currentPageButton_->move(8, 40);
    pageListButton_ = new QRadioButton(pagesGroup_);
    pageListButton_->move(8, 60);
    pageListEdit_ = new QLineEdit(pagesGroup_);
    pageListEdit_->setGeometry(88, 58, 165, 21);
    pageListEdit_->installEventFilter(this);
    pageListHint_ = WrappedLabel(pagesGroup_, 8, 82, 249, 29);
    connect(pageListButton_, &QRadioButton::clicked, this, [this] { RB3Click(); });
}

void TfrPrintForm::CreateCopiesGroup()
{
    copiesGroup_ = new QGroupBox(this);
    copiesGroup_->setGeometry(280, 68, 201, 117);
    copiesLabel_ = Label(copiesGroup_, 8, 24);
    copiesEdit_ = new QLineEdit(QStringLiteral("1"), copiesGroup_);
    copiesEdit_->setGeometry(128, 20, 49, 21);
    copiesLabel_->setBuddy(copiesEdit_);
    copiesStepPanel_ = new QWidget(copiesGroup_);
    copiesStepPanel_->setGeometry(158, 22, 17, 17);
    copiesUpButton_ = new TfrSpeedButton(copiesStepPanel_);
    copiesUpButton_->setGeometry(0, 0, 17, 8);
    copiesUpButton_->setIcon(QIcon(QPixmap::fromImage(PaintSpinArrow(true))));
    copiesDownButton_ = new TfrSpeedButton(copiesStepPanel_);
    copiesDownButton_->setGeometry(0, 9, 17, 8);
    copiesDownButton_->setIcon(QIcon(QPixmap::fromImage(PaintSpinArrow(false))));
    for (TfrSpeedButton* button : {copiesUpButton_, copiesDownButton_})
        button->setIconSize(QSize(7, 4));
    copiesStepPanel_->raise();
    collateBox_ = new QCheckBox(copiesGroup_);
    collateBox_->setGeometry(112, 62, 17, 17);
    collateBox_->setChecked(true);
    collateLabel_ = WrappedLabel(copiesGroup_, 132, 64, 61, 41);
    // The label is the check box's caption: its "&" marks the box's mnemonic, as on every other caption.
    collateLabel_->setBuddy(collateBox_);
    collateLabel_->installEventFilter(this);
    collatePicture_ = new CopiesPicture(*this, copiesGroup_);
    collatePicture_->setGeometry(8, 52, 92, 53);
    collateImage_ = PaintCollatedCopies();
    nonCollateImage_ = PaintUncollatedCopies();
    connect(copiesUpButton_, &QToolButton::clicked, this, [this] { Guarded([this] { frSpeedButton1Click(); }); });
    connect(copiesDownButton_, &QToolButton::clicked, this, [this] { Guarded([this] { frSpeedButton2Click(); }); });
    connect(collateBox_, &QCheckBox::toggled, this, [this] { CollateCBClick(); });
}

void TfrPrintForm::FormCreate()
{
    TfrPrinter& printer = printer_;
    // The installed printers only: the virtual printer closes the wrapper's list.
    const QIcon icon(printerImage_->pixmap());
    for (std::int32_t i = 0; i < printer.VirtualPrinterIndex && i < static_cast<std::int32_t>(printer.Printers.size());
         ++i)
        printerBox_->addItem(icon, FromProgramText(printer.Printers[static_cast<std::size_t>(i)]));
    // The box shows the printer a job goes to: the platform's current one, also while the report
    // takes its settings from the virtual printer. Cancel gives back exactly the report's printer.
    SavedPrinterIndex = printer.PrinterIndex;
    const PrinterSystem* platform = printer.PlatformPrinter;
    printerBox_->setCurrentIndex(platform != nullptr && platform->PrinterCount() > 0 ? platform->PrinterIndex() : -1);
    CollateCBClick();
    LoadCaptions();
    pageSetBox_->setCurrentIndex(0);
    pageSetLabel_->adjustSize();
    pageSetBox_->move(pageSetLabel_->x() + pageSetLabel_->width() + 11, pageSetBox_->y());
}

void TfrPrintForm::LoadCaptions()
{
    setWindowTitle(Text(53040));
    printerGroup_->setTitle(Text(53041));
    propertiesButton_->setText(Text(53042));
    copiesGroup_->setTitle(Text(53043));
    pagesGroup_->setTitle(Text(53044));
    allPagesButton_->setText(Text(53045));
    currentPageButton_->setText(Text(53046));
    pageListButton_->setText(Text(53047));
    pageListHint_->setText(Text(53048));
    printerLabel_->setText(Text(53049));
    copiesLabel_->setText(Text(53050));
    collateLabel_->setText(Text(53051));
    pageSetLabel_->setText(Text(53052));
    okButton_->setText(Text(55000));
    cancelButton_->setText(Text(55001));
    pageSetBox_->clear();
    pageSetBox_->addItems({Text(53053), Text(53054), Text(53055)});
    for (QAbstractButton* button :
         std::initializer_list<QAbstractButton*>{allPagesButton_, currentPageButton_, pageListButton_})
        button->adjustSize();
    for (QLabel* label : {copiesLabel_, printerLabel_, pageSetLabel_})
        label->adjustSize();
}

void TfrPrintForm::SetDefaults(int copies, bool collate)
{
    copiesEdit_->setText(QString::number(copies));
    collateBox_->setChecked(collate);
}

void TfrPrintForm::SetPages(std::int32_t pageCount, std::int32_t currentPage)
{
    pageCount_ = pageCount;
    currentPage_ = currentPage;
    currentPageButton_->setEnabled(currentPage != 0);
}

TfrPrintChoice TfrPrintForm::Choice() const
{
    TfrPrintChoice choice;
    if (currentPageButton_->isChecked())
        choice.PageList = std::to_string(currentPage_);
    else if (pageListButton_->isChecked())
        choice.PageList = ToProgramText(pageListEdit_->text());
    choice.Copies = StrToInt(ToProgramText(copiesEdit_->text()));
    choice.Collate = collateBox_->isChecked();
    choice.PageSet = static_cast<TfrPageParity>(std::max(pageSetBox_->currentIndex(), 0));
    return choice;
}

void TfrPrintForm::CB1Click(int index)
{
    printer_.SelectPrinter(index);
}

void TfrPrintForm::PropButtonClick()
{
    printer_.ShowPropertiesDialog();
}

void TfrPrintForm::E2Click()
{
    pageListButton_->setChecked(true);
}

void TfrPrintForm::RB3Click()
{
    pageListEdit_->setFocus();
}

std::int32_t TfrPrintForm::CopiesInEdit() const
{
    std::int32_t copies = 0;
    if (!TryStrToInt(ToProgramText(copiesEdit_->text()), copies))
        throw ConvertError(CopiesError(copiesEdit_->text()));
    return copies;
}

void TfrPrintForm::frSpeedButton1Click()
{
    const std::int32_t copies = CopiesInEdit();
    copiesEdit_->setText(QString::number(copies == std::numeric_limits<std::int32_t>::max() ? copies : copies + 1));
}

void TfrPrintForm::frSpeedButton2Click()
{
    const std::int32_t copies = CopiesInEdit();
    copiesEdit_->setText(QString::number(copies <= 1 ? 1 : copies - 1));
}

void TfrPrintForm::Label3Click()
{
    collateBox_->toggle();
}

void TfrPrintForm::CollateCBClick()
{
    collatePicture_->update();
}

void TfrPrintForm::Button1Click()
{
    std::int32_t copies = 0;
    if (!TryStrToInt(ToProgramText(copiesEdit_->text()), copies) || copies < 1) {
        copiesEdit_->setFocus();
        copiesEdit_->selectAll();
        throw ConvertError(CopiesError(copiesEdit_->text()));
    }
    CheckPages();
    done(kOkResult);
}

void TfrPrintForm::CheckPages()
{
    const TfrPrintChoice choice = Choice();
    const auto showListEdit = [this] {
        pageListEdit_->setFocus();
        pageListEdit_->selectAll();
    };
    std::optional<PageSelection> selection;
    try {
        selection = ParsePageList(choice.PageList, pageCount_);
    } catch (const ConvertError&) {
        showListEdit();
        const QString list = pageListEdit_->text();
        throw ConvertError(QStringLiteral("Неверный список страниц «%1».\n%2").arg(list, Text(kPageListHintId)).toStdString());
    }
    if (SelectsAPage(*selection, choice.PageSet, pageCount_))
        return;
    if (pageListButton_->isChecked())
        showListEdit();
    else
        pageSetBox_->setFocus();
    const QString message = pageCount_ > 0
                                ? QStringLiteral("Не выбрано ни одной страницы для печати (страниц в отчете: %1).").arg(pageCount_)
                                : QStringLiteral("В отчете нет страниц для печати.");
    throw PrintJobError(message.toStdString());
}

void TfrPrintForm::done(int result)
{
    if (result != kOkResult)
        Guarded([this] { printer_.SelectPrinter(SavedPrinterIndex); });
    QDialog::done(result);
}

bool TfrPrintForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == pageListEdit_ && event->type() == QEvent::FocusIn)
        E2Click();
    const bool released = event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick;
    if (watched == collateLabel_ && released)
        Label3Click();
    return QDialog::eventFilter(watched, event);
}
