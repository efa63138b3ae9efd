// The barcode object's record, its properties and its registration with the object registry.
#include "barcode/barcode_registration.h"
#include "barcode/barcode_view.h"
#include "report/engine.h"
#include "report/object_stream.h"
#include "report/stream_primitives.h"
#include "tests/report/objects_bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks how a barcode object is written to and read from a record, which properties it adds and
// how its class is registered. Written turns a view into bytes and Read turns bytes back into a
// view, requiring the whole record to be consumed; the tests compare the bytes, damage them or cut
// them short. Design and prepared records differ in which text they carry, so both helpers must be
// given the same flag. A TfrGlobals has to be alive in each test, since Read sets the loaded
// format version on the shared engine, and reading by class name needs RegisterBarcodeObject
// first.
std::vector<std::uint8_t> Written(TfrView& view, bool prepared)
{
    MemoryStream stream;
    WriteObject(stream, view, prepared);
    return stream.Data();
}

std::unique_ptr<TfrView> Read(const std::vector<std::uint8_t>& bytes, bool prepared)
{
    Engine().LoadedFormatVersion = kCurrentStreamVersion;
    MemoryStream stream(bytes);
    std::unique_ptr<TfrView> view = ReadObject(stream, prepared);
    EXPECT_EQ(stream.Remaining(), 0) << "the record must end where its fields end";
    return view;
}

// Appends a double as two 32-bit halves, low half first, which is its little-endian layout. For
// 1.0 the bits are 0x3FF0000000000000, so the halves are 0 and 0x3FF00000.
RecordBytes& Double(RecordBytes& bytes, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bytes.I32(static_cast<std::int64_t>(bits & 0xFFFFFFFF)).I32(static_cast<std::int64_t>(bits >> 32));
}

} // namespace

TEST(BarcodeObjectRecord, NewObjectDefaultsAndItsParameterBytes)
{
    TfrGlobals engine;
    TfrBarCodeView view;
    EXPECT_EQ(view.Memo, StringList{"12345678"});
    EXPECT_EQ(view.NamePrefix, "Bar");
    EXPECT_EQ(view.ObjectType, tcNamedClass);
    EXPECT_EQ(view.Params, TfrBarcodeParams{});
    EXPECT_EQ(view.Params.BarType, bcCode39);

    const std::vector<std::uint8_t> bytes = Written(view, false);
    // The parameters are the last thing in the record, so they are found by counting back from its
    // end, whatever the length of the fields before them.
    const std::vector<std::uint8_t> tail(bytes.end() - kBarcodeParamsSize, bytes.end());
    // Twenty-four bytes: two flags, a reserved byte, the symbology number (3 is Code 39), four
    // reserved bytes and two little-endian doubles. 1.0 therefore ends in F0 3F.
    const std::vector<std::uint8_t> expected{0x01, 0x01, 0x00, 0x03, 0x01, 0x00, 0x00, 0x00, // flags, type, reserved
                                             0, 0, 0, 0, 0, 0, 0xF0, 0x3F,                   // Zoom 1.0
                                             0, 0, 0, 0, 0, 0, 0, 0};                        // Rotation 0
    EXPECT_EQ(tail, expected);
    // The stream names the class after type code 10.
    EXPECT_EQ(bytes[0], tcNamedClass);
    EXPECT_EQ(std::string(bytes.begin() + 3, bytes.begin() + 3 + 14), "TfrBarCodeView");
}

TEST(BarcodeObjectRecord, DesignAndPreparedRecordsRoundTripByteExact)
{
    TfrGlobals engine;
    RegisterBarcodeObject(engine);
    TfrBarCodeView view;
    view.Name = "Bar7";
    view.SetBounds(10, 20, 150, 60);
    view.Memo = {"[Code]", "second"};
    view.ExpandedMemo = {"4006381333931"};
    view.FillColor = 0x00FFEE;
    view.Params = {false, false, bcCodeEAN13, 2.5, 270};
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "design");
        const std::vector<std::uint8_t> bytes = Written(view, prepared);
        std::unique_ptr<TfrView> read = Read(bytes, prepared);
        auto* barcode = dynamic_cast<TfrBarCodeView*>(read.get());
        ASSERT_NE(barcode, nullptr);
        EXPECT_EQ(barcode->Params, view.Params);
        EXPECT_EQ(barcode->Memo, prepared ? view.ExpandedMemo : view.Memo);
        barcode->ExpandedMemo = barcode->Memo;
        EXPECT_EQ(Written(*barcode, prepared), bytes);
    }
}

