/*
 * Puts the preview window's questions to the user through Qt's dialogs and turns the answers into
 * the program's own units and text. File types become Qt filter strings and come back as a 1-based
 * index; page settings go from tenths and hundredths of a millimetre into a QPrinter's layout and
 * are read back from it after the dialog. A cancelled dialog leaves the caller's variables as they
 * were. The remaining functions look up the help text of a context number and swap the extension
 * of a file name.
 */
#include "viewer/preview_dialogs.h"

#include "platform/codepage.h"
#include "platform/rounding.h"
#include "report/locale.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMarginsF>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QStringList>
#include <QWhatsThis>

namespace {

// Qt lists a file type by its text with its patterns in brackets.
QString QtFilter(const TfrFileType& type)
{
    // A description that already names its mask is kept, so "Text (*.frp)" does not become "Text
    // (*.frp) (*.frp)".
    if (type.Description.contains(QLatin1Char('(') + type.Mask + QLatin1Char(')')))
        return type.Description;
    return type.Description + QStringLiteral(" (") + type.Mask + QLatin1Char(')');
}

QPageSize PageSizeOf(const TfrPageSetupChoice& choice)
{
    // A code Qt does not know comes back as Custom and is treated like 256: the size is taken from
    // the tenths of a millimetre, so 2100 by 2970 gives 210 by 297 mm.
    const QPageSize::PageSizeId id = QPageSize::id(choice.PaperSize);
    if (choice.PaperSize != 256 && id != QPageSize::Custom)
        return QPageSize(id);
    return QPageSize(QSizeF(choice.PaperWidth / 10.0, choice.PaperHeight / 10.0), QPageSize::Millimeter);
}

} // namespace

QString AskOpenFileName(QWidget* owner, const QString& filter)
{
    return QFileDialog::getOpenFileName(owner, QString(), QString(), filter);
}

QString AskSaveFileName(QWidget* owner, const std::vector<TfrFileType>& types, int& typeIndex)
{
    QStringList filters;
    for (const TfrFileType& type : types)
        filters << QtFilter(type);
    // filters keeps the order of types, so typeIndex 2 preselects filters[1]. An index outside the
    // list leaves the preselection to the dialog.
    QString selected = typeIndex >= 1 && typeIndex <= filters.size() ? filters[typeIndex - 1] : QString();
    const QString name = QFileDialog::getSaveFileName(owner, QString(), QString(), filters.join(QStringLiteral(";;")),
                                                      &selected);
    // Qt reports the chosen type as its filter string, which is looked up for its position. A
    // string not in the list gives -1 + 1 = 0, which stands for no type.
    if (!name.isEmpty())
        typeIndex = static_cast<int>(filters.indexOf(selected)) + 1;
    return name;
}

bool AskReplaceFile(QWidget* owner, const QString& fileName)
{
    QMessageBox box(QMessageBox::Question, QString(),
                    QStringLiteral("Файл %1 уже существует. Заменить его?").arg(QDir::toNativeSeparators(fileName)),
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    // Enter must not replace a file by accident, so No is the default and anything but Yes counts
    // as a refusal.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool AskPageSetup(QWidget* owner, TfrPageSetupChoice& choice)
{
    QPrinter printer;
    if (!choice.PrinterName.empty())
        printer.setPrinterName(FromProgramText(choice.PrinterName));
    const QMarginsF margins(choice.Margins[0] / 100.0, choice.Margins[1] / 100.0, choice.Margins[2] / 100.0,
                            choice.Margins[3] / 100.0);
    // The page size stays in portrait form and the orientation is passed beside it, so landscape
    // must not swap width and height here.
    printer.setPageLayout(QPageLayout(PageSizeOf(choice),
                                      choice.Orientation == 0 ? QPageLayout::Portrait : QPageLayout::Landscape,
                                      margins, QPageLayout::Millimeter));
    QPageSetupDialog dialog(&printer, owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QPageLayout layout = printer.pageLayout();
    const QPageSize size = layout.pageSize();
    const QSizeF millimetres = size.size(QPageSize::Millimeter);
    choice.PrinterName = ToProgramText(printer.printerName());
    // Sizes without a Windows code are stored as 256; their width and height below then carry the
    // size, as PageSizeOf expects.
    choice.PaperSize = size.windowsId() > 0 && size.id() != QPageSize::Custom ? size.windowsId() : 256;
    choice.PaperWidth = RoundHalfEven32(millimetres.width() * 10);
    choice.PaperHeight = RoundHalfEven32(millimetres.height() * 10);
    choice.Orientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    const QMarginsF chosen = layout.margins(QPageLayout::Millimeter);
    choice.Margins = {RoundHalfEven32(chosen.left() * 100), RoundHalfEven32(chosen.top() * 100),
                      RoundHalfEven32(chosen.right() * 100), RoundHalfEven32(chosen.bottom() * 100)};
    return true;
}

QString HelpContextText(int context)
{
    // The toolbar's hints say what each command does; the page label and canvas have none.
    switch (context) {
    // The numbers match the Tag properties of the toolbar buttons; printing and page setup share
    // 203.
    case 200: return FromProgramText(ResourceText(53024));
    case 201: return FromProgramText(ResourceText(53025));
    case 202: return FromProgramText(ResourceText(53026));
    case 203: return FromProgramText(ResourceText(53027));
    case 204: return FromProgramText(ResourceText(53028));
    case 205: return FromProgramText(ResourceText(53023));
    default: return {};
    }
}

void ShowHelpPopup(int context, const QPoint& globalPosition)
{
    const QString text = HelpContextText(context);
    if (!text.isEmpty())
        QWhatsThis::showText(globalPosition, text);
}

QString ChangeFileExt(const QString& fileName, const QString& extension)
{
    // A dot counts only after the last slash: "a.b/c" becomes "a.b/c.frp", not "a.frp".
    const int slash = static_cast<int>(fileName.lastIndexOf(QLatin1Char('/')));
    const int dot = static_cast<int>(fileName.lastIndexOf(QLatin1Char('.')));
    const QString stem = dot > slash ? fileName.left(dot) : fileName;
    return stem + extension;
}
