#pragma once
// The steps all symbologies share: the encoder's errors, check digits, padding, width digits to module
// characters, element widths, and painting a module string at any angle.
//
// A module string holds one character per element: '0' to '3' a space, '5' to '8' a bar and 'A' to 'D'
// a half-height bar, of the width w0 to w3 (ModuleWidths).
#include "barcode/barcode_painter.h"
#include "barcode/barcode_types.h"
#include "platform/talwick_error.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Every failure of encoding, with the encoder's own fixed message.
class BarcodeError : public TalwickError {
public:
    using TalwickError::TalwickError;
};

// The class name the messages carry ("TfrBarcode: wrong BarcodeType").
inline constexpr std::string_view kBarcodeClassName = "TfrBarcode";

// Raises BarcodeError(message) unless condition holds.
void CheckOrRaise(bool condition, const std::string& message);

// What a symbology encoder works on: the encoder's text, which the encoder may rewrite in place (the
// rewritten text is what the caption shows), and the check-digit settings.
struct SymbologyInput {
    TfrBarcodeType type = bcCodeEAN13;
    std::string text;
    bool checksum = false;
    TfrCheckSumMethod checkSumMethod = csmModulo10;
    // EAN-128 has appended its check digit to text; encoding the same text again must not add another.
    bool checkDigitAppended = false;
};

// text followed by its modulo-10 check digit: weights 3, 1, 3, ... from the rightmost digit. A
// character that is not a digit raises the platform's ConvertError "'c' is not a valid integer value"
// (EAN-128 A and B with a check digit meet it).
std::string Modulo10CheckDigit(std::string_view text);

// csmNone: text as it is; csmModulo10: Modulo10CheckDigit(text).
std::string AppendCheckDigit(std::string_view text, TfrCheckSumMethod method);

// The add-on check digit: the last character of text is dropped, the rest weighted 3, 9, 3, ... from
// the rightmost, and the sum mod 10 appended.
std::string Supp5CheckDigit(std::string_view text);

// The first length characters of text, or text with '0' in front up to length characters.
std::string PadText(std::string_view text, std::size_t length);

// A string of width digits '1' to '4' starting with a bar and alternating bar and space, as module
// characters: odd positions become bars '5' to '8', even positions spaces '0' to '3'.
std::string WidthsToModules(std::string_view widths);

// Adds up the digits of n written in decimal (several check digits need it); 0 for n <= 0.
int DigitSum(std::int64_t n);

// text spelled with a full-ASCII table, each code 0 to 127 by its entry; characters above 127 are
// dropped.
std::string SpellFullAscii(std::string_view text, const std::array<std::string_view, 128>& table);

// Index into a symbology table by character code (-1 for characters the table lacks); entries have a
// `character` member.
template <typename Table>
constexpr std::array<int, 256> CharacterIndex(const Table& table)
{
    std::array<int, 256> index{};
    index.fill(-1);
    for (int i = static_cast<int>(table.size()) - 1; i >= 0; --i)
        index[static_cast<unsigned char>(table[i].character)] = i;
    return index;
}

// Element widths w0 to w3 in pixels: modul, modul x ratio rounded half to even, 3/2 and twice that.
struct ModuleWidths {
    std::array<int, 4> w{1, 2, 3, 4};
};
ModuleWidths ComputeModuleWidths(int modul, double ratio);

enum class ModuleKind { Space, Bar, HalfBar };

struct ModuleProps {
    int width = 0;
    ModuleKind kind = ModuleKind::Space;
};

// The width and kind of a module character; any other character raises "TfrBarcode: internal Error".
ModuleProps ModulePropsOf(char module, const ModuleWidths& widths);

// The total width in pixels of a module string (saturating at the 32-bit limit).
int ModuleStringWidth(std::string_view modules, const ModuleWidths& widths);

// (x cos a + y sin a, -x sin a + y cos a), rounded half to even: a turn of a counter-clockwise on the
// screen.
BarcodePoint RotatePoint(BarcodePoint point, double radians);
// origin moved so that a size.x x size.y box turned by radians about it starts at the old origin.
BarcodePoint RotatedOrigin(BarcodePoint origin, BarcodePoint size, double radians);
BarcodePoint AddPoints(BarcodePoint a, BarcodePoint b);

struct ModulePainting {
    BarcodePoint topLeft;     // of the painted barcode's bounding box
    int height = 0;           // of the bars; negative turns them upwards from topLeft's row
    double angle = 0;         // degrees, counter-clockwise on the screen
    BarcodeColor spaceColor = 0xFFFFFF;
    BarcodeColor barColor = 0x000000;
};

// Every element becomes one turned polygon. All of them begin at the barcode's own y = 0, so the
// short bars line up with the tops of the long ones.
void PaintModules(BarcodePainter& painter, std::string_view modules, const ModuleWidths& widths,
                  const ModulePainting& painting);
