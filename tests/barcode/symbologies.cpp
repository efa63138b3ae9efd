// Every symbology against its exact modules, the text it leaves, or its error. EAN, UPC, Code 128
// and Code 93 rows give widths in modules from the first bar on, as those standards list them; the
// others give module characters.
#include "barcode/barcode_encoder.h"

#include <gtest/gtest.h>

namespace {

// The widths of a module string that starts with a bar and alternates; "" when it does not.
std::string ModulesToWidths(const std::string& modules)
{
    // Bars are '5' to '8' and spaces '0' to '3', each one to four modules wide. "6051" becomes
    // "2112": '6' - 4 = '2', '0' + 1 = '1', '5' - 4 = '1' and '1' + 1 = '2'.
    std::string widths;
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const char m = modules[i];
        // The 'A' that POSTNET uses for a half bar is in neither range, so a POSTNET row has to
        // list module characters; widths could not describe it.
        const bool bar = m >= '5' && m <= '8';
        const bool space = m >= '0' && m <= '3';
        // Widths do not say which elements are bars, so two bars in a row would look like a bar
        // and a space. Bars must stand at even positions and spaces at odd ones; the empty result
        // equals no row's widths, and the row fails.
        if (i % 2 == 0 ? !bar : !space)
            return "";
        widths += static_cast<char>(bar ? m - 4 : m + 1);
    }
    return widths;
}

// One row of the table. Expectations left null are not checked, except that a null error means
// that encoding must succeed and a null textAfter that the text must stay as it was. The rows use
// designated initializers, which C++ accepts only in the order of declaration, so a new field has
// to be placed where the rows can name it in order.
struct Case {
    const char* comment;
    TfrBarcodeType type;
    // Ends at the first zero byte, so a row cannot hold character 0. A hex escape followed by a
    // letter from A to F must be split into two literals, as in "\x80" "A\x01", or the letter
    // would be taken as part of the escape.
    const char* text;
    bool checksum = false;
    // Matters in the rows that ask for a checksum. With csmNone those rows get no check digit
    // appended, which is how they reach the length errors: seven digits for EAN-8, twelve for
    // EAN-13.
    TfrCheckSumMethod method = csmModulo10;
    const char* modules = nullptr;
    const char* widths = nullptr;
    // The modules must equal those of this type and text without the options of the row.
    TfrBarcodeType sameAsType = bcCodeEAN13;
    const char* sameAsText = nullptr;
    // The whole message is compared, so a change of wording in the encoder breaks the row.
    const char* error = nullptr;
    // The text after encoding; nullptr: unchanged.
    const char* textAfter = nullptr;
};

// Encodes one text with a fresh TfrBarcode, so that no setting or changed text carries over from
// one row to the next.
std::string Encode(TfrBarcodeType type, const std::string& text, bool checksum, TfrCheckSumMethod method,
                   std::string* textAfter = nullptr)
{
    TfrBarcode barcode;
    barcode.SetTyp(type);
    barcode.SetText(text);
    barcode.SetChecksum(checksum);
    barcode.SetCheckSumMethod(method);
    std::string modules = barcode.EncodeText();
    // Read only after EncodeText, because encoding may rewrite the text with padding or a check
    // digit. When encoding throws, this is not reached and the caller's string stays untouched.
    if (textAfter)
        *textAfter = barcode.Text();
    return modules;
}

