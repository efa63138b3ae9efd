/*
 * Supplies the text steps and the geometry that the symbology encoders and TfrBarcode build on.
 * The text steps produce check digits, padding and module characters; the geometry gives each
 * module character a pixel width and kind. PaintModules joins the two: it measures the whole
 * string, finds the rotated origin, then walks the modules from left to right and paints each as a
 * polygon. The functions keep no state, so the widths used for measuring must also be the ones
 * passed for painting.
 */
#include "barcode/barcode_helpers.h"

#include "platform/format.h"
#include "platform/rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Elements are kept far below this; it keeps sums of widths within 64 bits and painted coordinates
// within 32 bits for any module string.
constexpr int kWidestElement = 1 << 16;

// Rejects a non-digit here, before its character code could enter a weighted sum.
int DigitValue(char c)
{
    if (c < '0' || c > '9')
        throw ConvertError("'" + std::string(1, c) + "' is not a valid integer value");
    return c - '0';
}

// The digits weighted from the rightmost: first, second, first, ... (kept mod 10, all that is used).
int WeightedDigitSum(std::string_view digits, int rightmostWeight, int nextWeight)
{
    int sum = 0;
    bool rightmost = true;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum = (sum + DigitValue(*it) * (rightmost ? rightmostWeight : nextWeight)) % 10;
        rightmost = !rightmost;
    }
    return sum;
}

} // namespace

void CheckOrRaise(bool condition, const std::string& message)
{
    if (!condition)
        throw BarcodeError(message);
}

std::string Modulo10CheckDigit(std::string_view text)
{
    const int sum = WeightedDigitSum(text, 3, 1);
    std::string result(text);
    // The outer % 10 turns a 10 into 0. For "1234567" the sum is 21 + 6 + 15 + 4 + 9 + 2 + 3 = 60,
    // so the digit is 0 and not the two-digit 10.
    result += static_cast<char>('0' + (10 - sum % 10) % 10);
    return result;
}

std::string AppendCheckDigit(std::string_view text, TfrCheckSumMethod method)
{
    if (method == csmModulo10)
        return Modulo10CheckDigit(text);
    return std::string(text);
}

// Unlike Modulo10CheckDigit, it appends the sum itself, not its complement to ten. "123450" loses
// its 0; 15 + 36 + 9 + 18 + 3 = 81 then gives "123451". An empty text gives "0".
std::string Supp5CheckDigit(std::string_view text)
{
    const std::string_view digits = text.empty() ? text : text.substr(0, text.size() - 1);
    std::string result(digits);
    result += static_cast<char>('0' + WeightedDigitSum(digits, 3, 9) % 10);
    return result;
}

std::string PadText(std::string_view text, std::size_t length)
{
    if (text.size() >= length)
        return std::string(text.substr(0, length));
    return std::string(length - text.size(), '0') + std::string(text);
}

std::string WidthsToModules(std::string_view widths)
{
    std::string modules(widths);
    // The index counts from 0, so even indexes are the bars: "1234" becomes "5173".
    for (std::size_t i = 0; i < modules.size(); ++i)
        modules[i] = static_cast<char>(i % 2 == 0 ? modules[i] + 4 : modules[i] - 1);
    return modules;
}

std::string SpellFullAscii(std::string_view text, const std::array<std::string_view, 128>& table)
{
    std::string spelled;
    for (const char c : text) {
        // Through unsigned char a byte above 127 becomes an index past the table and is skipped,
        // where a signed char would give a negative index.
        const auto code = static_cast<unsigned char>(c);
        if (code < table.size())
            spelled += table[code];
    }
    return spelled;
}

int DigitSum(std::int64_t n)
{
    int sum = 0;
    for (; n > 0; n /= 10)
        sum += static_cast<int>(n % 10);
    return sum;
}

ModuleWidths ComputeModuleWidths(int modul, double ratio)
{
    // The upper clamp leaves room for wide * 2 in an int. Modul 3 with ratio 2.5 gives 7.5, which
    // rounds to the even 8, so the widths are 3, 8, 12 and 16. An odd wide of 5 gives 7 for the
    // third width, as the division drops the half.
    const int wide = std::clamp(RoundHalfEven32(modul * ratio), 0, kWidestElement);
    return ModuleWidths{{modul, wide, wide * 3 / 2, wide * 2}};
}

