#include "barcode/symbology_code128.h"

#include "barcode/barcode_tables_code128.h"
#include "platform/char_class.h"

#include <cstdint>

namespace {

enum class CodeSet { A, B, C };

// Characters outside 32 to 95, lower-case letters among them, count as 0, the same value as a
// space.
int ValueInSetA(char c)
{
    const auto code = static_cast<unsigned char>(c);
    return code >= 32 && code <= 95 ? code - 32 : 0;
}

int ValueInSetB(char c)
{
    const auto code = static_cast<unsigned char>(c);
    return code >= 32 && code <= 126 ? code - 32 : 0;
}

// A pair that is not two digits counts as "00".
int ValueInSetC(char first, char second)
{
    return IsDigit(first) && IsDigit(second) ? (first - '0') * 10 + (second - '0') : 0;
}

} // namespace

std::string EncodeCode128(SymbologyInput& input)
{
    const bool ean = input.type >= bcCodeEAN128A && input.type <= bcCodeEAN128C;
    CheckOrRaise(ean || (input.type >= bcCode128A && input.type <= bcCode128C),
                 std::string(kBarcodeClassName) + ": wrong BarcodeType in Code_128");
    // A, B and C follow each other in both groups of types.
    const auto set = static_cast<CodeSet>(input.type - (ean ? bcCodeEAN128A : bcCode128A));

    const int start = set == CodeSet::A ? kCode128StartA : set == CodeSet::B ? kCode128StartB : kCode128StartC;
    std::string widths(kCode128Widths[start]);
    std::int64_t sum = start;
    std::int64_t weight = 1;
    const auto add = [&](int value) {
        widths += kCode128Widths[value];
        sum = (sum + value * weight) % 103;
        ++weight;
    };

    if (ean) {
        // FNC1 takes weight 1 in the checksum, so the first data symbol after it has weight 2.
        add(kCode128Fnc1);
        // The check digit joins the text once: measuring and painting encode the same text again.
        if (input.checksum && !input.checkDigitAppended) {
            input.text = AppendCheckDigit(input.text, input.checkSumMethod);
            input.checkDigitAppended = true;
        }
    }

    if (set == CodeSet::C) {
        // Evens the length only after a check digit has joined the text, since that digit changes
        // the count. "123" becomes "0123" and gives the values 1 and 23.
        if (input.text.size() % 2 != 0)
            input.text.insert(input.text.begin(), '0');
        for (std::size_t i = 0; i + 1 < input.text.size(); i += 2)
            add(ValueInSetC(input.text[i], input.text[i + 1]));
    } else {
        for (const char c : input.text)
            add(set == CodeSet::A ? ValueInSetA(c) : ValueInSetB(c));
    }

    widths += kCode128Widths[static_cast<std::size_t>(sum)];
    widths += kCode128Stop;
    return WidthsToModules(widths);
}
