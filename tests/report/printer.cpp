// The printer wrapper over injected printers: geometry, paper settings, the printer list, the fall-back
// to the virtual printer; then the same wrapper over this machine's CUPS queues.
#include "report/printer.h"

#include "platform/codepage.h"
#include "platform/printer_cups.h"
#include "platform/printer_recording.h"
#include "platform/rounding.h"
#include "tests/report/printer_fixture.h"

#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <cups/cups.h>
#include <cups/ppd.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using printer_fixture::LaserSetup;
using printer_fixture::PaperState;
using printer_fixture::Printers;

// The expected name goes through the same conversion as the names the wrapper holds, so the list
// comparisons below match text in one encoding.
const std::string kVirtualName = ToProgramText(QStringLiteral("Виртуальный принтер"));

} // namespace

TEST(PrinterGeometry, WorkedNumbers)
{
    RecordingPrinterSetup device600 = LaserSetup();
    // In order: sheet size, offset of the printable area, resolution, then printable size, all but
    // the resolution in pixels. The margins are even here: 100 + 4760 + 100 is 4960 across and 100
    // + 6816 + 100 is 7016 down.
    const PrinterSheet sheet600{4960, 7016, 100, 100, 600, 600, 4760, 6816};
    // The expected geometry goes in groups of four: sheet, offset, then printable area, each with
    // two device values followed by two in report units. The virtual printer has zeros for the
    // device and a margin of 18 on each side, so A4 gives 758 - 36 = 722 and 1071 - 36 = 1035. On
    // the device, 4960 pixels at 600 dpi are 8.2667 inches, slightly under the 8.2677 inches of
    // 2100 tenths of a millimetre, hence 757 and not 758.
    const struct {
        const char* name;
        bool onDevice;
        std::int32_t paperSize;
        std::int32_t paperWidth, paperHeight;
        TfrPrinterGeometry expected;
    } rows[] = {
        {"virtual A4", false, 9, 2100, 2970, {0, 0, 758, 1071, 0, 0, 18, 18, 0, 0, 722, 1035}},
        {"virtual letter", false, 1, 2159, 2794, {0, 0, 779, 1008, 0, 0, 18, 18, 0, 0, 743, 972}},
        {"600-dpi device", true, 9, 2100, 2970, {4960, 7016, 757, 1071, 100, 100, 15, 15, 4760, 6816, 727, 1041}},
    };
    for (const auto& row : rows) {
        Printers printers(row.onDevice ? std::vector{device600} : std::vector<RecordingPrinterSetup>{});
        if (row.onDevice) {
            // The wrapper has already read the device while starting, so the sheet set now reaches
            // the geometry only through Refresh.
            printers.devices[0]->FixedSheet = sheet600;
            printers.printer->Refresh();
        }
        // Width and height are passed as 0 since a known paper code brings its own size, and a bin
        // of -1 asks for no particular bin.
        printers.printer->ApplyPaperSettings(row.paperSize, 0, 0, -1, 0, false);
        EXPECT_EQ(printers.printer->PaperWidth, row.paperWidth) << row.name;
        EXPECT_EQ(printers.printer->PaperHeight, row.paperHeight) << row.name;
        EXPECT_EQ(printers.Geometry(), row.expected) << row.name;
    }
}

