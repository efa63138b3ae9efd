#include "barcode/barcode_view.h"

#include "report/object.h"

#include <string>

namespace {

// The reserved fields of the parameter record: written with these values, read by nothing.
constexpr std::uint8_t kReservedByte = 0;
constexpr std::int32_t kReservedInt = 1;

} // namespace

TfrBarCodeView::TfrBarCodeView(TfrGlobals* engine) : TfrView(engine)
{
    Memo.push_back(kSampleBarcode);
    NamePrefix = "Bar";
}

TfrBarCodeView::~TfrBarCodeView() = default;

void TfrBarCodeView::LoadFromStream(Stream& stream)
{
    TfrView::LoadFromStream(stream);
    TfrBarcodeParams params;
    params.CalcCheckSum = stream.ReadU8("the check-digit flag of a barcode") != 0;
    params.ShowText = stream.ReadU8("the caption flag of a barcode") != 0;
    stream.ReadU8("the parameters of a barcode");
    // Taken before the read, so that the error gives the offset of the symbology byte itself.
    const std::int64_t typeOffset = stream.Position();
    const std::uint8_t typeNumber = stream.ReadU8("the symbology of a barcode");
    const std::optional<TfrBarcodeType> type = BarcodeTypeFromNumber(typeNumber);
    if (!type)
        throw StreamError("Barcode symbology " + std::to_string(typeNumber) + " at offset " +
                          std::to_string(typeOffset) + " is not one of the 23 (0 to 22)");
    params.BarType = *type;
    stream.ReadI32("the parameters of a barcode");
    params.Zoom = stream.ReadDouble("the zoom of a barcode");
    params.Rotation = stream.ReadDouble("the rotation of a barcode");
    Params = params;
}

void TfrBarCodeView::SaveToStream(Stream& stream)
{
    TfrView::SaveToStream(stream);
    // Four single bytes, one int32 and two doubles: 4 + 4 + 16 makes the 24 bytes of
    // kBarcodeParamsSize.
    stream.WriteU8(Params.CalcCheckSum ? 1 : 0);
    stream.WriteU8(Params.ShowText ? 1 : 0);
    stream.WriteU8(kReservedByte);
    stream.WriteU8(Params.BarType);
    stream.WriteI32(kReservedInt);
    stream.WriteDouble(Params.Zoom);
    stream.WriteDouble(Params.Rotation);
}

void TfrBarCodeView::BuildPropertyList()
{
    using namespace property_kind;
    TfrView::BuildPropertyList();
    // Both editors belong to a report designer, which the program does not have.
    RegisterProperty("Barcode", kHasEditor | kSingleObject);
    RegisterProperty("DataField", kString | kHasEditor | kSingleObject);
}

std::string TfrBarCodeView::CodeToDraw() const
{
    // An empty first line is not replaced by the sample but returned as it is; testing for it
    // first also keeps Memo[0][0] from being read as a character of the code.
    if (Memo.empty() || (!Memo[0].empty() && Memo[0][0] == '['))
        return kSampleBarcode;
    return Memo[0];
}
