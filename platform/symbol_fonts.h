#pragma once
// Symbol fonts: faces whose bytes stand for pictures and signs rather than a code page's letters.
// Text in them is read through the face's own table into the Unicode characters of those signs, and
// drawn and measured with an installed font that has them.
#include <QString>
#include <string>
#include <string_view>

enum class SymbolFont { None, Symbol, Wingdings, Wingdings2, Wingdings3, Webdings };

// The table that text in a face reads by: the named symbol faces (any letter case) whatever their
// character set; any other face in the symbol character set reads as Symbol; None for the rest.
SymbolFont SymbolFontOf(std::string_view faceName, int charset);

// The Unicode character of a byte, or 0 where the face has none. Bytes below 0x20 are themselves.
char32_t SymbolFontCharacter(SymbolFont font, unsigned char byte);

// Each byte becomes its character (a pair of UTF-16 units outside the basic plane); a byte without
// one becomes U+FFFD.
QString DecodeSymbolFont(std::string_view bytes, SymbolFont font);
// The bytes of text in the face: its table's characters, and the forms programs write symbol text in
// as Unicode (U+F020..U+F0FF, and U+0020..U+00FF as the bytes themselves). Others become '?'.
std::string EncodeSymbolFont(const QString& text, SymbolFont font);

// The installed family that draws and measures text in symbol fonts.
QString SymbolFontFamily();