TEST(PrinterPaperSettings, SamePaperSettings)
{
    // Compared with a held custom paper of 2000 by 1000, portrait, bin 15. For code 256 the size
    // and the orientation decide, with a tolerance of one tenth of a millimetre per side: 2001 by
    // 999 still matches although both sides are off, while 2002 or 998 alone is enough to fail.
    const struct {
        std::int32_t size, width, height, bin;
        std::uint8_t orientation;
        bool same;
        const char* comment;
    } rows[] = {
        {256, 2000, 1000, 15, 0, true, "custom: same size, the bin is not compared"},
        {256, 2001, 999, 7, 0, true, "custom: one tenth of a millimetre off matches"},
        {256, 2002, 1000, 15, 0, false, "custom: two tenths off does not"},
        {256, 2000, 998, 15, 0, false, "custom: two tenths off in height does not"},
        {256, 2000, 1000, 15, 1, false, "custom: other orientation"},
        {9, 2100, 2970, 15, 0, false, "another paper code"},
    };
    Printers printers({});
    TfrPrinter& printer = *printers.printer;
    printer.ApplyPaperSettings(256, 2000, 1000, 15, 0, true);
    for (const auto& row : rows)
        EXPECT_EQ(printer.SamePaperSettings(row.size, row.width, row.height, row.bin, row.orientation), row.same)
            << row.comment;

    // For an ordinary paper code the code, bin and orientation decide. The default bin is
    // recognised by its low 16 bits: 0x1FFFF cut to 16 bits is 0xFFFF, which is -1 as a signed
    // value.
    const struct {
        std::int32_t bin;
        std::uint8_t orientation;
        std::int32_t size;
        bool same;
        const char* comment;
    } binRows[] = {
        {15, 0, 9, true, "same code, bin and orientation"},
        {-1, 0, 9, true, "the default bin matches any bin"},
        {0x1FFFF, 0, 9, true, "only the low 16 bits mark the default bin"},
        {7, 0, 9, false, "bin 7 against bin 15"},
        {15, 1, 9, false, "landscape against portrait"},
        {-1, 0, 11, false, "another paper"},
        {-1, 0, 256, false, "custom against a paper code"},
    };
    // The virtual printer lists no bins, yet the wrapper keeps the 15 given here; the row with bin
    // 7 fails to match because of it.
    printer.ApplyPaperSettings(9, 0, 0, 15, 0, true);
    // A width and height of 1 by 1 are nowhere near A4, so the matching rows also show that the
    // size is not looked at for a paper code.
    for (const auto& row : binRows)
        EXPECT_EQ(printer.SamePaperSettings(row.size, 1, 1, row.bin, row.orientation), row.same) << row.comment;
}

TEST(PrinterPaperSettings, VirtualPrinterTakesSizesFromItsTable)
{
    const struct {
        std::int32_t size, width, height;
        std::uint8_t orientation;
        std::int32_t paperWidth, paperHeight;
        const char* comment;
    } rows[] = {
        {9, 0, 0, 1, 2970, 2100, "A4 landscape: the table's size turned"},
        {1, 5, 5, 0, 2159, 2794, "letter: the given size is replaced by the table's"},
        {256, 1234, 567, 0, 1234, 567, "custom size: kept as given"},
        {48, 1000, 2000, 0, 1000, 2000, "a code the table lacks keeps the given size"},
    };
    // A fresh wrapper for each row keeps the paper of one row from influencing the next.
    for (const auto& row : rows) {
        Printers printers({});
        printers.printer->ApplyPaperSettings(row.size, row.width, row.height, -1, row.orientation, false);
        EXPECT_EQ(printers.printer->PaperWidth, row.paperWidth) << row.comment;
        EXPECT_EQ(printers.printer->PaperHeight, row.paperHeight) << row.comment;
        EXPECT_EQ(printers.printer->PaperSize, row.size) << row.comment;
    }
}

