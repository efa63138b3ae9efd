/*
 * Holds a barcode's settings and turns them into a module string, which is then measured or
 * painted. Width, SetWidth and Render all go through EncodeText, which first brings the ratio into
 * range and refreshes widths_, then checks the text and calls the encoder that kEncoders holds for
 * the type. Encoding is therefore not read-only: it can change the text and the ratio, and fire
 * OnChange. Callers that want the final text or element widths must read them after encoding.
 */
#include "barcode/barcode_encoder.h"

#include "barcode/symbology_2of5.h"
#include "barcode/symbology_codabar.h"
#include "barcode/symbology_code128.h"
#include "barcode/symbology_code39.h"
#include "barcode/symbology_code93.h"
#include "barcode/symbology_ean_upc.h"
#include "barcode/symbology_msi.h"
#include "barcode/symbology_postnet.h"

#include <array>
#include <cstdint>

namespace {

using SymbologyEncoder = std::string (*)(SymbologyInput&);

// Indexed by TfrBarcodeType.
constexpr std::array<SymbologyEncoder, kBarcodeTypeCount> kEncoders = {
    EncodeInterleaved2of5, EncodeIndustrial2of5, EncodeMatrix2of5, EncodeCode39, EncodeCode39Extended,
    EncodeCode128,         EncodeCode128,        EncodeCode128,    EncodeCode93, EncodeCode93Extended,
    EncodeMsi,             EncodePostNet,        EncodeCodabar,    EncodeEan8,   EncodeEan13,
    EncodeUpcA,            EncodeUpcE,           EncodeUpcE,       EncodeUpcSupp2, EncodeUpcSupp5,
    EncodeCode128,         EncodeCode128,        EncodeCode128,
};

// Blanks as the platform's trim takes them: every character up to the space.
void TrimBlanks(std::string& text)
{
    // Without the cast, bytes above 127 would be negative where char is signed and would count as
    // blanks.
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t end = text.size();
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    std::size_t begin = 0;
    while (begin < end && isBlank(text[begin]))
        ++begin;
    if (begin > 0 || end < text.size())
        text = text.substr(begin, end - begin);
}

// True for an empty text as well, so digits-only types pass an empty text on to their encoder.
bool AllDigits(const std::string& text)
{
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The ratio range of the two-width symbologies; the module-count ones keep any ratio.
struct RatioRange {
    double lowest;
    double highest;
};

std::optional<RatioRange> RatioRangeOf(TfrBarcodeType type)
{
    if (type == bcCode_2_5_matrix)
        return RatioRange{2.25, 3.0};
    // The range at the end relies on the order of the enumeration, the same order kEncoders is
    // indexed by; a type inserted between its two ends would get these limits too.
    if (type == bcCode_2_5_interleaved || type == bcCode_2_5_industrial || type == bcCode39 ||
        type == bcCode39Extended || (type >= bcCodeCodabar && type <= bcCodeUPC_Supp5))
        return RatioRange{2.0, 3.0};
    return std::nullopt;
}

} // namespace

TfrBarcode::TfrBarcode()
{
    input_.type = bcCodeEAN13;
    input_.checksum = false;
    input_.checkSumMethod = csmModulo10;
    // With modul 1 and ratio 2.0 this gives 1, 2, 3 and 4, so GetModuleProps has widths to work
    // with before the first encoding.
    widths_ = ::ComputeModuleWidths(modul_, ratio_);
}

// widths_ is not copied because it is derived: the next EncodeText computes it from the copied
// modul and ratio.
void TfrBarcode::Assign(const TfrBarcode& source)
{
    if (&source == this)
        return;
    height_ = source.height_;
    input_ = source.input_;
    top_ = source.top_;
    left_ = source.left_;
    modul_ = source.modul_;
    ratio_ = source.ratio_;
    angle_ = source.angle_;
    color_ = source.color_;
    colorBar_ = source.colorBar_;
    OnChange = source.OnChange;
}

void TfrBarcode::DoChange()
{
    if (OnChange)
        OnChange(*this);
}

// The value is stored before DoChange runs, so a handler that reads the encoder sees the new
// setting.
template <typename Value>
void TfrBarcode::ChangeSetting(Value& setting, Value value)
{
    if (value != setting) {
        setting = value;
        DoChange();
    }
}

void TfrBarcode::SetHeight(int value)
{
    ChangeSetting(height_, value);
}

void TfrBarcode::SetText(const std::string& value)
{
    if (value != input_.text) {
        input_.text = value;
        // The flag belongs to the old text. Setting the text the encoder already holds, check
        // digit included, keeps the flag, so no second digit is added.
        input_.checkDigitAppended = false;
        DoChange();
    }
}

void TfrBarcode::SetTop(int value)
{
    ChangeSetting(top_, value);
}

void TfrBarcode::SetLeft(int value)
{
    ChangeSetting(left_, value);
}

void TfrBarcode::SetModul(int value)
{
    if (value >= 1 && value < 50) {
        modul_ = value;
        DoChange();
    }
}

void TfrBarcode::SetRatio(double value)
{
    ChangeSetting(ratio_, value);
}

void TfrBarcode::SetTyp(TfrBarcodeType value)
{
    ChangeSetting(input_.type, value);
}

void TfrBarcode::SetChecksum(bool value)
{
    ChangeSetting(input_.checksum, value);
}

void TfrBarcode::SetAngle(double value)
{
    ChangeSetting(angle_, value);
}

void TfrBarcode::ComputeModuleWidths()
{
    if (const std::optional<RatioRange> range = RatioRangeOf(input_.type)) {
        // Written as a negation so that a NaN ratio also ends up at the lowest value. SetRatio
        // stores the limit for good and fires OnChange; a handler that encodes again finds the
        // ratio in range, so this does not recurse further. For Matrix 2 of 5 with modul 2, a
        // ratio of 2.0 becomes 2.25, and 4.5 rounds to a wide element of 4 pixels.
        if (!(ratio_ >= range->lowest))
            SetRatio(range->lowest);
        else if (ratio_ > range->highest)
            SetRatio(range->highest);
    }
    widths_ = ::ComputeModuleWidths(modul_, ratio_);
}

std::string TfrBarcode::EncodeText()
{
    ComputeModuleWidths();
    // Must come before the type is used for the info lookup and as an index into kEncoders.
    CheckOrRaise(input_.type < kBarcodeTypeCount, std::string(kBarcodeClassName) + ": wrong BarcodeType");
    if (BarcodeTypeInfoOf(input_.type).digitsOnly) {
        TrimBlanks(input_.text);
        CheckOrRaise(AllDigits(input_.text), "Barcode must be numeric");
    }
    return kEncoders[input_.type](input_);
}

int TfrBarcode::Width()
{
    // widths_ is passed by reference, so the measuring sees the widths EncodeText has just
    // refreshed, whichever argument is evaluated first.
    return ModuleStringWidth(EncodeText(), widths_);
}

void TfrBarcode::SetWidth(int value)
{
    const int current = Width();
    if (current > 0) {
        // Multiplying before dividing keeps the fraction until the end, and 64 bits hold the
        // product. With modul 2, a current width of 190 and a wanted 300, 600 / 190 gives modul 3.
        // A result outside 1 to 49 leaves modul as it was.
        const std::int64_t modul = static_cast<std::int64_t>(modul_) * value / current;
        if (modul >= 1 && modul < 50)
            SetModul(static_cast<int>(modul));
    }
}

void TfrBarcode::Render(BarcodePainter& painter)
{
    struct StateGuard {
        BarcodePainter& painter;
        explicit StateGuard(BarcodePainter& p) : painter(p) { painter.SaveState(); }
        ~StateGuard() { painter.RestoreState(); }
    } guard(painter);
    // One encoding serves measuring and painting.
    const std::string modules = EncodeText();
    PaintModules(painter, modules, widths_, ModulePainting{{left_, top_}, height_, angle_, color_, colorBar_});
}

ModuleProps TfrBarcode::GetModuleProps(char module) const
{
    return ModulePropsOf(module, widths_);
}

std::string TfrBarcode::PadText(std::size_t n) const
{
    return ::PadText(input_.text, n);
}

std::string TfrBarcode::AppendCheckDigit(std::string_view text) const
{
    return ::AppendCheckDigit(text, input_.checkSumMethod);
}
