/*
 * Lets the user choose printer, pages and copies for a print job. Picking a printer acts at once
 * on the engine's shared printer, and done() selects the earlier one again unless the dialog ends
 * with kOkResult. SetDefaults and SetPages prepare the controls before the dialog is shown; OK
 * then checks the copies and the page list and closes only when both pass. Choice() turns the
 * controls into the job's settings, for that check as well as for the caller. Handlers that may
 * throw run inside Guarded.
 */
#include "viewer/print_dialog.h"

#include "platform/codepage.h"
#include "platform/format.h"
#include "report/engine.h"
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

// The engine's ReportPrinter must be set before a dialog is constructed, since FormCreate already
// reads it and the pointer is not tested here.
TfrPrinter& ReportPrinter()
{
    return *Engine().ReportPrinter;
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
        // The state is read from the check box at paint time, so the picture keeps none of its own
        // and a repaint is enough to bring it up to date.
        if (form_.CollateCB->isChecked())
            painter.drawImage(QRect(8, 0, 74, 53), form_.CollateImg);
        else
            painter.drawImage(QRect(0, 8, 92, 40), form_.NonCollateImg);
    }

private:
    TfrPrintForm& form_;
};

TfrPrintForm::TfrPrintForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint)
{
    setFixedSize(485, 226);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    formFont.setPixelSize(11);
    setFont(formFont);
    CreatePrinterGroup();
    CreatePagesGroup();
    CreateCopiesGroup();

    Label5 = Label(this, 4, 200);
    CB2 = new QComboBox(this);
    CB2->setGeometry(48, 196, 155, 21);
    Label5->setBuddy(CB2);

    Button1 = new QPushButton(this);
    Button1->setGeometry(326, 196, 75, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(this);
    Button2->setGeometry(406, 196, 75, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(kCancelResult); });

    // Must follow the creation of all the controls: it fills CB1 and CB2, writes the captions and
    // repaints PB1.
    FormCreate();
    E1->setFocus();
}

TfrPrintForm::~TfrPrintForm() = default;

void TfrPrintForm::CreatePrinterGroup()
{
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(4, 8, 477, 49);
    Label4 = Label(GroupBox1, 8, 20);
    Image1 = new QLabel(GroupBox1);
    Image1->setGeometry(48, 21, 18, 16);
    Image1->setPixmap(QPixmap::fromImage(PaintPrinterIcon()));
    // Never displayed itself; it holds the pixmap that FormCreate uses as the icon of each printer
    // in CB1.
    Image1->hide();
    CB1 = new QComboBox(GroupBox1);
    CB1->setGeometry(72, 17, 305, 21);
    CB1->setIconSize(QSize(18, kPrinterItemHeight));
    Label4->setBuddy(CB1);
    PropButton = new QPushButton(GroupBox1);
    PropButton->setGeometry(392, 17, 75, 22);
    // The activated signal comes from the user's choice only, so FormCreate can set the current
    // row without selecting a printer.
    connect(CB1, &QComboBox::activated, this, [this](int index) { Guarded([this, index] { CB1Click(index); }); });
    connect(PropButton, &QPushButton::clicked, this, [this] { Guarded([this] { PropButtonClick(); }); });
}

void TfrPrintForm::CreatePagesGroup()
{
    GroupBox2 = new QGroupBox(this);
    GroupBox2->setGeometry(4, 68, 265, 117);
    RB1 = new QRadioButton(GroupBox2);
    RB1->move(8, 20);
    RB1->setChecked(true);
    RB2 = new QRadioButton(GroupBox2);
    RB2->move(8, 40);
    RB3 = new QRadioButton(GroupBox2);
    RB3->move(8, 60);
    E2 = new QLineEdit(GroupBox2);
    E2->setGeometry(88, 58, 165, 21);
    E2->installEventFilter(this);
    Label2 = WrappedLabel(GroupBox2, 8, 82, 249, 29);
    connect(RB3, &QRadioButton::clicked, this, [this] { RB3Click(); });
}

