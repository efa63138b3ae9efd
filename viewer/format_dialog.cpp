/*
 * Lets the user edit a packed format word and a pattern text through two dependent lists and three
 * edits. Showing the window runs FormActivate, which unpacks FormatCode into the lists; the
 * category fills the type list, and both selections decide which edits are enabled. Here only done
 * with kOkResult writes FormatCode and FormatText, so until then a click in a list loads the edits
 * from the stored values again. The word holds the category from bit 24, the type from bit 16, the
 * decimals from bit 8 and the separator's code in the low byte.
 */
#include "viewer/format_dialog.h"

#include "platform/codepage.h"
#include "platform/format.h"
#include "report/control_helpers.h"
#include "report/locale.h"

#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace {

constexpr int kCaptionId = 53420;
constexpr int kLabel1Id = 53422;
constexpr int kLabel2Id = 53423;
constexpr int kLabel3Id = 53424;
constexpr int kOkTextId = 55000;
constexpr int kCancelTextId = 55001;
constexpr int kFirstCategoryTextId = 55130;
constexpr int kFirstTypeTextId = 55150;
constexpr int kCategoryCount = 5;
constexpr int kTypesPerCategory = 5;
constexpr int kNumberCategory = 1;
constexpr int kCustomType = 4;
// The decimals have 8 bits of the word.
constexpr int kMaxDecimals = 255;

QString Text(int id)
{
    return FromProgramText(ResourceText(id));
}

template <typename Control>
Control* Place(Control* control, int x, int y, int width, int height, int helpContext = 0)
{
    control->setGeometry(x, y, width, height);
    control->setProperty("HelpContext", helpContext);
    return control;
}

} // namespace

TfrFmtForm::TfrFmtForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint)
{
    setFixedSize(276, 217);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    // The controls are placed by fixed pixels, so the font is sized in pixels too; the second
    // family stands in where the first is not installed.
    formFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    formFont.setPixelSize(11);
    setFont(formFont);

    GroupBox2 = Place(new QGroupBox(this), 4, 4, 268, 177);
    CatLB = Place(new QListWidget(GroupBox2), 8, 16, 105, 97, 21);
    TypeLB = Place(new QListWidget(GroupBox2), 120, 16, 141, 97, 31);
    Label1 = Place(new QLabel(GroupBox2), 8, 122, 88, 13);
    DecEdit = Place(new QLineEdit(GroupBox2), 8, 138, 41, 21, 51);
    DecEdit->setText(QStringLiteral("0"));
    Label2 = Place(new QLabel(GroupBox2), 56, 122, 88, 13);
    SplEdit = Place(new QLineEdit(GroupBox2), 56, 138, 41, 21, 41);
    SplEdit->setMaxLength(1);
    Label3 = Place(new QLabel(GroupBox2), 120, 122, 141, 13);
    FormatEdit = Place(new QLineEdit(GroupBox2), 120, 138, 141, 21, 61);
    Label1->setBuddy(DecEdit);
    Label2->setBuddy(SplEdit);
    Label3->setBuddy(FormatEdit);
    Button1 = Place(new QPushButton(this), 116, 188, 75, 25, 40);
    Button1->setDefault(true);
    Button2 = Place(new QPushButton(this), 197, 188, 75, 25, 50);
    connect(Button1, &QPushButton::clicked, this, [this] { done(kOkResult); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(kCancelResult); });
    connect(CatLB, &QListWidget::itemClicked, this, [this] { CatLBClick(); });
    connect(TypeLB, &QListWidget::itemClicked, this, [this] { UpdateEditors(); });
    SplEdit->installEventFilter(this);
    LoadCaptions();
}

void TfrFmtForm::LoadCaptions()
{
    setWindowTitle(Text(kCaptionId));
    Label1->setText(Text(kLabel1Id));
    Label2->setText(Text(kLabel2Id));
    Label3->setText(Text(kLabel3Id));
    Button1->setText(Text(kOkTextId));
    Button2->setText(Text(kCancelTextId));
}

