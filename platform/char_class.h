#pragma once
// Character classes on single bytes of program text (code page 1251), the same wherever text is read:
// number and date texts, expressions, scripts, format words and barcode data. None of them looks at
// the process locale, and bytes above 127 are never digits or Latin letters.

// '0' to '9'.
constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// 'A' to 'Z' and 'a' to 'z'.
constexpr bool IsLatinLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Letters of code page 1251 outside A-Z: the Cyrillic block (0xC0-0xFF) and Ё, ё (0xA8, 0xB8).
constexpr bool IsCyrillicLetter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0xC0 || byte == 0xA8 || byte == 0xB8;
}

// The blank and every control byte below it.
constexpr bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

// 'a' to 'z' made upper case; every other byte, Cyrillic letters included, as it is.
constexpr char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