// One wrapper, a sequence of settings: what reaches the printer and what the wrapper holds afterwards.
TEST(PrinterPaperSettings, ApplyWritesThePrinterAndReadsBackWhatItTook)
{
    // With a real printer installed, applying settings is a round trip: the mode is written to the
    // device and then read back, so the wrapper holds what the printer accepted and not what was
    // asked for.
    Printers printers({LaserSetup()});
    TfrPrinter& printer = *printers.printer;
    RecordingPrinterDevice& device = *printers.devices[0];
    EXPECT_EQ(PaperState(printer), "paper 9 2100x2970 bin 7 orientation 0");

    // A null in written means that nothing may reach the printer. The wrapper's orientation 0 or 1
    // is written as 1 or 2 in the mode. A bin of -1 leaves the printer's bin alone: once the
    // fourth step has set 15, the next two write 15 again. The second step repeats the first and
    // is skipped as unchanged, and the third repeats it with force and is written.
    const struct {
        std::int32_t size, width, height, bin;
        std::uint8_t orientation;
        bool force;
        const char* written;
        const char* state;
    } steps[] = {
        {11, 0, 0, -1, 1, false, "mode paper=11 orientation=2 copies=1 bin=7",
         "paper 11 2100x1480 bin 7 orientation 1"},
        {11, 0, 0, -1, 1, false, nullptr, "paper 11 2100x1480 bin 7 orientation 1"},
        {11, 0, 0, -1, 1, true, "mode paper=11 orientation=2 copies=1 bin=7",
         "paper 11 2100x1480 bin 7 orientation 1"},
        {9, 0, 0, 15, 0, false, "mode paper=9 orientation=1 copies=1 bin=15",
         "paper 9 2100x2970 bin 15 orientation 0"},
        {256, 1000, 1500, -1, 0, false, "mode paper=256 custom=1000x1500 orientation=1 copies=1 bin=15",
         "paper 256 1000x1500 bin 15 orientation 0"},
        // Legal is not offered: the printer keeps its paper and the wrapper reads that back.
        {5, 0, 0, -1, 0, false, "mode paper=5 orientation=1 copies=1 bin=15",
         "paper 256 1000x1500 bin 15 orientation 0"},
        {1, 0, 0, 260, 0, false, "mode paper=1 orientation=1 copies=1 bin=260",
         "paper 1 2159x2794 bin 260 orientation 0"},
    };
    // The steps share one printer and depend on their order, since each starts from the paper and
    // bin the one before it left. The Legal step, for instance, falls back to the custom 1000 by
    // 1500 set just before it.
    for (const auto& step : steps) {
        // Clearing the log first means that the comparison sees the writes of this step alone.
        device.Log.clear();
        printer.ApplyPaperSettings(step.size, step.width, step.height, step.bin, step.orientation, step.force);
        EXPECT_EQ(device.Log, step.written ? std::vector<std::string>{step.written} : std::vector<std::string>{})
            << step.state;
        EXPECT_EQ(PaperState(printer), step.state);
    }

    // Force is set and the paper differs, so on an idle printer this call would be written.
    // Between the begin and end entries no mode entry may appear, and the state stays that of the
    // last step.
    device.Log.clear();
    printer.PlatformPrinter->BeginDocument();
    printer.ApplyPaperSettings(11, 0, 0, -1, 1, true);
    printer.PlatformPrinter->EndDocument();
    EXPECT_EQ(device.Log, (std::vector<std::string>{"begin \"\" copies=1", "end"}))
        << "nothing is applied while a job is printing";
    EXPECT_EQ(PaperState(printer), "paper 1 2159x2794 bin 260 orientation 0");

    // A new document for other paper keeps the job's copy count, though the settings say one copy.
    device.Log.clear();
    // The copy count belongs to the platform printer and not to the paper settings. The mode
    // written between the two documents says copies=1, yet the second document must still begin
    // with 3.
    printer.PlatformPrinter->Copies = 3;
    printer.PlatformPrinter->BeginDocument();
    printer.PlatformPrinter->EndDocument();
    printer.ApplyPaperSettings(11, 0, 0, -1, 0, true);
    printer.PlatformPrinter->BeginDocument();
    printer.PlatformPrinter->EndDocument();
    EXPECT_EQ(device.Log, (std::vector<std::string>{"begin \"\" copies=3", "end",
                                                    "mode paper=11 orientation=1 copies=1 bin=260",
                                                    "begin \"\" copies=3", "end"}));
}

// The second printer is the default and differs from the first in papers, bins and orientation, so
// any value taken from the wrong printer shows up. Its mode is landscape, so the 1480 by 2100 of
// A5 is held turned as 2100 by 1480.
TEST(PrinterList, AttachListsTheInstalledPrintersThenTheVirtualPrinter)
{
    RecordingPrinterSetup ink = LaserSetup("Ink");
    ink.Papers = {{11, "A5", 1480, 2100}, {300, "Photo", 1000, 1500}};
    ink.Bins = {{15, "Rear"}};
    ink.Mode.PaperSize = 11;
    ink.Mode.DefaultSource = 15;
    ink.Mode.Orientation = kLandscapeMode;
    Printers printers({LaserSetup(), ink}, 1);
    const TfrPrinter& printer = *printers.printer;

    EXPECT_EQ(printer.Printers, (StringList{"Laser", "Ink", kVirtualName}));
    EXPECT_EQ(printer.PrinterIndex, 1) << "the system's default printer";
    // The virtual printer comes after the installed ones, so its index equals their number, here
    // 2.
    EXPECT_EQ(printer.VirtualPrinterIndex, 2);
    EXPECT_EQ(printer.DeviceName, "Ink");
    EXPECT_EQ(printer.PaperNames, (StringList{"A5", "Photo"}));
    EXPECT_EQ(printer.PaperCodes, (std::vector<std::uint16_t>{11, 300}));
    EXPECT_EQ(printer.PaperCodeCount(), 2);
    EXPECT_EQ(printer.BinNames, (StringList{"", "Rear"})) << "the default bin's name is empty in the string table";
    // The wrapper puts an entry for the default bin, code -1, ahead of the bins the printer
    // reports, so one bin on the device makes two in the list. Names and codes run in parallel.
    EXPECT_EQ(printer.BinCodes, (std::vector<std::int16_t>{-1, 15}));
    EXPECT_EQ(printer.BinCodeCount(), 2);
    EXPECT_EQ(PaperState(printer), "paper 11 2100x1480 bin 15 orientation 1");
    EXPECT_EQ(printers.defaultPaperSize, 11);
}

