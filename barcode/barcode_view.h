#pragma once
// TfrBarCodeView: a barcode on a report page. The first text line is the code (in a design page it
// may be a bracketed expression); a 24-byte parameter record after the common record chooses the
// symbology, the check digit, the caption and the rotation. The object owns an encoder, paints the
// barcode at its natural length and stretches that picture into its own rectangle.
#include "barcode/barcode_encoder.h"
#include "report/view.h"

#include <cstddef>

// The parameter record as stored (packed, little-endian): CalcCheckSum, ShowText, a reserved byte
// (0), BarType, a reserved int32 (1), Zoom and Rotation as IEEE doubles.
struct TfrBarcodeParams {
    bool CalcCheckSum = true;
    bool ShowText = true;
    TfrBarcodeType BarType = bcCode39;
    double Zoom = 1.0;     // kept and stored; drawing always fills the object
    double Rotation = 0;   // degrees: 0, 90, 180 or 270

    bool operator==(const TfrBarcodeParams&) const = default;
};

constexpr std::size_t kBarcodeParamsSize = 24;

// The code a new object shows, and the one a design page shows for a bracketed expression.
inline constexpr const char* kSampleBarcode = "12345678";

class TfrBarCodeView : public TfrView {
public:
    explicit TfrBarCodeView(TfrGlobals* engine = RunningEngine());
    ~TfrBarCodeView() override;

    std::string ClassName() const override { return "TfrBarCodeView"; }

    // The common record, then the parameter record, in design and prepared form alike. A symbology
    // number outside 0 to 22 raises StreamError.
    void LoadFromStream(Stream& stream) override;
    void SaveToStream(Stream& stream) override;
    void WriteXml(TfrXmlElement& element) override;

    void BuildPropertyList() override;

    // The barcode stretched into the object's rectangle over the fill, then the frame. A code that a
    // digits-only symbology cannot encode leaves the fill and the frame alone; a code "0" (what a
    // failed evaluation gives) draws nothing. Other encoder errors propagate, the geometry restored.
    void Draw(Canvas& canvas) override;
    // While a report is built (barcode_view_print.cpp): the code line evaluated when it is an
    // expression ("0" when that fails), then the record; no band alignment.
    void PrintToPage(Stream& stream) override;

    TfrBarcode Barcode;
    TfrBarcodeParams Params;

private:
    // The code as drawing uses it: the first line, or the sample for an expression or no line.
    std::string CodeToDraw() const;
};
