#include "platform/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>

namespace {

QByteArray CodecName(int codePage)
{
    return QByteArray("windows-") + QByteArray::number(codePage);
}

// Case tables and the collation weight of each byte, derived once from the code page through ICU.
struct CaseTables {
    std::array<char, 256> upper{};
    std::array<char, 256> lower{};
    std::array<char32_t, 256> weight{};
};

const CaseTables& Tables1251()
{
    static const CaseTables tables = [] {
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
    }();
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
    QStringDecoder decoder(CodecName(codePage).constData());
    if (!decoder.isValid())
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString DecodeCharset(std::string_view bytes, int charset)
{
    return DecodeCodePage(bytes, CodePageForCharset(charset));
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
    QStringEncoder encoder(CodecName(codePage).constData(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) {
        const QByteArray latin = text.toLatin1();
        return std::string(latin.constData(), static_cast<size_t>(latin.size()));
    }
    // Encode character by character so that one the code page cannot hold becomes a single '?'.
    std::string result;
    result.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype length = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            length = 2;
        QStringEncoder single(CodecName(codePage).constData(), QStringConverter::Flag::Stateless);
        const QByteArray bytes = single.encode(QStringView(text).mid(i, length));
        if (single.hasError() || bytes.isEmpty())
            result += '?';
        else
            result.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        i += length - 1;
    }
    return result;
}

std::string EncodeCharset(const QString& text, int charset)
{
    return EncodeCodePage(text, CodePageForCharset(charset));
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
    std::string result(text);
    for (char& c : result)
        c = UpperCase1251(c);
    return result;
}

std::string LowerCase1251(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = LowerCase1251(c);
    return result;
}

int CompareText1251(std::string_view a, std::string_view b)
{
    const CaseTables& tables = Tables1251();
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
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
    return CompareText1251(a, b) == 0;
}