TEST(PrinterList, NoInstalledPrinterLeavesOnlyTheVirtualPrinter)
{
    // A printer system without printers and no printer system at all must both end on the virtual
    // printer with the same papers and geometry.
    for (const bool withPlatform : {true, false}) {
        std::int32_t defaultPaperSize = 0;
        auto printer = StartReportPrinter(
            withPlatform ? std::make_unique<PrinterSystem>(std::vector<std::unique_ptr<PrinterDevice>>{}) : nullptr,
            defaultPaperSize);
        EXPECT_EQ(printer->Printers, StringList{kVirtualName});
        EXPECT_EQ(printer->PrinterIndex, 0);
        EXPECT_TRUE(printer->IsVirtualPrinter());
        EXPECT_EQ(defaultPaperSize, 9);
        // This has to be an ASSERT, since the lines after it index the list. With codes 1 to 47 at
        // positions 0 to 46 and 48 and 49 left out, position 47 holds 50.
        ASSERT_EQ(printer->PaperCodeCount(), 67);
        EXPECT_EQ(printer->PaperCodes.front(), 1);
        EXPECT_EQ(printer->PaperCodes[47], 50) << "codes 48 and 49 are not in the table";
        EXPECT_EQ(printer->PaperCodes.back(), 256);
        EXPECT_EQ(printer->PaperNames, StringList(67, ""));
        EXPECT_TRUE(printer->BinCodes.empty());
        TfrPrinterGeometry geometry;
        printer->GetGeometry(geometry);
        EXPECT_EQ(geometry, (TfrPrinterGeometry{0, 0, 758, 1071, 0, 0, 18, 18, 0, 0, 722, 1035}));
        // Must return by itself for the virtual printer: a modal dialog would wait here for a
        // user, as nothing in this test closes one.
        printer->ShowPropertiesDialog();
        if (withPlatform) {
            EXPECT_THROW(printer->PlatformPrinter->BeginDocument(), PrinterError) << "the virtual printer cannot print";
        }
        // The null check covers the round without a platform, and in the other round the refused
        // BeginDocument must not leave a job open.
        EXPECT_FALSE(printer->PlatformPrinter != nullptr && printer->PlatformPrinter->Printing());
    }
}

TEST(PrinterList, SelectPrinter)
{
    Printers printers({LaserSetup(), LaserSetup("Ink")}, 1);
    TfrPrinter& printer = *printers.printer;
    RecordingPrinterDevice& laser = *printers.devices[0];
    RecordingPrinterDevice& ink = *printers.devices[1];

    // Starting the wrapper has already read the default printer's mode, so the test compares with
    // the count at this moment and not with zero.
    const int inkReads = ink.ModeReads;
    printer.SelectPrinter(1);
    EXPECT_EQ(ink.ModeReads, inkReads) << "the current index reads nothing";

    printer.SelectPrinter(0);
    EXPECT_EQ(printer.PlatformPrinter->PrinterIndex(), 0);
    EXPECT_EQ(printer.DeviceName, "Laser");
    EXPECT_GT(laser.ModeReads, 0);

    printer.ApplyPaperSettings(11, 0, 0, -1, 1, false);
    // Moving to the virtual printer swaps the paper list for the built-in table but keeps the
    // paper code, orientation and bin. A5 is then looked up again as 1480 by 2100 and turned.
    printer.SelectPrinter(printer.VirtualPrinterIndex);
    EXPECT_EQ(printer.PaperCodeCount(), 67);
    EXPECT_EQ(PaperState(printer), "paper 11 2100x1480 bin 7 orientation 1") << "A5 from the table, turned";
    EXPECT_EQ(printer.BinCodes, (std::vector<std::int16_t>{-1, 7, 15, 260})) << "bins are left as they were";
    EXPECT_EQ(printer.PlatformPrinter->PrinterIndex(), 0) << "the platform keeps its printer";

    // The list has two printers and the virtual one, so 0 to 2 are valid and 3 is the first index
    // past the end. The index is checked before anything changes, which is why the virtual printer
    // is still current after each throw.
    for (const std::int32_t outside : {-1, 3, 100}) {
        EXPECT_THROW(printer.SelectPrinter(outside), std::out_of_range) << outside;
        EXPECT_EQ(printer.PrinterIndex, printer.VirtualPrinterIndex) << outside;
    }
}

