/*
 * Pairs constant names with typed values in one table, built once and handed out by reference.
 * Plain colours go in first, then system colours numbered by their place in a list, then the
 * remaining constants. The order matters, because the colour names are expected to lead the table.
 */
#include "report/builtin_constants.h"

namespace {

// Text stays null for an integer, so a reader has to check ValueKind before using it.
BuiltInConstant Number(const char* name, std::int64_t value)
{
    return {name, BuiltInConstant::Kind::Integer, value, nullptr};
}

std::vector<BuiltInConstant> MakeTable()
{
    // Blue sits in the high byte and red in the low one: clRed is 0x0000FF and clBlue is 0xFF0000.
    std::vector<BuiltInConstant> table = {
        Number("clWhite", 0xFFFFFF), Number("clBlack", 0x000000), Number("clMaroon", 0x000080),
        Number("clGreen", 0x008000), Number("clOlive", 0x008080), Number("clNavy", 0x800000),
        Number("clPurple", 0x800080), Number("clTeal", 0x808000), Number("clGray", 0x808080),
        Number("clSilver", 0xC0C0C0), Number("clRed", 0x0000FF), Number("clLime", 0x00FF00),
        Number("clYellow", 0x00FFFF), Number("clBlue", 0xFF0000), Number("clFuchsia", 0xFF00FF),
        Number("clAqua", 0xFFFF00), Number("clTransparent", 0x1FFFFFFF),
    };
    // System colours 0 to 24.
    static const char* const systemColours[] = {
        "clScrollBar", "clBackground", "clActiveCaption", "clInactiveCaption", "clMenu", "clWindow",
        "clWindowFrame", "clMenuText", "clWindowText", "clCaptionText", "clActiveBorder", "clInactiveBorder",
        "clAppWorkSpace", "clHighlight", "clHighlightText", "clBtnFace", "clBtnShadow", "clGrayText",
        "clBtnText", "clInactiveCaptionText", "clBtnHighlight", "cl3DDkShadow", "cl3DLight", "clInfoText",
        "clInfoBk"};
    // Each value is 0x80000000 plus the name's position, so clBtnFace at position 15 gets
    // 0x8000000F. Inserting or moving a name renumbers those after it. The 64-bit counter keeps
    // the values positive.
    std::int64_t systemColour = 0x80000000;
    for (const char* name : systemColours)
        table.push_back(Number(name, systemColour++));

    // The fs and frft values are single bits that can be added, such as frftLeft + frftTop = 12;
    // the ba and ps values are plain choices.
    const std::vector<BuiltInConstant> rest = {
        Number("mrNone", 0), Number("mrOk", 1), Number("mrCancel", 2), Number("mrYes", 6), Number("mrNo", 7),
        {"CRLF", BuiltInConstant::Kind::Text, 0, "\r\n"},
        {"Null", BuiltInConstant::Kind::Null, 0, nullptr},
        Number("fsBold", 2), Number("fsItalic", 1), Number("fsUnderline", 4), Number("fsStrikeOut", 8),
        Number("frftNone", 0), Number("frftRight", 1), Number("frftBottom", 2), Number("frftLeft", 4),
        Number("frftTop", 8),
        Number("frtaLeft", 0), Number("frtaRight", 1), Number("frtaCenter", 2), Number("frtaVertical", 4),
        Number("frtaMiddle", 8), Number("frtaDown", 16),
        Number("baNone", 0), Number("baLeft", 1), Number("baRight", 2), Number("baCenter", 3),
        Number("baWidth", 4), Number("baBottom", 5), Number("baTop", 6), Number("baRest", 7),
        Number("psSolid", 0), Number("psDash", 1), Number("psDot", 2), Number("psDashDot", 3),
        Number("psDashDotDot", 4), Number("psDouble", 5),
        Number("mb_Ok", 0), Number("mb_OkCancel", 1), Number("mb_YesNo", 4), Number("mb_YesNoCancel", 3),
        Number("mb_IconError", 16), Number("mb_IconQuestion", 32), Number("mb_IconInformation", 64),
        Number("mb_IconWarning", 48),
    };
    table.insert(table.end(), rest.begin(), rest.end());
    return table;
}

} // namespace

const std::vector<BuiltInConstant>& BuiltInConstantTable()
{
    // Built on the first call, even with several threads calling; the reference then stays valid
    // until the program exits.
    static const std::vector<BuiltInConstant> table = MakeTable();
    return table;
}
