/*
 * Builds a small dialog with fixed texts in the constructor, while resizeEvent places the panel
 * and the button. Neither of the two gets a position before the first resize event, which Qt
 * delivers as the dialog is shown.
 */
#include "app/about_box.h"

#include "platform/color.h"
#include "viewer/toolbar.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

TAboutBoxForm::TAboutBoxForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AboutBoxForm"));
    setWindowTitle(QStringLiteral("О программе"));
    // The leading :: is needed: inside this class the plain name means the QLabel member, not the
    // function that returns the icon.
    setWindowIcon(::ProgramIcon());
    resize(338, 146);
    setMinimumSize(338, 146);

    Panel1 = new QFrame(this);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setAutoFillBackground(true);
    QPalette menuColour = Panel1->palette();
    menuColour.setColor(QPalette::Window, ToQColor(clMenu));
    Panel1->setPalette(menuColour);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setGeometry(8, 8, 33, 33);
    ProgramIcon->setPixmap(::ProgramIcon().pixmap(32, 32));
    ProductName = new QLabel(QStringLiteral("Talwick"), Panel1);
    ProductName->move(56, 8);
    Version = new QLabel(QStringLiteral("Версия : 1.0.0"), Panel1);
    Version->move(56, 40);
    Copyright = new QLabel(QStringLiteral("Просмотр и печать подготовленных отчетов. Свободно для любого применения."),
                           Panel1);
    Copyright->setWordWrap(true);
    Copyright->setGeometry(8, 56, 297, 30);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    OKButton->resize(75, 25);
    connect(OKButton, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

// The panel spans the top; the button keeps its distance to the bottom edge.
void TAboutBoxForm::resizeEvent(QResizeEvent* event)
{
    Panel1->setGeometry(0, 0, width(), 89);
    // 146 - 92 puts the button's top 54 pixels above the bottom edge. At the minimum height of 146
    // that is y = 92, three pixels below the panel, which ends at 89.
    OKButton->move(135, height() - (146 - 92));
    QDialog::resizeEvent(event);
}
