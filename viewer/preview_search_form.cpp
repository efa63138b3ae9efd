/*
 * Builds the search dialog at fixed pixel positions and fills its captions from numbered text
 * resources. The constructor creates the controls first and calls LoadCaptions last, because that
 * writes into them. Showing and activating the window both end in FormActivate, so typing replaces
 * the previous search text.
 */
#include "viewer/preview_search_form.h"

#include "platform/codepage.h"
#include "report/locale.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace {

QString Text(int id)
{
    return FromProgramText(ResourceText(id));
}

// Hands the control back with its own type, so creation, placing and assignment fit in one
// expression. The position is relative to the control's parent, so controls in a group box count
// from that box.
template <typename Control>
Control* Place(Control* control, int x, int y, int helpContext = 0)
{
    control->move(x, y);
    control->setProperty("HelpContext", helpContext);
    return control;
}

} // namespace

TfrPreviewSearchForm::TfrPreviewSearchForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint)
{
    setFixedSize(262, 158);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    formFont.setPixelSize(11);
    setFont(formFont);

    Label1 = Place(new QLabel(this), 4, 8);
    Edit1 = Place(new QLineEdit(this), 4, 24, 98);
    Edit1->resize(253, 21);
    Label1->setBuddy(Edit1);
    GroupBox1 = Place(new QGroupBox(this), 4, 52);
    GroupBox1->resize(141, 65);
    CB1 = Place(new QCheckBox(GroupBox1), 8, 20, 107);
    GroupBox2 = Place(new QGroupBox(this), 152, 52);
    GroupBox2->resize(105, 65);
    // RB1 and RB2 exclude each other because they share GroupBox2 as parent.
    RB1 = Place(new QRadioButton(GroupBox2), 8, 20, 116);
    RB1->setChecked(true);
    RB2 = Place(new QRadioButton(GroupBox2), 8, 40, 123);
    Button1 = Place(new QPushButton(this), 102, 128, 40);
    Button1->resize(75, 25);
    Button1->setDefault(true);
    Button2 = Place(new QPushButton(this), 182, 128, 50);
    Button2->resize(75, 25);
    // Escape ends the dialog with QDialog's own 0, not kCancelResult (2), so only a comparison
    // with kOkResult tells that the search was confirmed.
    connect(Button1, &QPushButton::clicked, this, [this] { done(kOkResult); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(kCancelResult); });
    LoadCaptions();
}

void TfrPreviewSearchForm::LoadCaptions()
{
    setWindowTitle(Text(53000));
    Label1->setText(Text(53001));
    GroupBox1->setTitle(Text(53002));
    CB1->setText(Text(53003));
    GroupBox2->setTitle(Text(53004));
    RB1->setText(Text(53005));
    RB2->setText(Text(53006));
    Button1->setText(Text(55000));
    Button2->setText(Text(55001));
    // These four were moved but never given a size, so they must be fitted again whenever their
    // text changes.
    for (QWidget* control : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(CB1), static_cast<QWidget*>(RB1),
                             static_cast<QWidget*>(RB2)})
        control->adjustSize();
}

void TfrPreviewSearchForm::showEvent(QShowEvent* event)
{
    // Centres on every showing: a free area of 1920 by 1040 at the origin has its centre at (959,
    // 519), the dialog's is (130, 78), so it moves to (829, 441).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    FormActivate();
}

bool TfrPreviewSearchForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

void TfrPreviewSearchForm::FormActivate()
{
    Edit1->setFocus();
    Edit1->selectAll();
}

int ShowSearchDialog(TfrPreviewSearchForm& dialog)
{
    return dialog.exec();
}