TEST(BarcodeObjectRecord, ParametersFollowTheRecordOfAnOlderVersion)
{
    TfrGlobals engine;
    // A version-21 prepared record: no name and no record version, lines ended by a zero.
    RecordBytes bytes;
    bytes.I32(5).I32(6).I32(70).I32(80).U16(0).U16(15).I32(1).I32(0).U16(0).I32(0xFFFFFF).LinesZ({"0123"});
    // The reserved fields hold 7 and 99 here instead of zero; the expected parameters below show
    // that they have no influence on what is read.
    bytes.U8(0).U8(1).U8(7).U8(bcCode128C).I32(99);
    Double(Double(bytes, 3.0), 90.0);
    Engine().LoadedFormatVersion = 21;
    TfrBarCodeView view;
    // Set by hand because the record is loaded directly: it starts at the bounds, with no type
    // code or class name for ReadObject to use.
    view.PreparedMode = 1;
    MemoryStream stream(bytes.Bytes());
    view.LoadFromStream(stream);
    EXPECT_EQ(stream.Remaining(), 0);
    EXPECT_EQ(view.Memo, StringList{"0123"});
    EXPECT_EQ(view.Params, (TfrBarcodeParams{false, true, bcCode128C, 3.0, 90.0}));
}

TEST(BarcodeObjectRecord, SymbologyOutsideTheTableAndShortParametersAreRejected)
{
    TfrGlobals engine;
    RegisterBarcodeObject(engine);
    TfrBarCodeView view;
    const std::vector<std::uint8_t> good = Written(view, true);
    const std::size_t typeOffset = good.size() - kBarcodeParamsSize + 3;
    for (const int number : {23, 200, 255}) {
        std::vector<std::uint8_t> bad = good;
        bad[typeOffset] = static_cast<std::uint8_t>(number);
        try {
            Read(bad, true);
            ADD_FAILURE() << "symbology " << number << " was accepted";
        } catch (const StreamError& error) {
            EXPECT_EQ(std::string(error.what()), "Barcode symbology " + std::to_string(number) + " at offset " +
                                                     std::to_string(typeOffset) + " is not one of the 23 (0 to 22)");
        }
    }
    for (const std::size_t cut : {std::size_t{1}, std::size_t{9}, kBarcodeParamsSize}) {
        const std::vector<std::uint8_t> shortRecord(good.begin(), good.end() - static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(Read(shortRecord, true), StreamError) << cut << " bytes missing";
    }
}

TEST(BarcodeObjectRecord, PropertiesAddBarcodeAndDataField)
{
    TfrGlobals engine;
    TfrBarCodeView view;
    view.BuildPropertyList();
    const TfrPropertyInfo* barcode = view.FindProperty("Barcode");
    const TfrPropertyInfo* dataField = view.FindProperty("DataField");
    ASSERT_NE(barcode, nullptr);
    ASSERT_NE(dataField, nullptr);
    EXPECT_EQ(barcode->Kinds, 320);
    EXPECT_EQ(dataField->Kinds, 321);
    EXPECT_NE(view.FindProperty("Memo"), nullptr) << "the common properties come first";
}

TEST(BarcodeObjectRegistration, ClassFoundByNameOnceRegistered)
{
    TfrGlobals engine;
    RegisterBarcodeObject(engine);
    const std::size_t count = AddInRegistry().Count();
    RegisterBarcodeObject(engine);
    EXPECT_EQ(AddInRegistry().Count(), count) << "a second registration is ignored";

    const TfrAddInEntry* entry = AddInRegistry().Find("TfrBarCodeView");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ObjectClass, &BarCodeViewClass());
    EXPECT_EQ(entry->Hint, "55338");
    ASSERT_TRUE(entry->Bitmap.has_value());
    EXPECT_FALSE(entry->Bitmap->isNull());
    EXPECT_EQ(AddInRegistry().Find("TFRBARCODEVIEW"), nullptr) << "names match exactly";

    std::unique_ptr<TfrView> view = CreateObjectByType(tcNamedClass, "TfrBarCodeView");
    ASSERT_NE(dynamic_cast<TfrBarCodeView*>(view.get()), nullptr);
    EXPECT_EQ(view->ClassName(), "TfrBarCodeView");
}
