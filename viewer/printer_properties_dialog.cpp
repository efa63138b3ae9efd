#include "viewer/printer_properties_dialog.h"

#include "platform/codepage.h"
#include "report/locale.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kOkTextId = 55000;
constexpr int kCancelTextId = 55001;

template <typename Entry>
QComboBox* EntryBox(const std::vector<Entry>& entries, int currentCode, const char* objectName, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    int current = -1;
    for (const Entry& entry : entries) {
        if (current < 0 && static_cast<int>(entry.Code) == currentCode)
            current = box->count();
        box->addItem(FromProgramText(entry.Name));
    }
    // A code the printer does not list shows no entry and stays as it is unless one is chosen.
    box->setCurrentIndex(current);
    return box;
}

class SettingsDialog final : public TfrPrinterSettingsDialog {
public:
    bool EditDeviceMode(const std::string& printerName, const std::vector<PrinterPaper>& papers,
                        const std::vector<PrinterBin>& bins, PrinterDeviceMode& mode) override
    {
        PrinterPropertiesDialog dialog(FromProgramText(printerName), papers, bins, mode, QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        mode = dialog.Mode();
        return true;
    }
};

} // namespace

PrinterPropertiesDialog::PrinterPropertiesDialog(const QString& printerName, std::vector<PrinterPaper> papers,
                                                 std::vector<PrinterBin> bins, const PrinterDeviceMode& mode,
                                                 QWidget* parent)
    : QDialog(parent), papers_(std::move(papers)), bins_(std::move(bins)), mode_(mode)
{
    setWindowTitle(QStringLiteral("Свойства: %1").arg(printerName));
    auto* form = new QFormLayout;

    paperBox_ = EntryBox(papers_, static_cast<std::uint16_t>(mode_.PaperSize), "PaperBox", this);
    paperBox_->setEnabled((mode_.Fields & kModePaperSize) && !papers_.empty());
    form->addRow(QStringLiteral("Размер бумаги:"), paperBox_);

    orientationBox_ = new QComboBox(this);
    orientationBox_->setObjectName(QStringLiteral("OrientationBox"));
    orientationBox_->addItems({QStringLiteral("Книжная"), QStringLiteral("Альбомная")});
    orientationBox_->setCurrentIndex(mode_.Orientation == kLandscapeMode ? 1 : 0);
    orientationBox_->setEnabled(mode_.Fields & kModeOrientation);
    form->addRow(QStringLiteral("Ориентация:"), orientationBox_);

    binBox_ = EntryBox(bins_, mode_.DefaultSource, "BinBox", this);
    binBox_->setEnabled((mode_.Fields & kModeDefaultSource) && !bins_.empty());
    form->addRow(QStringLiteral("Источник бумаги:"), binBox_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(FromProgramText(ResourceText(kOkTextId)));
    buttons->button(QDialogButtonBox::Cancel)->setText(FromProgramText(ResourceText(kCancelTextId)));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

PrinterDeviceMode PrinterPropertiesDialog::Mode() const
{
    PrinterDeviceMode mode = mode_;
    if (paperBox_->isEnabled() && paperBox_->currentIndex() >= 0) {
        const PrinterPaper& paper = papers_[static_cast<std::size_t>(paperBox_->currentIndex())];
        if (static_cast<std::int16_t>(paper.Code) != mode.PaperSize) {
            mode.PaperSize = static_cast<std::int16_t>(paper.Code);
            mode.Fields &= ~static_cast<std::uint32_t>(kModePaperLength | kModePaperWidth);
        }
    }
    if (orientationBox_->isEnabled())
        mode.Orientation = orientationBox_->currentIndex() == 1 ? kLandscapeMode : kPortraitMode;
    if (binBox_->isEnabled() && binBox_->currentIndex() >= 0)
        mode.DefaultSource = bins_[static_cast<std::size_t>(binBox_->currentIndex())].Code;
    return mode;
}

void InstallPrinterSettingsDialog(TfrPrinter& printer)
{
    printer.SettingsDialog = std::make_unique<SettingsDialog>();
}
