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

template <typename Control>
Control* Place(Control* control, const char* name, int x, int y, int helpContext = 0)
{
    control->setObjectName(QLatin1String(name));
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

    textLabel_ = Place(new QLabel(this), "Label1", 4, 8);
    textEdit_ = Place(new QLineEdit(this), "Edit1", 4, 24, 98);
    textEdit_->resize(253, 21);
    textLabel_->setBuddy(textEdit_);
    optionsGroup_ = Place(new QGroupBox(this), "GroupBox1", 4, 52);
    optionsGroup_->resize(141, 65);
    matchCaseBox_ = Place(new QCheckBox(optionsGroup_), "CB1", 8, 20, 107);
    originGroup_ = Place(new QGroupBox(this), "GroupBox2", 152, 52);
    originGroup_->resize(105, 65);
    fromFirstPageButton_ = Place(new QRadioButton(originGroup_), "RB1", 8, 20, 116);
    fromFirstPageButton_->setChecked(true);
    fromCurrentPageButton_ = Place(new QRadioButton(originGroup_), "RB2", 8, 40, 123);
    okButton_ = Place(new QPushButton(this), "Button1", 102, 128, 40);
    okButton_->resize(75, 25);
    okButton_->setDefault(true);
    cancelButton_ = Place(new QPushButton(this), "Button2", 182, 128, 50);
    cancelButton_->resize(75, 25);
    connect(okButton_, &QPushButton::clicked, this, [this] { done(kOkResult); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { done(kCancelResult); });
    LoadCaptions();
}

void TfrPreviewSearchForm::LoadCaptions()
{
    setWindowTitle(Text(53000));
    textLabel_->setText(Text(53001));
    optionsGroup_->setTitle(Text(53002));
    matchCaseBox_->setText(Text(53003));
    originGroup_->setTitle(Text(53004));
    fromFirstPageButton_->setText(Text(53005));
    fromCurrentPageButton_->setText(Text(53006));
    okButton_->setText(Text(55000));
    cancelButton_->setText(Text(55001));
    for (QWidget* control : {static_cast<QWidget*>(textLabel_), static_cast<QWidget*>(matchCaseBox_), static_cast<QWidget*>(fromFirstPageButton_),
                             static_cast<QWidget*>(fromCurrentPageButton_)})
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
    textEdit_->setFocus();
    textEdit_->selectAll();
}

QString TfrPreviewSearchForm::FindText() const
{
    return textEdit_->text();
}

bool TfrPreviewSearchForm::MatchCase() const
{
    return matchCaseBox_->isChecked();
}

bool TfrPreviewSearchForm::FromFirstPage() const
{
    return fromFirstPageButton_->isChecked();
}

int ShowSearchDialog(TfrPreviewSearchForm& dialog)
{
    return dialog.exec();
}
