#include "platform/codepage.h"

#include "platform/symbol_fonts.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

std::atomic<int> g_convertersMade{0};

QByteArray CodecName(int codePage)
{
    return QByteArray("windows-") + QByteArray::number(codePage);
}

// The converters of one code page, made the first time it is used and kept for the run: opening an ICU
// converter costs far more than converting a line of text. The single-byte code pages decode through a
// table of their 256 characters, and encode through its reverse; both come from ICU, which still encodes
// the characters outside the table (its best-fit mappings among them).
class CodePageConverter {
public:
    explicit CodePageConverter(int codePage)
        : decoder_(CodecName(codePage).constData(), QStringConverter::Flag::Stateless),
          encoder_(CodecName(codePage).constData(), QStringConverter::Flag::Stateless)
    {
        g_convertersMade += 2;
        valid_ = decoder_.isValid() && encoder_.isValid();
        if (valid_)
            BuildTables();
    }

    // Called with the converters' lock held unless the code page is single-byte.
    QString Decode(std::string_view bytes)
    {
        if (!valid_)
            return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
        if (!singleByte_)
            return DecodeWithIcu(bytes);
        QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
        QChar* out = text.data();
        for (const char byte : bytes)
            *out++ = QChar(characters_[static_cast<unsigned char>(byte)]);
        return text;
    }

    // Called with the converters' lock held.
    std::string Encode(const QString& text)
    {
        if (!valid_) {
            const QByteArray latin = text.toLatin1();
            return std::string(latin.constData(), static_cast<size_t>(latin.size()));
        }
        // Character by character, so that one the code page cannot hold becomes a single '?'.
        std::string result;
        result.reserve(static_cast<size_t>(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (const auto found = bytes_.find(text.at(i).unicode()); found != bytes_.end()) {
                result += found->second;
                continue;
            }
            const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            encoder_.resetState();
            const QByteArray bytes = encoder_.encode(QStringView(text).mid(i, length));
            if (encoder_.hasError() || bytes.isEmpty())
                result += '?';
            else
                result.append(bytes.constData(), static_cast<size_t>(bytes.size()));
            i += length - 1;
        }
        return result;
    }

    bool SingleByte() const { return singleByte_; }

private:
    QString DecodeWithIcu(std::string_view bytes)
    {
        decoder_.resetState();
        return decoder_.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }

    // The tables hold only when every byte is one character on its own and in a run of all of them.
    void BuildTables()
    {
        std::string all(256, '\0');
        QString joined;
        for (int byte = 0; byte < 256; ++byte) {
            all[static_cast<size_t>(byte)] = static_cast<char>(byte);
            const QString character = DecodeWithIcu(std::string_view(&all[static_cast<size_t>(byte)], 1));
            if (character.size() != 1)
                return;
            characters_[static_cast<size_t>(byte)] = character.at(0).unicode();
            joined += character;
        }
        if (DecodeWithIcu(all) != joined)
            return;
        singleByte_ = true;
        for (const char16_t character : characters_) {
            if (character == QChar::ReplacementCharacter || bytes_.count(character) != 0)
                continue;
            encoder_.resetState();
            const QByteArray encoded = encoder_.encode(QStringView(&character, 1));
            if (!encoder_.hasError() && encoded.size() == 1)
                bytes_.emplace(character, encoded.at(0));
        }
    }

    QStringDecoder decoder_;
    QStringEncoder encoder_;
    bool valid_ = false;
    bool singleByte_ = false;
    std::array<char16_t, 256> characters_{};
    std::unordered_map<char16_t, char> bytes_;
};

std::mutex g_convertersLock;

// Never destroyed, so that text can still be converted while other statics go at exit.
CodePageConverter& ConverterLocked(int codePage)
{
    static auto* const converters = new std::unordered_map<int, std::unique_ptr<CodePageConverter>>;
    auto& converter = (*converters)[codePage];
    if (!converter)
        converter = std::make_unique<CodePageConverter>(codePage);
    return *converter;
}

// Case tables and the collation weight of each byte, derived once from the code page through ICU.
struct CaseTables {
    std::array<char, 256> upper{};
    std::array<char, 256> lower{};
    std::array<char32_t, 256> weight{};
};

// Kept out of line so that the tables' accessor, called for every comparison, stays a test and a return.
[[gnu::noinline]] CaseTables MakeTables1251()
{
    CaseTables result;
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        result.upper[byte] = c;
        result.lower[byte] = c;
        const QString decoded = DecodeCodePage(std::string_view(&c, 1), kProgramCodePage);
        result.weight[byte] = decoded.isEmpty() ? byte : decoded.at(0).unicode();
        if (decoded.size() != 1 || decoded.at(0) == QChar::ReplacementCharacter)
            continue;
        auto mapped = [&](const QString& converted) {
            if (converted.size() != 1)
                return c;
            const std::string bytes = EncodeCodePage(converted, kProgramCodePage);
            return bytes.size() == 1 && (bytes[0] != '?' || converted == QStringLiteral("?")) ? bytes[0] : c;
        };
        result.upper[byte] = mapped(decoded.toUpper());
        result.lower[byte] = mapped(decoded.toLower());
    }
    for (int byte = 0; byte < 256; ++byte)
        result.weight[byte] = result.weight[static_cast<unsigned char>(result.upper[byte])];
    return result;
}