// The digits '4' and '9' lie between and after the ranges, so they raise too.
ModuleProps ModulePropsOf(char module, const ModuleWidths& widths)
{
    if (module >= '0' && module <= '3')
        return {widths.w[module - '0'], ModuleKind::Space};
    if (module >= '5' && module <= '8')
        return {widths.w[module - '5'], ModuleKind::Bar};
    if (module >= 'A' && module <= 'D')
        return {widths.w[module - 'A'], ModuleKind::HalfBar};
    throw BarcodeError(std::string(kBarcodeClassName) + ": internal Error");
}

int ModuleStringWidth(std::string_view modules, const ModuleWidths& widths)
{
    std::int64_t total = 0;
    for (const char module : modules)
        total += ModulePropsOf(module, widths).width;
    return static_cast<int>(std::min<std::int64_t>(total, std::numeric_limits<int>::max()));
}

// y grows downwards, so at 90 degrees the point (10, 0) goes to (0, -10), straight up.
BarcodePoint RotatePoint(BarcodePoint point, double radians)
{
    const double s = std::sin(radians);
    const double c = std::cos(radians);
    return {RoundHalfEven32(point.x * c + point.y * s), RoundHalfEven32(-point.x * s + point.y * c)};
}

BarcodePoint RotatedOrigin(BarcodePoint origin, BarcodePoint size, double radians)
{
    const double s = std::sin(radians);
    const double c = std::cos(radians);
    const double w = size.x;
    const double h = size.y;
    BarcodePoint offset;
    // The signs of sine and cosine tell the quadrant, and with it how far the turned box reaches
    // left of or above its pivot; the offset moves it back by that much. A 200 x 50 box at 180
    // degrees reaches 200 to the left and 50 up, so the offset is (200, 50).
    if (s >= 0 && c >= 0)
        offset = {0, RoundHalfEven32(s * w)};
    else if (s >= 0)
        offset = {-RoundHalfEven32(c * w), RoundHalfEven32(s * w - c * h)};
    else if (c >= 0)
        offset = {-RoundHalfEven32(s * h), 0};
    else
        offset = {-RoundHalfEven32(c * w) - RoundHalfEven32(s * h), -RoundHalfEven32(c * h)};
    return AddPoints(origin, offset);
}

BarcodePoint AddPoints(BarcodePoint a, BarcodePoint b)
{
    return {a.x + b.x, a.y + b.y};
}

void PaintModules(BarcodePainter& painter, std::string_view modules, const ModuleWidths& widths,
                  const ModulePainting& painting)
{
    const double radians = painting.angle / 180.0 * std::numbers::pi;
    // Measuring visits every module, so an invalid character raises before anything is painted.
    const BarcodePoint origin =
        RotatedOrigin(painting.topLeft, {ModuleStringWidth(modules, widths), painting.height}, radians);
    int x = 0;
    for (const char module : modules) {
        const ModuleProps props = ModulePropsOf(module, widths);
        const int d = props.width;
        // A height of 50 gives these bars 20.
        const int h = props.kind == ModuleKind::HalfBar ? painting.height * 2 / 5 : painting.height;
        // A zero-wide element (a ratio rounding to nothing) paints nothing rather than a stray column.
        if (d > 0) {
            // The right corners lie on the element's own last column, x + d - 1, since the next
            // element starts at x + d. A one-pixel element has equal left and right corners.
            const std::array<BarcodePoint, 4> corners = {
                AddPoints(RotatePoint({x, 0}, radians), origin),
                AddPoints(RotatePoint({x, h}, radians), origin),
                AddPoints(RotatePoint({x + d - 1, h}, radians), origin),
                AddPoints(RotatePoint({x + d - 1, 0}, radians), origin),
            };
            painter.FillPolygon(corners, props.kind == ModuleKind::Space ? painting.spaceColor : painting.barColor);
        }
        x += d;
    }
}
