#pragma once
// The barcode encoder: turns a text into the module string of one of 23 symbologies and paints it
// through a BarcodePainter at any angle. The barcode object keeps one and configures it for each
// drawing; afterwards it takes the width and the text, since encoding may change the text (an added
// check digit, say).
// Errors are BarcodeError with the encoder's own messages, and ConvertError where a check digit meets
// a character that is not a digit.
#include "barcode/barcode_helpers.h"
#include "barcode/barcode_painter.h"
#include "barcode/barcode_types.h"

#include <functional>
#include <string>
#include <string_view>

class TfrBarcode {
public:
    TfrBarcode();
    virtual ~TfrBarcode() = default;

    // Copies every setting and OnChange, field by field: no setter runs and OnChange is not fired.
    virtual void Assign(const TfrBarcode& source);
    // Fires OnChange. Setters call it when their value changes (SetModul whenever it accepts one).
    virtual void DoChange();

    // Bar height in pixels; negative turns the bars upwards from Top.
    int Height() const { return height_; }
    void SetHeight(int value);
    // The data to encode.
    const std::string& Text() const { return input_.text; }
    void SetText(const std::string& value);
    int Top() const { return top_; }
    void SetTop(int value);
    int Left() const { return left_; }
    void SetLeft(int value);
    // Width of the narrowest element in pixels; only 1 to 49 are taken, other values are ignored.
    int Modul() const { return modul_; }
    void SetModul(int value);
    // Wide-to-narrow ratio; encoding holds it to 2 to 3 (2.25 to 3 for Matrix 2 of 5) for the
    // two-width symbologies.
    double Ratio() const { return ratio_; }
    void SetRatio(double value);
    TfrBarcodeType Typ() const { return input_.type; }
    void SetTyp(TfrBarcodeType value);
    // Add the symbology's optional check digit.
    bool Checksum() const { return input_.checksum; }
    void SetChecksum(bool value);
    TfrCheckSumMethod CheckSumMethod() const { return input_.checkSumMethod; }
    void SetCheckSumMethod(TfrCheckSumMethod value) { input_.checkSumMethod = value; }
    // Degrees, counter-clockwise on the screen.
    double Angle() const { return angle_; }
    void SetAngle(double value);
    BarcodeColor Color() const { return color_; }
    void SetColor(BarcodeColor value) { color_ = value; }
    BarcodeColor ColorBar() const { return colorBar_; }
    void SetColorBar(BarcodeColor value) { colorBar_ = value; }

    // The total width of the encoded modules in pixels; encodes the text (and raises as EncodeText).
    int Width();
    // Scales Modul so that the barcode comes as near to value pixels wide as whole moduls allow.
    void SetWidth(int value);

    std::function<void(TfrBarcode& sender)> OnChange;

    // The module string of Text; may rewrite Text (trimmed digits, padding, a check digit).
    std::string EncodeText();
    // Encodes and paints at (Left, Top); the painter's state is kept and brought back, also when
    // encoding fails.
    void Render(BarcodePainter& painter);

    // Width and kind of a module character at the element widths of the last encoding.
    ModuleProps GetModuleProps(char module) const;
    // The first n characters of Text, or Text with '0' in front up to n characters.
    std::string PadText(std::size_t n) const;
    // text followed by its check digit by CheckSumMethod (csmNone: text unchanged).
    std::string AppendCheckDigit(std::string_view text) const;

private:
    // Stores value and fires DoChange when it differs from setting.
    template <typename Value>
    void ChangeSetting(Value& setting, Value value);
    void ComputeModuleWidths();

    SymbologyInput input_;
    int height_ = 0;
    int top_ = 0;
    int left_ = 0;
    int modul_ = 1;
    double ratio_ = 2.0;
    double angle_ = 0;
    BarcodeColor color_ = 0xFFFFFF;
    BarcodeColor colorBar_ = 0x000000;
    ModuleWidths widths_;
};