TEST(PrinterList, FailingPrinterIsReplacedByTheVirtualPrinter)
{
    // Each row breaks a different reading: the mode, the paper list, a resolution of zero, and a
    // printable area that starts at 100 and is 4960 wide, ending at 5060 on a sheet of 4960. The
    // function pointer works because the lambdas capture nothing.
    const struct {
        const char* name;
        void (*breakDevice)(RecordingPrinterDevice&);
    } rows[] = {
        {"no document settings", [](RecordingPrinterDevice& d) { d.FailModeReads = true; }},
        {"paper list unreadable", [](RecordingPrinterDevice& d) { d.FailPaperReads = true; }},
        {"no resolution", [](RecordingPrinterDevice& d) { d.FixedSheet = PrinterSheet{4960, 7016, 0, 0, 0, 0, 4960, 7016}; }},
        {"printable area outside the sheet",
         [](RecordingPrinterDevice& d) { d.FixedSheet = PrinterSheet{4960, 7016, 100, 100, 600, 600, 4960, 7016}; }},
    };
    for (const auto& row : rows) {
        Printers printers({LaserSetup(), LaserSetup("Broken")}, 0);
        TfrPrinter& printer = *printers.printer;
        // The device is broken only after the start, and the default is the other printer, so the
        // failure happens inside SelectPrinter and not while the wrapper is being set up.
        row.breakDevice(*printers.devices[1]);
        EXPECT_NO_THROW(printer.SelectPrinter(1)) << row.name;
        EXPECT_TRUE(printer.IsVirtualPrinter()) << row.name;
        // The wrapper takes over a printer's data only once the reading has succeeded. After a
        // failure the device name is still that of the last good printer, while the papers and the
        // geometry come from the virtual one.
        EXPECT_EQ(printer.DeviceName, "Laser") << row.name << ": nothing half-read from the broken printer";
        EXPECT_EQ(printer.PaperCodeCount(), 67) << row.name;
        TfrPrinterGeometry geometry;
        printer.GetGeometry(geometry);
        EXPECT_EQ(geometry.PaperW, 758) << row.name;
    }
}

