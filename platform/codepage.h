#pragma once
// Text in the model is single-byte code-page text, exactly as streams hold it. It becomes Unicode only
// where it meets Qt, decoded by the character set of the font that draws it.
#include <QString>
#include <string>
#include <string_view>

// Windows font character sets that text can be written in.
enum : int {
    kAnsiCharset = 0,
    kDefaultCharset = 1,
    kSymbolCharset = 2,
    kRussianCharset = 204,
    kEastEuropeCharset = 238,
};

// The program's own code page: the one its string table and its users' files are written in.
constexpr int kProgramCodePage = 1251;

// Code page of a font character set (0 -> 1252, 204 -> 1251, 238 -> 1250, ...); charsets that have no
// single-byte code page here map to the program's own.
int CodePageForCharset(int charset);

// Decodes code-page bytes. Bytes the code page leaves undefined become U+FFFD. The symbol character set
// reads by the Symbol face's table.
QString DecodeCodePage(std::string_view bytes, int codePage);
QString DecodeCharset(std::string_view bytes, int charset);
// Text as a font reads it: a symbol face (symbol_fonts.h) by its own table whatever the character
// set, any other face by its character set.
QString DecodeFontText(std::string_view bytes, int charset, std::string_view faceName);
// Program text (code page 1251) to Unicode and back.
QString FromProgramText(std::string_view bytes);
std::string ToProgramText(const QString& text);
// Encodes to code-page bytes; characters the code page cannot hold become '?'.
std::string EncodeCodePage(const QString& text, int codePage);
std::string EncodeCharset(const QString& text, int charset);
std::string EncodeFontText(const QString& text, int charset, std::string_view faceName);
// How many converters have been opened in this run: a decoder and an encoder for each code page, the
// first time it is used.
int CodePageConvertersMade();

// Case mapping and case-insensitive comparison in code page 1251, byte for byte.
char UpperCase1251(char c);
char LowerCase1251(char c);
std::string UpperCase1251(std::string_view text);
std::string LowerCase1251(std::string_view text);
// Negative, zero or positive like strcmp, ignoring case; letters order as their Unicode code points.
int CompareText1251(std::string_view a, std::string_view b);
bool SameText1251(std::string_view a, std::string_view b);