// Adjacent literals are joined by the language; the rows split them at start, characters, check
// and stop only for reading. In the first row "6051505061" interleaves two digits: the bars 6 5 5
// 5 6 are wide, narrow, narrow, narrow, wide, which is 1, and the spaces 0 1 0 0 1 are narrow,
// wide, narrow, narrow, wide, which is 2.
const Case kCases[] = {
    {.comment = "pairs of digits: bars from the first, spaces from the second", .type = bcCode_2_5_interleaved,
     .text = "12", .modules = "5050" "6051505061" "605"},
    {.comment = "an odd count gets a leading zero instead of losing a digit", .type = bcCode_2_5_interleaved,
     .text = "123", .modules = "5050" "5150606051" "5161505060" "605", .textAfter = "0123"},
    {.comment = "digits-only text is trimmed", .type = bcCode_2_5_interleaved, .text = " 12\t",
     .modules = "5050" "6051505061" "605", .textAfter = "12"},
    {.comment = "digits only", .type = bcCode_2_5_interleaved, .text = "1a", .error = "Barcode must be numeric"},
    {.comment = "checksum has no effect", .type = bcCode_2_5_industrial, .text = "1", .checksum = true,
     .modules = "606050" "6050505060" "605060"},
    {.comment = "matrix: a narrow space after every digit", .type = bcCode_2_5_matrix, .text = "1",
     .modules = "705050" "60506" "0" "70505"},

    {.comment = "start, character, stop, each followed by a narrow space but the stop", .type = bcCode39, .text = "A",
     .modules = "5150606050" "6050515060" "515060605"},
    {.comment = "characters outside the table are skipped", .type = bcCode39, .text = "a-",
     .modules = "5150606050" "5150506060" "515060605"},
    {.comment = "modulo-43 check character (32, W)", .type = bcCode39, .text = "CODE39", .checksum = true,
     .sameAsType = bcCode39, .sameAsText = "CODE39W"},
    {.comment = "full ASCII spells lower case with +", .type = bcCode39Extended, .text = "a", .sameAsType = bcCode39,
     .sameAsText = "+A"},
    {.comment = "full ASCII drops characters above 127", .type = bcCode39Extended, .text = "\x80" "A\x01",
     .sameAsType = bcCode39, .sameAsText = "A$A"},

    {.comment = "set A: characters 32 to 95; the check is the value", .type = bcCode128A, .text = "A",
     .widths = "211412" "111323" "111323" "2331112"},
    {.comment = "set A: lower case counts as a blank", .type = bcCode128A, .text = "a",
     .widths = "211412" "212222" "212222" "2331112"},
    {.comment = "set B: the comma is value 12; check (104+65+24+198) mod 103 = 82", .type = bcCode128B, .text = "a,b",
     .widths = "211214" "121124" "112232" "121421" "121241" "2331112"},
    {.comment = "set C: an odd count gets a leading zero", .type = bcCode128C, .text = "123",
     .widths = "211232" "222122" "312131" "211331" "2331112", .textAfter = "0123"},
    {.comment = "EAN-128: FNC1 after the start takes weight 1", .type = bcCodeEAN128A, .text = "12",
     .widths = "211412" "411131" "123221" "223211" "421112" "2331112"},
    {.comment = "EAN-128 C: check digit 3 appended, then a leading zero", .type = bcCodeEAN128C, .text = "12",
     .checksum = true, .widths = "211232" "411131" "222122" "312131" "122411" "2331112", .textAfter = "0123"},
    {.comment = "EAN-128 check digit of a non-digit", .type = bcCodeEAN128B, .text = "A1", .checksum = true,
     .error = "'A' is not a valid integer value"},

    {.comment = "two check characters, C '+' and K '6'", .type = bcCode93, .text = "TEST93",
     .widths = "111141" "211221" "221211" "211122" "211221" "141111" "111411" "113121" "121311" "1111411"},
    {.comment = "characters outside the table fail", .type = bcCode93, .text = "ab",
     .error = "TfrBarcode:Code93 bad Data <ab>"},
    {.comment = "full ASCII spells lower case with the (+) shift", .type = bcCode93Extended, .text = "a",
     .sameAsType = bcCode93, .sameAsText = "}A"},

    {.comment = "four bits a digit and check digit 4, always", .type = bcCodeMSI, .text = "1234",
     .modules = "60" "51515160" "51516051" "51516060" "51605151" "51605151" "515"},
    {.comment = "half bars for the zeros of the digit pattern", .type = bcCodePostNet, .text = "1",
     .modules = "51" "A1A1A15151" "5"},

    {.comment = "always A to start and B to stop", .type = bcCodeCodabar, .text = "1",
     .modules = "50615150" "50506150" "5151506"},
    {.comment = "a character outside the table fails when encoding", .type = bcCodeCodabar, .text = "1a",
     .error = "TfrBarcode: internal Error"},

    {.comment = "EAN-8: check digit 0 drawn, the text stays", .type = bcCodeEAN8, .text = "1234567", .checksum = true,
     .widths = "111" "2221" "2122" "1411" "1132" "11111" "1231" "1114" "1312" "3211" "111"},
    {.comment = "EAN-8 without a check digit method is one digit short", .type = bcCodeEAN8, .text = "1234567",
     .checksum = true, .method = csmNone, .error = "Invalid Text len (EAN8)"},
    {.comment = "EAN-13: parity ABAABB of the first digit 4, check digit 1 stored", .type = bcCodeEAN13,
     .text = "400638133393", .checksum = true,
     .widths = "111" "3211" "1123" "1114" "1411" "3121" "1222" "11111" "1411" "1411" "1411" "3112" "1411" "2221" "111",
     .textAfter = "4006381333931"},
    {.comment = "EAN-13: 14 digits, the first 13 encoded and stored", .type = bcCodeEAN13, .text = "40063813339310",
     .sameAsType = bcCodeEAN13, .sameAsText = "4006381333931", .textAfter = "4006381333931"},
    {.comment = "EAN-13: short text padded with zeros in front", .type = bcCodeEAN13, .text = "123",
     .sameAsType = bcCodeEAN13, .sameAsText = "0000000000123", .textAfter = "0000000000123"},
    {.comment = "EAN-13 without a check digit method", .type = bcCodeEAN13, .text = "400638133393", .checksum = true,
     .method = csmNone, .error = "Invalid Text len (EAN13)"},
    {.comment = "UPC-A: all L codes on the left, the twelfth digit replaced by check digit 2", .type = bcCodeUPC_A,
     .text = "036000291450", .checksum = true,
     .widths = "111" "3211" "1411" "1114" "3211" "3211" "3211" "11111" "2122" "3112" "2221" "1132" "1231" "2122" "111",
     .textAfter = "036000291452"},
    {.comment = "UPC-A without a check digit method has 11 digits for 12 places", .type = bcCodeUPC_A,
     .text = "036000291452", .checksum = true, .method = csmNone, .error = "Invalid Text len (UPC_A)"},
    {.comment = "UPC-E: six digits are padded to seven first, so 012345 (check 7, parity EoEoEo) is drawn",
     .type = bcCodeUPC_E0, .text = "123456", .checksum = true,
     .widths = "111" "1123" "2221" "2212" "1411" "2311" "1231" "111111", .textAfter = "0123457"},
    {.comment = "UPC-E0: parity EooEEo of check digit 5, which is not drawn", .type = bcCodeUPC_E0, .text = "1234560",
     .checksum = true, .widths = "111" "1222" "2122" "1411" "2311" "1321" "1114" "111111", .textAfter = "1234565"},
    {.comment = "UPC-E0 with check digit 0: G G G L L L", .type = bcCodeUPC_E0, .text = "1000169", .checksum = true,
     .widths = "111" "1222" "1123" "1123" "3211" "2221" "1114" "111111", .textAfter = "1000160"},
    {.comment = "UPC-E1 with check digit 0: L L L G G G", .type = bcCodeUPC_E1, .text = "1000159", .checksum = true,
     .widths = "111" "2221" "3211" "3211" "1123" "1222" "1321" "111111", .textAfter = "1000150"},
    {.comment = "UPC-E without checksum keeps the seventh digit but draws the parity of the real one",
     .type = bcCodeUPC_E0, .text = "1234569", .sameAsType = bcCodeUPC_E0, .sameAsText = "1234565",
     .textAfter = "1234569"},
    {.comment = "2-digit add-on 34: 34 mod 4 = 2, G then L; check digit kept, not drawn", .type = bcCodeUPC_Supp2,
     .text = "34", .checksum = true, .modules = "506" "0535" "05" "0526", .textAfter = "349"},
    {.comment = "5-digit add-on 52495: check 1, parity EoEoo", .type = bcCodeUPC_Supp5, .text = "52495",
     .checksum = true, .modules = "506" "0715" "05" "1516" "05" "1705" "05" "2506" "05" "0625", .textAfter = "524951"},
    {.comment = "5-digit add-on without checksum", .type = bcCodeUPC_Supp5, .text = "52495",
     .modules = "506" "0715" "05" "1516" "05" "1705" "05" "2506" "05" "0625"},

    {.comment = "a type number past the table", .type = static_cast<TfrBarcodeType>(23), .text = "1",
     .error = "TfrBarcode: wrong BarcodeType"},
};

} // namespace