const CaseTables& Tables1251()
{
    static const CaseTables tables = MakeTables1251();
    return tables;
}

} // namespace

int CodePageForCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;   // ANSI
    case 161: return 1253; // Greek
    case 162: return 1254; // Turkish
    case 177: return 1255; // Hebrew
    case 178: return 1256; // Arabic
    case 186: return 1257; // Baltic
    case 163: return 1258; // Vietnamese
    case 204: return 1251; // Russian
    case 238: return 1250; // East European
    case 222: return 874;  // Thai
    default: return kProgramCodePage;
    }
}

QString DecodeCodePage(std::string_view bytes, int codePage)
{
    std::unique_lock lock(g_convertersLock);
    CodePageConverter& converter = ConverterLocked(codePage);
    // A single-byte table never changes once made, so it is read without the lock.
    if (converter.SingleByte())
        lock.unlock();
    return converter.Decode(bytes);
}

QString DecodeCharset(std::string_view bytes, int charset)
{
    if (charset == kSymbolCharset)
        return DecodeSymbolFont(bytes, SymbolFont::Symbol);
    return DecodeCodePage(bytes, CodePageForCharset(charset));
}

QString DecodeFontText(std::string_view bytes, int charset, std::string_view faceName)
{
    if (const SymbolFont symbol = SymbolFontOf(faceName, charset); symbol != SymbolFont::None)
        return DecodeSymbolFont(bytes, symbol);
    return DecodeCharset(bytes, charset);
}

QString FromProgramText(std::string_view bytes)
{
    return DecodeCodePage(bytes, kProgramCodePage);
}

std::string ToProgramText(const QString& text)
{
    return EncodeCodePage(text, kProgramCodePage);
}

std::string EncodeCodePage(const QString& text, int codePage)
{
    const std::lock_guard lock(g_convertersLock);
    return ConverterLocked(codePage).Encode(text);
}

int CodePageConvertersMade()
{
    return g_convertersMade;
}

std::string EncodeCharset(const QString& text, int charset)
{
    if (charset == kSymbolCharset)
        return EncodeSymbolFont(text, SymbolFont::Symbol);
    return EncodeCodePage(text, CodePageForCharset(charset));
}

std::string EncodeFontText(const QString& text, int charset, std::string_view faceName)
{
    if (const SymbolFont symbol = SymbolFontOf(faceName, charset); symbol != SymbolFont::None)
        return EncodeSymbolFont(text, symbol);
    return EncodeCharset(text, charset);
}

char UpperCase1251(char c)
{
    return Tables1251().upper[static_cast<unsigned char>(c)];
}

char LowerCase1251(char c)
{
    return Tables1251().lower[static_cast<unsigned char>(c)];
}

std::string UpperCase1251(std::string_view text)
{
    const CaseTables& tables = Tables1251();
    std::string result(text);
    for (char& c : result)
        c = tables.upper[static_cast<unsigned char>(c)];
    return result;
}

std::string LowerCase1251(std::string_view text)
{
    const CaseTables& tables = Tables1251();
    std::string result(text);
    for (char& c : result)
        c = tables.lower[static_cast<unsigned char>(c)];
    return result;
}

int CompareText1251(std::string_view a, std::string_view b)
{
    const CaseTables& tables = Tables1251();
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (a[i] == b[i])
            continue;
        const char32_t wa = tables.weight[static_cast<unsigned char>(a[i])];
        const char32_t wb = tables.weight[static_cast<unsigned char>(b[i])];
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool SameText1251(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    const CaseTables& tables = Tables1251();
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && tables.weight[static_cast<unsigned char>(a[i])] != tables.weight[static_cast<unsigned char>(b[i])])
            return false;
    return true;
}
