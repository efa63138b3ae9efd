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
Control* Place(Control* control, const char* name, int x, int y, int width, int height, int helpContext = 0)
{
    control->setObjectName(QLatin1String(name));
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
    formFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    formFont.setPixelSize(11);
    setFont(formFont);

    formatGroup_ = Place(new QGroupBox(this), "GroupBox2", 4, 4, 268, 177);
    categoryList_ = Place(new QListWidget(formatGroup_), "CatLB", 8, 16, 105, 97, 21);
    typeList_ = Place(new QListWidget(formatGroup_), "TypeLB", 120, 16, 141, 97, 31);
    decimalsLabel_ = Place(new QLabel(formatGroup_), "Label1", 8, 122, 88, 13);
    decimalsEdit_ = Place(new QLineEdit(formatGroup_), "DecEdit", 8, 138, 41, 21, 51);
    decimalsEdit_->setText(QStringLiteral("0"));
    separatorLabel_ = Place(new QLabel(formatGroup_), "Label2", 56, 122, 88, 13);
    separatorEdit_ = Place(new QLineEdit(formatGroup_), "SplEdit", 56, 138, 41, 21, 41);
    separatorEdit_->setMaxLength(1);
    patternLabel_ = Place(new QLabel(formatGroup_), "Label3", 120, 122, 141, 13);
    patternEdit_ = Place(new QLineEdit(formatGroup_), "FormatEdit", 120, 138, 141, 21, 61);
    decimalsLabel_->setBuddy(decimalsEdit_);
    separatorLabel_->setBuddy(separatorEdit_);
    patternLabel_->setBuddy(patternEdit_);
    okButton_ = Place(new QPushButton(this), "Button1", 116, 188, 75, 25, 40);
    okButton_->setDefault(true);
    cancelButton_ = Place(new QPushButton(this), "Button2", 197, 188, 75, 25, 50);
    connect(okButton_, &QPushButton::clicked, this, [this] { done(kOkResult); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { done(kCancelResult); });
    connect(categoryList_, &QListWidget::itemClicked, this, [this] { CatLBClick(); });
    connect(typeList_, &QListWidget::itemClicked, this, [this] { UpdateEditors(); });
    separatorEdit_->installEventFilter(this);
    LoadCaptions();
}

void TfrFmtForm::LoadCaptions()
{
    setWindowTitle(Text(kCaptionId));
    decimalsLabel_->setText(Text(kLabel1Id));
    separatorLabel_->setText(Text(kLabel2Id));
    patternLabel_->setText(Text(kLabel3Id));
    okButton_->setText(Text(kOkTextId));
    cancelButton_->setText(Text(kCancelTextId));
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
    if (watched == separatorEdit_ && event->type() == QEvent::FocusIn)
        separatorEdit_->selectAll();
    return QDialog::eventFilter(watched, event);
}

void TfrFmtForm::FormActivate()
{
    categoryList_->clear();
    for (int i = 0; i < kCategoryCount; ++i)
        categoryList_->addItem(Text(kFirstCategoryTextId + i));
    categoryList_->setCurrentRow((FormatCode >> 24) & 0xF);
    CatLBClick();
    typeList_->setCurrentRow((FormatCode >> 16) & 0xFF);
    UpdateEditors();
}

void TfrFmtForm::CatLBClick()
{
    typeList_->clear();
    const int category = SelectedCategory();
    for (int i = 0; i < kTypesPerCategory; ++i) {
        const QString text = Text(kFirstTypeTextId + kTypesPerCategory * category + i);
        if (!text.isEmpty())
            typeList_->addItem(text);
    }
    typeList_->setCurrentRow(0);
    UpdateEditors();
}

void TfrFmtForm::UpdateEditors()
{
    const bool number = SelectedCategory() == kNumberCategory;
    SetControlsEnabled({decimalsLabel_, separatorLabel_, decimalsEdit_, separatorEdit_}, number);
    if (number) {
        decimalsEdit_->setText(QString::number((FormatCode >> 8) & 0xFF));
        const char separator = static_cast<char>(FormatCode & 0xFF);
        separatorEdit_->setText(separator != 0 ? FromProgramText(std::string(1, separator)) : QString());
    } else {
        decimalsEdit_->clear();
        separatorEdit_->clear();
    }
    const bool custom = SelectedType() == kCustomType;
    SetControlsEnabled({patternLabel_, patternEdit_}, custom);
    patternEdit_->setText(custom ? FromProgramText(FormatText) : QString());
}

int TfrFmtForm::SelectedCategory() const
{
    return std::max(categoryList_->currentRow(), 0);
}

int TfrFmtForm::SelectedType() const
{
    return std::max(typeList_->currentRow(), 0);
}

void TfrFmtForm::done(int result)
{
    if (result == kOkResult) {
        std::int32_t decimals = 0;
        if (!TryStrToInt(ToProgramText(decimalsEdit_->text()), decimals))
            decimals = 0;
        decimals = std::clamp(decimals, 0, kMaxDecimals);
        const std::string separator = ToProgramText(separatorEdit_->text());
        const unsigned char separatorCode = static_cast<unsigned char>(separator.empty() ? ',' : separator.front());
        FormatCode = static_cast<std::int32_t>((static_cast<std::uint32_t>(SelectedCategory()) << 24) |
                                               (static_cast<std::uint32_t>(SelectedType()) << 16) |
                                               (static_cast<std::uint32_t>(decimals) << 8) | separatorCode);
        if (patternEdit_->isEnabled())
            FormatText = ToProgramText(patternEdit_->text());
    }
    QDialog::done(result);
}