void TfrPrintForm::CreateCopiesGroup()
{
    GroupBox3 = new QGroupBox(this);
    GroupBox3->setGeometry(280, 68, 201, 117);
    Label1 = Label(GroupBox3, 8, 24);
    E1 = new QLineEdit(QStringLiteral("1"), GroupBox3);
    E1->setGeometry(128, 20, 49, 21);
    Label1->setBuddy(E1);
    Panel1 = new QWidget(GroupBox3);
    Panel1->setGeometry(158, 22, 17, 17);
    frSpeedButton1 = new TfrSpeedButton(Panel1);
    frSpeedButton1->setGeometry(0, 0, 17, 8);
    frSpeedButton1->setIcon(QIcon(QPixmap::fromImage(PaintSpinArrow(true))));
    frSpeedButton2 = new TfrSpeedButton(Panel1);
    frSpeedButton2->setGeometry(0, 9, 17, 8);
    frSpeedButton2->setIcon(QIcon(QPixmap::fromImage(PaintSpinArrow(false))));
    for (TfrSpeedButton* button : {frSpeedButton1, frSpeedButton2})
        button->setIconSize(QSize(7, 4));
    // Panel1 covers x 158 to 174 of the group box, inside E1's 128 to 176, so the spin buttons
    // must stay above the edit to be seen and clicked.
    Panel1->raise();
    CollateCB = new QCheckBox(GroupBox3);
    CollateCB->setGeometry(112, 62, 17, 17);
    CollateCB->setChecked(true);
    Label3 = WrappedLabel(GroupBox3, 132, 64, 61, 41);
    // The label is the check box's caption: its "&" marks the box's mnemonic, as on every other caption.
    Label3->setBuddy(CollateCB);
    // QLabel has no clicked signal, so the mouse events are picked up in eventFilter.
    Label3->installEventFilter(this);
    PB1 = new CopiesPicture(*this, GroupBox3);
    PB1->setGeometry(8, 52, 92, 53);
    CollateImg = PaintCollatedCopies();
    NonCollateImg = PaintUncollatedCopies();
    connect(frSpeedButton1, &QToolButton::clicked, this, [this] { Guarded([this] { frSpeedButton1Click(); }); });
    connect(frSpeedButton2, &QToolButton::clicked, this, [this] { Guarded([this] { frSpeedButton2Click(); }); });
    // Connected after PB1 exists: the setChecked(true) above would otherwise call CollateCBClick
    // while PB1 is not yet created.
    connect(CollateCB, &QCheckBox::toggled, this, [this] { CollateCBClick(); });
}

void TfrPrintForm::FormCreate()
{
    TfrPrinter& printer = ReportPrinter();
    // The installed printers only: the virtual printer closes the wrapper's list.
    const QIcon icon(Image1->pixmap());
    // Rows are added in list order from 0, so a row number in CB1 is also the printer's index,
    // which CB1Click relies on. With a VirtualPrinterIndex of 3 the box gets printers 0 to 2.
    for (std::int32_t i = 0; i < printer.VirtualPrinterIndex && i < static_cast<std::int32_t>(printer.Printers.size());
         ++i)
        CB1->addItem(icon, FromProgramText(printer.Printers[static_cast<std::size_t>(i)]));
    // The box shows the printer a job goes to: the platform's current one, also while the report
    // takes its settings from the virtual printer. Cancel gives back exactly the report's printer.
    SavedPrinterIndex = printer.PrinterIndex;
    const PrinterSystem* platform = printer.PlatformPrinter;
    // Without a platform printer system, or with no printers in it, the box shows no selection
    // (-1).
    CB1->setCurrentIndex(platform != nullptr && platform->PrinterCount() > 0 ? platform->PrinterIndex() : -1);
    CollateCBClick();
    LoadCaptions();
    CB2->setCurrentIndex(0);
    Label5->adjustSize();
    // The caption's width depends on its text, so CB2 is placed after Label5 has been fitted: a
    // label at x 4 that is 40 wide puts the box at 55.
    CB2->move(Label5->x() + Label5->width() + 11, CB2->y());
}

void TfrPrintForm::LoadCaptions()
{
    setWindowTitle(Text(53040));
    GroupBox1->setTitle(Text(53041));
    PropButton->setText(Text(53042));
    GroupBox3->setTitle(Text(53043));
    GroupBox2->setTitle(Text(53044));
    RB1->setText(Text(53045));
    RB2->setText(Text(53046));
    RB3->setText(Text(53047));
    Label2->setText(Text(53048));
    Label4->setText(Text(53049));
    Label1->setText(Text(53050));
    Label3->setText(Text(53051));
    Label5->setText(Text(53052));
    Button1->setText(Text(55000));
    Button2->setText(Text(55001));
    // Clearing first keeps a repeated call from doubling the entries. Their order must match the
    // values of TfrPageParity, because Choice() casts the row number to it.
    CB2->clear();
    CB2->addItems({Text(53053), Text(53054), Text(53055)});
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{RB1, RB2, RB3})
        button->adjustSize();
    for (QLabel* label : {Label1, Label4, Label5})
        label->adjustSize();
}

// Takes the number as it is; the lower limit of 1 is enforced when OK is pressed.
void TfrPrintForm::SetDefaults(int copies, bool collate)
{
    E1->setText(QString::number(copies));
    CollateCB->setChecked(collate);
}

// A currentPage of 0 means there is no current page to offer, so RB2 is disabled. The page count
// is kept for CheckPages.
void TfrPrintForm::SetPages(std::int32_t pageCount, std::int32_t currentPage)
{
    pageCount_ = pageCount;
    currentPage_ = currentPage;
    RB2->setEnabled(currentPage != 0);
}

