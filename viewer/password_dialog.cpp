/*
 * Builds a fixed-size password prompt and ends it with kOkResult or kCancelResult. The constructor
 * makes the controls and then calls FormCreate, which sets their texts and so needs them to exist;
 * the typed text stays in E1 for the caller to read.
 */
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

QLabel* PromptLabel(QWidget* parent, int top)
{
    auto* label = new QLabel(parent);
    label->setGeometry(4, top, 241, 13);
    return label;
}

QPushButton* Button(QWidget* parent, int left)
{
    auto* button = new QPushButton(parent);
    button->setGeometry(left, 68, 69, 21);
    // Push buttons in a dialog otherwise become the default when focused; this way Enter presses
    // OK whichever button has the focus.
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
    L1 = PromptLabel(this, 12);
    L2 = PromptLabel(this, 0);
    // Created with the rest but hidden, so code that wants it only has to show it.
    L2->hide();
    E1 = new QLineEdit(this);
    E1->setGeometry(4, 32, 241, 21);
    E1->setEchoMode(QLineEdit::Password);
    // Every typed character shows as '*', whatever the style's own mask.
    E1->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    OK = Button(this, 100);
    OK->setDefault(true);
    Cancel = Button(this, 176);
    connect(OK, &QPushButton::clicked, this, [this] { done(kOkResult); });
    connect(Cancel, &QPushButton::clicked, this, [this] { done(kCancelResult); });
    FormCreate();
}

TfrPasswForm::~TfrPasswForm() = default;

void TfrPasswForm::FormCreate()
{
    setWindowTitle(FromProgramText(ResourceText(kCaptionTextId)));
    L1->setText(FromProgramText(ResourceText(kPromptTextId)));
    L2->setText(FromProgramText(ResourceText(kRepeatTextId)));
    OK->setText(FromProgramText(ResourceText(kOkTextId)));
    Cancel->setText(FromProgramText(ResourceText(kCancelTextId)));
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
        // move places the window's frame, so the frame with its title bar is centred and not just
        // the client area.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    E1->setFocus();
}