TEST(BarcodeSymbologies, EachCase)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.comment);
        // Both strings are declared outside the try block because the checks after it need them.
        std::string textAfter;
        std::string modules;
        try {
            modules = Encode(c.type, c.text, c.checksum, c.method, &textAfter);
        } catch (const std::runtime_error& error) {
            // A row that expects no error compares "" with the message, so an unexpected error
            // fails and its text appears in the output. An exception not derived from
            // std::runtime_error is not caught here and would end the test with the remaining rows
            // unchecked.
            EXPECT_EQ(c.error ? c.error : "", std::string(error.what()));
            // After an error there are no modules and no changed text to compare.
            continue;
        }
        // The counterpart of the catch block: a row that names an error must not get this far.
        EXPECT_EQ(c.error, nullptr) << "no error raised";
        if (c.modules) {
            EXPECT_EQ(modules, c.modules);
        }
        if (c.widths) {
            EXPECT_EQ(ModulesToWidths(modules), c.widths);
        }
        // Such a row is only as strong as its reference, since both sides come from the encoder.
        // CODE39 with a checksum must equal CODE39W without one: 12 + 24 + 13 + 14 + 3 + 9 = 75,
        // and 75 mod 43 = 32, which is W. The reference is encoded without a checksum, so it has
        // to spell out the check character itself.
        if (c.sameAsText) {
            EXPECT_EQ(modules, Encode(c.sameAsType, c.sameAsText, false, csmModulo10));
        }
        // Checked for each row that encodes, so a text changed without notice fails too. For
        // 400638133393 the digits at odd places add up to 20 and those at even places to 23; 20 +
        // 3 * 23 = 89 needs 1 to reach 90, and that digit is stored at the end.
        EXPECT_EQ(textAfter, c.textAfter ? c.textAfter : c.text);
    }
}

// Twenty-one characters is the shortest text whose C weights pass 20. If they ran on instead of
// starting again, C would be 1 + ... + 21 = 231, and 231 mod 47 = 43 instead of 23, so the check
// character would differ.
TEST(BarcodeSymbologies, Code93WeightsStartAgain)
{
    // C weights run 1 to 20 and K weights 1 to 15 from the right: a text of 21 '1's (value 1) has
    // C = (1+...+20) + 1 = 211 mod 47 = 23 ('N') and K = C + (2+...+15) + (1+...+7) = 23 + 119 + 28 = 170
    // mod 47 = 29 ('T').
    const std::string modules = Encode(bcCode93, std::string(21, '1'), false, csmModulo10);
    const std::string widths = ModulesToWidths(modules);
    // The last 19 widths are two check characters of six widths each and the stop with its closing
    // bar, seven. Looking only at the end leaves out the 21 equal characters, which say nothing
    // about the weights.
    EXPECT_EQ(widths.substr(widths.size() - 19), "111321" "211221" "1111411");
}
