#include "viewer/password_dialog.h"

#include "platform/codepage.h"
#include "report/locale.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int kCaptionTextId = 55653;
constexpr int kPromptTextId = 55654;
constexpr int kRepeatTextId = 55655;
constexpr int kOkTextId = 55000;
constexpr int kCancelTextId = 55001;

QLabel* PromptLabel(QWidget* parent, const char* name, int top)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(4, top, 241, 13);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, int left)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(left, 68, 69, 21);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfrPasswForm::TfrPasswForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setFixedSize(249, 96);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    formFont.setPixelSize(11);
    setFont(formFont);
    promptLabel_ = PromptLabel(this, "L1", 12);
    repeatLabel_ = PromptLabel(this, "L2", 0);
    repeatLabel_->hide();
    passwordEdit_ = new QLineEdit(this);
    passwordEdit_->setObjectName(QStringLiteral("E1"));
    passwordEdit_->setGeometry(4, 32, 241, 21);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    // Every typed character shows as '*', whatever the style's own mask.
    passwordEdit_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    okButton_ = Button(this, "OK", 100);
    okButton_->setDefault(true);
    cancelButton_ = Button(this, "Cancel", 176);
    connect(okButton_, &QPushButton::clicked, this, [this] { done(kOkResult); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { done(kCancelResult); });
    FormCreate();
}

TfrPasswForm::~TfrPasswForm() = default;

void TfrPasswForm::FormCreate()
{
    setWindowTitle(FromProgramText(ResourceText(kCaptionTextId)));
    promptLabel_->setText(FromProgramText(ResourceText(kPromptTextId)));
    repeatLabel_->setText(FromProgramText(ResourceText(kRepeatTextId)));
    okButton_->setText(FromProgramText(ResourceText(kOkTextId)));
    cancelButton_->setText(FromProgramText(ResourceText(kCancelTextId)));
}

QString TfrPasswForm::TakeTypedText()
{
    const QString text = passwordEdit_->text();
    passwordEdit_->clear();
    return text;
}

void TfrPasswForm::reject()
{
    // QDialog's own reject would end with 0, which is neither of the two results here.
    done(kCancelResult);
}

void TfrPasswForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    passwordEdit_->setFocus();
}