void TfrFmtForm::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    FormActivate();
}

bool TfrFmtForm::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the separator selects it, so that typing replaces it.
    if (watched == SplEdit && event->type() == QEvent::FocusIn)
        SplEdit->selectAll();
    return QDialog::eventFilter(watched, event);
}

void TfrFmtForm::FormActivate()
{
    CatLB->clear();
    for (int i = 0; i < kCategoryCount; ++i)
        CatLB->addItem(Text(kFirstCategoryTextId + i));
    // A category past the last row leaves no row current, and SelectedCategory then reads it as 0.
    CatLB->setCurrentRow((FormatCode >> 24) & 0xF);
    CatLBClick();
    // CatLBClick has just selected the first type, so the stored type is set after it.
    // setCurrentRow does not emit itemClicked, hence the direct call of UpdateEditors.
    TypeLB->setCurrentRow((FormatCode >> 16) & 0xFF);
    UpdateEditors();
}

void TfrFmtForm::CatLBClick()
{
    TypeLB->clear();
    const int category = SelectedCategory();
    for (int i = 0; i < kTypesPerCategory; ++i) {
        // Each category owns five consecutive texts: category 1 starts at 55150 + 5 * 1 = 55155.
        // Empty texts add no row, so row 4, the custom type, exists only in a category with all
        // five.
        const QString text = Text(kFirstTypeTextId + kTypesPerCategory * category + i);
        if (!text.isEmpty())
            TypeLB->addItem(text);
    }
    TypeLB->setCurrentRow(0);
    UpdateEditors();
}

void TfrFmtForm::UpdateEditors()
{
    const bool number = SelectedCategory() == kNumberCategory;
    SetControlsEnabled({Label1, Label2, DecEdit, SplEdit}, number);
    if (number) {
        DecEdit->setText(QString::number((FormatCode >> 8) & 0xFF));
        const char separator = static_cast<char>(FormatCode & 0xFF);
        // The code is a byte of the program code page and is converted before it is shown; code 0
        // shows an empty edit.
        SplEdit->setText(separator != 0 ? FromProgramText(std::string(1, separator)) : QString());
    } else {
        DecEdit->clear();
        SplEdit->clear();
    }
    const bool custom = SelectedType() == kCustomType;
    SetControlsEnabled({Label3, FormatEdit}, custom);
    FormatEdit->setText(custom ? FromProgramText(FormatText) : QString());
}

int TfrFmtForm::SelectedCategory() const
{
    // currentRow is -1 while nothing is selected; a negative number would spoil the text ids and
    // the shift in done.
    return std::max(CatLB->currentRow(), 0);
}

int TfrFmtForm::SelectedType() const
{
    return std::max(TypeLB->currentRow(), 0);
}

void TfrFmtForm::done(int result)
{
    if (result == kOkResult) {
        std::int32_t decimals = 0;
        if (!TryStrToInt(ToProgramText(DecEdit->text()), decimals))
            decimals = 0;
        // 300 becomes 255 and -5 becomes 0, so the value cannot spill into the type's bits.
        decimals = std::clamp(decimals, 0, kMaxDecimals);
        const std::string separator = ToProgramText(SplEdit->text());
        // An empty separator is stored as a comma. The unsigned cast matters for codes of 128 and
        // up, which as a negative char would fill the higher bits of the word with ones.
        const unsigned char separatorCode = static_cast<unsigned char>(separator.empty() ? ',' : separator.front());
        // Category 1, type 0, 2 decimals and a comma (0x2C) give 0x0100022C.
        FormatCode = static_cast<std::int32_t>((static_cast<std::uint32_t>(SelectedCategory()) << 24) |
                                               (static_cast<std::uint32_t>(SelectedType()) << 16) |
                                               (static_cast<std::uint32_t>(decimals) << 8) | separatorCode);
        // For other types the edit was cleared, and reading it would wipe the stored pattern.
        if (FormatEdit->isEnabled())
            FormatText = ToProgramText(FormatEdit->text());
    }
    QDialog::done(result);
}
