#include "platform/symbol_fonts.h"

#include "platform/codepage.h"
#include "platform/symbol_fonts_tables.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_map>

namespace {

const symbol_tables::Table* TableOf(SymbolFont font)
{
    switch (font) {
    case SymbolFont::Symbol: return &symbol_tables::kSymbol;
    case SymbolFont::Wingdings: return &symbol_tables::kWingdings;
    case SymbolFont::Wingdings2: return &symbol_tables::kWingdings2;
    case SymbolFont::Wingdings3: return &symbol_tables::kWingdings3;
    case SymbolFont::Webdings: return &symbol_tables::kWebdings;
    case SymbolFont::None: break;
    }
    return nullptr;
}

bool SameName(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Each table's characters back to their bytes; the first byte wins where a character repeats.
const std::unordered_map<char32_t, char>& BytesOf(SymbolFont font)
{
    static const auto reverse = [] {
        std::array<std::unordered_map<char32_t, char>, 6> maps;
        for (int index = 1; index < 6; ++index) {
            const auto* table = TableOf(static_cast<SymbolFont>(index));
            for (std::size_t i = table->size(); i-- > 0;)
                if ((*table)[i] != 0)
                    maps[static_cast<std::size_t>(index)][(*table)[i]] = static_cast<char>(i + 0x20);
        }
        return maps;
    }();
    return reverse[static_cast<std::size_t>(font)];
}

} // namespace

SymbolFont SymbolFontOf(std::string_view faceName, int charset)
{
    static constexpr std::pair<std::string_view, SymbolFont> kNamed[] = {
        {"Symbol", SymbolFont::Symbol},          {"Wingdings", SymbolFont::Wingdings},
        {"Wingdings 2", SymbolFont::Wingdings2}, {"Wingdings 3", SymbolFont::Wingdings3},
        {"Webdings", SymbolFont::Webdings},
    };
    for (const auto& [name, font] : kNamed)
        if (SameName(faceName, name))
            return font;
    return charset == kSymbolCharset ? SymbolFont::Symbol : SymbolFont::None;
}

char32_t SymbolFontCharacter(SymbolFont font, unsigned char byte)
{
    const auto* table = TableOf(font);
    if (byte < 0x20 || !table)
        return byte;
    return (*table)[byte - 0x20u];
}

QString DecodeSymbolFont(std::string_view bytes, SymbolFont font)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char byte : bytes) {
        const char32_t character = SymbolFontCharacter(font, static_cast<unsigned char>(byte));
        if (character == 0) {
            text += QChar(QChar::ReplacementCharacter);
        } else if (QChar::requiresSurrogates(character)) {
            text += QChar(QChar::highSurrogate(character));
            text += QChar(QChar::lowSurrogate(character));
        } else {
            text += QChar(static_cast<char16_t>(character));
        }
    }
    return text;
}

std::string EncodeSymbolFont(const QString& text, SymbolFont font)
{
    const auto& bytes = BytesOf(font);
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t character = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (const auto found = bytes.find(character); found != bytes.end())
            result += found->second;
        else if (character < 0x100)
            result += static_cast<char>(character);
        else if (character >= 0xF020 && character <= 0xF0FF)
            result += static_cast<char>(character - 0xF000);
        else
            result += '?';
    }
    return result;
}

QString SymbolFontFamily()
{
    return QStringLiteral("Symbola");
}
