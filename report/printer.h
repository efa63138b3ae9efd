#pragma once
// The report runtime's one view of printing: the installed printers followed by the virtual printer,
// the current paper settings pushed into the printer's document settings, and a page's geometry in
// report units (93/1.015 per inch) computed from them. Prepared pages store that geometry; drawing,
// the preview and printing use it.
#include "platform/printer_device.h"
#include "platform/printer_virtual.h"
#include "platform/string_list.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Sheet, offset of the printable area and printable size, in printer pixels (Dev...) and report units.
struct TfrPrinterGeometry {
    std::int32_t DevPaperW = 0;
    std::int32_t DevPaperH = 0;
    std::int32_t PaperW = 0;
    std::int32_t PaperH = 0;
    std::int32_t DevOffsetX = 0;
    std::int32_t DevOffsetY = 0;
    std::int32_t OffsetX = 0;
    std::int32_t OffsetY = 0;
    std::int32_t DevPrintW = 0;
    std::int32_t DevPrintH = 0;
    std::int32_t PrintW = 0;
    std::int32_t PrintH = 0;

    bool operator==(const TfrPrinterGeometry&) const = default;
};

// A row of the virtual printer's paper table: Windows paper code, localised name, portrait size in 0.1 mm.
struct TfrPaperEntry {
    std::int32_t Code = 0;
    std::string Name;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// The document-settings dialog of a printer. The viewer installs its own in the engine's printer at
// start-up; a program or test without windows has none, and the settings are then left as they are.
class TfrPrinterSettingsDialog {
public:
    virtual ~TfrPrinterSettingsDialog() = default;
    // Shows the settings in mode of the printer of this name (program code page) for editing: true,
    // with mode holding the choice, when the user confirms.
    virtual bool EditDeviceMode(const std::string& printerName, const std::vector<PrinterPaper>& papers,
                                const std::vector<PrinterBin>& bins, PrinterDeviceMode& mode) = 0;
};

// Report units per inch.
constexpr double kReportUnitsPerInch = 91.6256157635468;

class TfrPrinter {
public:
    // No printer attached: the list is empty and the virtual printer's settings apply. Paper A4.
    TfrPrinter();
    // The same, keeping the given platform printer object for the whole run (see Platform).
    explicit TfrPrinter(std::unique_ptr<PrinterSystem> platformPrinter);
    ~TfrPrinter();
    TfrPrinter(const TfrPrinter&) = delete;
    TfrPrinter& operator=(const TfrPrinter&) = delete;

    // The platform printer object this wrapper was created with, for AttachPrinter; may be null.
    PrinterSystem* Platform() const { return ownedPlatform_.get(); }

    // Lists the platform's printers and the virtual printer, makes the platform's current printer
    // current here too and reads its settings (with no printer: the virtual printer's).
    void AttachPrinter(PrinterSystem* printer);
    // Makes entry Index of Printers current; the current index does nothing. Raises std::out_of_range
    // for an index outside Printers, changing nothing.
    void SelectPrinter(std::int32_t index);
    // Settings and lists from the current printer; any failure makes the virtual printer current.
    void ReadDeviceSettings();
    // The current settings into the printer (then read back), or for the virtual printer its lists
    // and the table size of the current paper.
    void WriteDeviceSettings();
    void GetGeometry(TfrPrinterGeometry& geometry);
    bool SamePaperSettings(std::int32_t size, std::int32_t width, std::int32_t height, std::int32_t bin,
                           std::uint8_t orientation) const;
    // Makes the settings current unless they match (and force is off) or a job is printing.
    void ApplyPaperSettings(std::int32_t size, std::int32_t width, std::int32_t height, std::int32_t bin,
                            std::uint8_t orientation, bool force);
    // The current printer's document settings in the installed dialog; OK hands them to the printer.
    // The fields here are not read back: the print loop reads them when it attaches the printer.
    void ShowPropertiesDialog();
    void Refresh();
    void LoadPaperNames();

    bool IsVirtualPrinter() const { return PrinterIndex == VirtualPrinterIndex; }
    std::int32_t PaperCodeCount() const { return static_cast<std::int32_t>(PaperCodes.size()); }
    std::int32_t BinCodeCount() const { return static_cast<std::int32_t>(BinCodes.size()); }

    // Names of the current printer as its device reports them (program code page).
    std::string DeviceName;
    std::string DriverName;
    std::string PortName;
    // The platform printer object, attached by AttachPrinter (not owned).
    PrinterSystem* PlatformPrinter = nullptr;
    // Paper names of the current printer, parallel to PaperCodes.
    StringList PaperNames;
    // Bin names; the first stands for the printer's default bin and pairs with BinCodes[0] = -1.
    StringList BinNames;
    // Every printer the platform lists, followed by the virtual printer as the last entry.
    StringList Printers;
    std::int32_t PrinterIndex = 0;
    std::int32_t VirtualPrinterIndex = 0;
    // 0 portrait, 1 landscape.
    std::uint8_t Orientation = 0;
    // Windows paper code; 256 a custom size of PaperWidth x PaperHeight.
    std::int32_t PaperSize = 9;
    // 0.1 mm.
    std::int32_t PaperWidth = 0;
    std::int32_t PaperHeight = 0;
    // Paper source code; -1 in the low 16 bits is the printer's default bin.
    std::int32_t Bin = 0;
    std::vector<std::uint16_t> PaperCodes;
    std::vector<std::int16_t> BinCodes;
    // The virtual printer's papers, names from the string table.
    std::array<TfrPaperEntry, kVirtualPaperCount> PaperTable;
    // Installed by the viewer; none in a program or test without windows.
    std::unique_ptr<TfrPrinterSettingsDialog> SettingsDialog;

private:
    std::unique_ptr<PrinterSystem> ownedPlatform_;
};

// The printer module's start-up: the wrapper over the platform printer object, attached to it, and
// defaultPaperSize set to the paper found. Errors while attaching are swallowed; the lists then hold
// what was built before the error.
std::unique_ptr<TfrPrinter> StartReportPrinter(std::unique_ptr<PrinterSystem> platformPrinter,
                                               std::int32_t& defaultPaperSize);