// The machine's CUPS queues. The start-up script creates the PDF queue; without CUPS these tests skip.
namespace {

QString TestQueue()
{
    // An unset variable and one set to nothing are treated alike: both give the built-in queue
    // name.
    const QString name = qEnvironmentVariable("TALWICK_TEST_QUEUE");
    return name.isEmpty() ? QStringLiteral("TalwickPDF") : name;
}

QString RunTool(const QString& program, const QStringList& arguments)
{
    // Returns just the standard output, after waiting up to 30 seconds. A tool that cannot be
    // started gives an empty string, which the callers read as no queues or no such option.
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The queue's PPD as CUPS keeps it; the scheduler's copy when the file is not readable to this user.
QByteArray QueuePpd(const QString& queue)
{
    QFile file(QStringLiteral("/etc/cups/ppd/%1.ppd").arg(queue));
    if (file.open(QIODevice::ReadOnly))
        return file.readAll();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const char* copy = cupsGetPPD(queue.toUtf8().constData());
#pragma GCC diagnostic pop
    if (copy == nullptr)
        return {};
    QFile copied(QString::fromUtf8(copy));
    const QByteArray data = copied.open(QIODevice::ReadOnly) ? copied.readAll() : QByteArray();
    unlink(copy);
    return data;
}

// The numbers of a PPD line such as *ImageableArea A4/A4: "0 0 595 842".
std::vector<double> PpdNumbers(const QByteArray& ppd, const QString& keyword, const QString& choice)
{
    // The multiline option lets the caret match at the start of any line. After the choice there
    // must be a slash or a colon, so asking for A4 does not pick up A4Small. The choice is escaped
    // because it is data inside a pattern.
    const QRegularExpression line(QStringLiteral("^\\*%1 %2(/[^:]*)?: *\"([^\"]*)\"")
                                      .arg(keyword, QRegularExpression::escape(choice)),
                                  QRegularExpression::MultilineOption);
    std::vector<double> numbers;
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(ppd));
    // Group 1 is the optional translated name, so the quoted value is group 2: "0 0 595 842" gives
    // 0, 0, 595 and 842. Without a match the group is empty and so is the result, which the
    // callers catch by checking its size.
    for (const QString& number : match.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        numbers.push_back(number.toDouble());
    return numbers;
}

// The chosen value of an option in `lpoptions -p QUEUE -l`: "Resolution/Output Resolution: 150dpi *300dpi".
QString ChosenOption(const QString& queue, const QString& option)
{
    for (const QString& line : RunTool(QStringLiteral("lpoptions"), {QStringLiteral("-p"), queue, QStringLiteral("-l")})
                                   .split(QLatin1Char('\n'))) {
        // The slash is part of the comparison, so an option whose name merely begins with the same
        // letters is passed over.
        if (!line.startsWith(option + QLatin1Char('/')))
            continue;
        // The part after the first colon is split at spaces, and the value with the star is
        // returned without it: " 150dpi *300dpi" gives "300dpi". If no value is starred, the
        // result is empty.
        for (const QString& value : line.section(QLatin1Char(':'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (value.startsWith(QLatin1Char('*')))
                return value.mid(1);
    }
    return {};
}

bool QueueInstalled()
{
    return QPrinterInfo::availablePrinterNames().contains(TestQueue());
}

} // namespace

TEST(CupsPrinters, ListIsTheQueuesThenTheVirtualPrinter)
{
    if (!QueueInstalled())
        GTEST_SKIP() << "CUPS is not running or the queue " << TestQueue().toStdString() << " is missing";
    std::int32_t defaultPaperSize = 0;
    const auto printer = StartReportPrinter(CreateCupsPrinterSystem(), defaultPaperSize);

    StringList expected;
    for (const QString& name : RunTool(QStringLiteral("lpstat"), {QStringLiteral("-e")}).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        expected.push_back(ToProgramText(name.trimmed()));
    // Both lists are sorted because lpstat and the wrapper need not agree on the order of the
    // queues, just on their names.
    std::sort(expected.begin(), expected.end());
    // Leaves out the last entry, the virtual printer, which lpstat knows nothing about. It is
    // checked separately further down.
    StringList installed(printer->Printers.begin(), printer->Printers.end() - 1);
    std::sort(installed.begin(), installed.end());
    EXPECT_EQ(installed, expected);
    EXPECT_NE(std::find(installed.begin(), installed.end(), ToProgramText(TestQueue())), installed.end());
    EXPECT_EQ(printer->Printers.back(), kVirtualName);
    EXPECT_EQ(printer->VirtualPrinterIndex, static_cast<std::int32_t>(printer->Printers.size()) - 1);
    EXPECT_FALSE(printer->IsVirtualPrinter()) << "a queue is current when one is installed";
}

TEST(CupsPrinters, A4GeometryAgreesWithThePpdAndTheQueueOptions)
{
    if (!QueueInstalled())
        GTEST_SKIP() << "CUPS is not running or the queue " << TestQueue().toStdString() << " is missing";
    const QString queue = TestQueue();
    const QByteArray ppd = QueuePpd(queue);
    const std::vector<double> sheet = PpdNumbers(ppd, QStringLiteral("PaperDimension"), QStringLiteral("A4"));
    const std::vector<double> area = PpdNumbers(ppd, QStringLiteral("ImageableArea"), QStringLiteral("A4"));
    // The checks on size must stop the test, since the code below indexes both lists.
    ASSERT_EQ(sheet.size(), 2u) << "the PPD names the A4 sheet";
    ASSERT_EQ(area.size(), 4u) << "the PPD names the A4 imageable area";
    const QString resolution = ChosenOption(queue, QStringLiteral("Resolution"));
    // Takes the horizontal resolution: "600x1200dpi" is cut at the d to "600x1200" and then at the
    // x to "600". A queue without the option counts as 300 dpi, and text that is no number becomes
    // 0, which the next line rejects.
    const int dpi = resolution.isEmpty() ? 300 : resolution.section(QLatin1Char('d'), 0, 0).section(QLatin1Char('x'), 0, 0).toInt();
    ASSERT_GT(dpi, 0) << resolution.toStdString();

    std::int32_t defaultPaperSize = 0;
    const auto printer = StartReportPrinter(CreateCupsPrinterSystem(), defaultPaperSize);
    const auto queueIndex = std::find(printer->Printers.begin(), printer->Printers.end(), ToProgramText(queue));
    printer->SelectPrinter(static_cast<std::int32_t>(queueIndex - printer->Printers.begin()));
    // Selecting a queue that cannot be read falls back to the virtual printer without an
    // exception, so this check makes sure that the numbers below come from the queue.
    ASSERT_FALSE(printer->IsVirtualPrinter());
    const auto a4 = std::find(printer->PaperCodes.begin(), printer->PaperCodes.end(), 9);
    ASSERT_NE(a4, printer->PaperCodes.end()) << "A4 is offered under its Windows code";
    EXPECT_EQ(printer->PaperNames[static_cast<std::size_t>(a4 - printer->PaperCodes.begin())], "A4");

    // Points of the PPD to device pixels and report units; the sheet's sizes are whole points there,
    // so the device may differ by a pixel.
    const auto pixels = [&](double points) { return points * dpi / 72.0; };
    // A point is 1/72 inch, so a sheet 595 points wide is 8.264 inches, or about 2479 pixels at
    // 300 dpi.
    const auto units = [&](double points) { return points / 72.0 * kReportUnitsPerInch; };
    for (const std::uint8_t orientation : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(orientation == 0 ? "portrait" : "landscape");
        // Forced, so the settings are written even when the queue already stands on A4 in this
        // orientation.
        printer->ApplyPaperSettings(9, 0, 0, -1, orientation, true);
        EXPECT_EQ(printer->PaperSize, 9);
        EXPECT_EQ(printer->Orientation, orientation);
        TfrPrinterGeometry g;
        printer->GetGeometry(g);
        double width = sheet[0], height = sheet[1];
        // A PPD gives the area as left, bottom, right and top, measured from the lower left
        // corner, whereas the geometry counts from the top. The top margin is therefore the sheet
        // height minus the area's upper edge.
        double left = area[0], top = sheet[1] - area[3];
        double printWidth = area[2] - area[0], printHeight = area[3] - area[1];
        if (orientation == 1) {
            std::swap(width, height);
            std::swap(printWidth, printHeight);
            // Turned counter-clockwise: the sheet's bottom margin comes to the left.
            left = area[1];
            // The top offset in landscape is the portrait sheet's left margin, which goes with the
            // left offset taken from the bottom margin above.
            top = area[0];
        }
        EXPECT_NEAR(g.DevPaperW, pixels(width), 1.0);
        EXPECT_NEAR(g.DevPaperH, pixels(height), 1.0);
        EXPECT_NEAR(g.DevOffsetX, pixels(left), 1.0);
        EXPECT_NEAR(g.DevOffsetY, pixels(top), 1.0);
        EXPECT_NEAR(g.DevPrintW, pixels(printWidth), 1.0);
        EXPECT_NEAR(g.DevPrintH, pixels(printHeight), 1.0);
        EXPECT_NEAR(g.PaperW, units(width), 1.0);
        EXPECT_NEAR(g.PaperH, units(height), 1.0);
        EXPECT_NEAR(g.OffsetX, units(left), 1.0);
        EXPECT_NEAR(g.PrintW, units(printWidth), 1.0);
        EXPECT_NEAR(g.PrintH, units(printHeight), 1.0);
        // An exact comparison is possible here, because the report width is derived from the
        // device's own pixel width and not from the PPD's whole points.
        EXPECT_EQ(g.PaperW, RoundHalfEven32(g.DevPaperW * kReportUnitsPerInch / dpi)) << "at the queue's resolution";
        // Points to tenths of a millimetre: 595 / 72 * 254 is 2099.03 and 842 / 72 * 254 is
        // 2970.39, both within 1 of A4's 2100 by 2970.
        EXPECT_NEAR(printer->PaperWidth, width / 72.0 * 254.0, 1.0);
        EXPECT_NEAR(printer->PaperHeight, height / 72.0 * 254.0, 1.0);
    }
}