// With RB1 checked PageList keeps its default. RB2 gives the current page's number as a list of
// one, RB3 the typed text unchecked.
TfrPrintChoice TfrPrintForm::Choice() const
{
    TfrPrintChoice choice;
    if (RB2->isChecked())
        choice.PageList = std::to_string(currentPage_);
    else if (RB3->isChecked())
        choice.PageList = ToProgramText(E2->text());
    // On the way through OK, Button1Click has already found this text to be a number.
    choice.Copies = StrToInt(ToProgramText(E1->text()));
    choice.Collate = CollateCB->isChecked();
    // A combo box without a selection reports -1, which is raised to 0, the first entry.
    choice.PageSet = static_cast<TfrPageParity>(std::max(CB2->currentIndex(), 0));
    return choice;
}

// Takes effect immediately, so that PropButtonClick opens the properties of the printer just
// picked.
void TfrPrintForm::CB1Click(int index)
{
    ReportPrinter().SelectPrinter(index);
}

void TfrPrintForm::PropButtonClick()
{
    ReportPrinter().ShowPropertiesDialog();
}

void TfrPrintForm::E2Click()
{
    RB3->setChecked(true);
}

// Focusing E2 brings control back to E2Click through the event filter. That ends there, since
// setChecked does not emit clicked.
void TfrPrintForm::RB3Click()
{
    E2->setFocus();
}

// Throws ConvertError when the text is not a whole number, which leaves the edit as it was. Zero
// and negative numbers pass, so the callers deal with the range.
std::int32_t TfrPrintForm::CopiesInEdit() const
{
    std::int32_t copies = 0;
    if (!TryStrToInt(ToProgramText(E1->text()), copies))
        throw ConvertError(CopiesError(E1->text()));
    return copies;
}

void TfrPrintForm::frSpeedButton1Click()
{
    const std::int32_t copies = CopiesInEdit();
    // The largest 32-bit value stays as it is, because adding 1 would overflow.
    E1->setText(QString::number(copies == std::numeric_limits<std::int32_t>::max() ? copies : copies + 1));
}

void TfrPrintForm::frSpeedButton2Click()
{
    const std::int32_t copies = CopiesInEdit();
    // Never goes below 1: 3 becomes 2, while 1, 0 and -5 all give 1.
    E1->setText(QString::number(copies <= 1 ? 1 : copies - 1));
}

void TfrPrintForm::Label3Click()
{
    // The toggle emits the box's toggled signal, so the picture is repainted through
    // CollateCBClick.
    CollateCB->toggle();
}

void TfrPrintForm::CollateCBClick()
{
    PB1->update();
}

void TfrPrintForm::Button1Click()
{
    std::int32_t copies = 0;
    // Comes before CheckPages, which converts the same text again in Choice(). A throw here or
    // there skips done(), so the dialog stays open with the focus on the entry to correct.
    if (!TryStrToInt(ToProgramText(E1->text()), copies) || copies < 1) {
        E1->setFocus();
        E1->selectAll();
        throw ConvertError(CopiesError(E1->text()));
    }
    CheckPages();
    done(kOkResult);
}

// Tells two failures apart: a list that cannot be read throws ConvertError, and a readable one
// that leaves no page to print throws PrintJobError. The second can happen when the list holds
// only page 3 and the page set asks for even pages.
void TfrPrintForm::CheckPages()
{
    const TfrPrintChoice choice = Choice();
    const auto showListEdit = [this] {
        E2->setFocus();
        E2->selectAll();
    };
    // Declared outside the try so that it outlives it. The catch block always throws, so the value
    // is present when it is dereferenced below.
    std::optional<PageSelection> selection;
    try {
        selection = ParsePageList(choice.PageList, pageCount_);
    } catch (const ConvertError&) {
        showListEdit();
        throw ConvertError(QStringLiteral("Неверный список страниц «%1».\n%2").arg(E2->text(), Text(kPageListHintId))
                               .toStdString());
    }
    if (SelectsAPage(*selection, choice.PageSet, pageCount_))
        return;
    // The focus goes to the typed list if it is in use, otherwise to the page set in CB2.
    if (RB3->isChecked())
        showListEdit();
    else
        CB2->setFocus();
    const QString message = pageCount_ > 0
                                ? QStringLiteral("Не выбрано ни одной страницы для печати (страниц в отчете: %1).").arg(pageCount_)
                                : QStringLiteral("В отчете нет страниц для печати.");
    throw PrintJobError(message.toStdString());
}

void TfrPrintForm::done(int result)
{
    // Escape and the window's close button also arrive here, with a result other than kOkResult,
    // so they restore the printer just as Cancel does. The saved index may be the virtual printer,
    // which CB1 does not list.
    if (result != kOkResult)
        Guarded([this] { ReportPrinter().SelectPrinter(SavedPrinterIndex); });
    QDialog::done(result);
}

bool TfrPrintForm::eventFilter(QObject* watched, QEvent* event)
{
    // Reaching E2 by mouse, by Tab or from RB3Click selects RB3, so a list being typed is the one
    // that counts.
    if (watched == E2 && event->type() == QEvent::FocusIn)
        E2Click();
    if (watched == Label3 && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick))
        Label3Click();
    // The events are passed on, so E2 still handles its focus normally.
    return QDialog::eventFilter(watched, event);
}
