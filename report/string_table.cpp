/*
 * Turns the table's source text into a map from number to text and looks texts up in it. Parse
 * cuts the source into lines, splits each entry at its first tab, resolves the escapes and
 * converts the result from UTF-8 to the program's code page. Program does this once for the
 * built-in data and shares the result.
 */
#include "report/string_table.h"

#include "platform/codepage.h"

#include <QString>
#include <stdexcept>

extern const unsigned char kStringTableData[];
extern const std::size_t kStringTableSize;

namespace {

// Works byte by byte, which suits UTF-8: no byte of a multi-byte character can equal a backslash.
std::string Unescape(std::string_view text, int lineNumber)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            result += text[i];
            continue;
        }
        if (++i == text.size())
            throw std::runtime_error("String table line " + std::to_string(lineNumber) + ": dangling backslash");
        switch (text[i]) {
        case 'n': result += '\n'; break;
        case 'r': result += '\r'; break;
        case 't': result += '\t'; break;
        case '\\': result += '\\'; break;
        default:
            throw std::runtime_error("String table line " + std::to_string(lineNumber) + ": unknown escape \\" +
                                     text[i]);
        }
    }
    return result;
}

} // namespace

StringTable StringTable::Parse(std::string_view source)
{
    StringTable table;
    int lineNumber = 0;
    while (!source.empty()) {
        // Blank and comment lines count too, so the number in an error matches the line in the
        // source.
        ++lineNumber;
        const std::size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t tab = line.find('\t');
        const std::string_view idText = line.substr(0, tab);
        bool ok = false;
        const int id = QString::fromLatin1(idText.data(), static_cast<qsizetype>(idText.size())).toInt(&ok);
        // The missing tab must be caught here: tab + 1 would wrap to 0 below and take the whole
        // line as text.
        if (!ok || tab == std::string_view::npos)
            throw std::runtime_error("String table line " + std::to_string(lineNumber) + ": expected id<TAB>text");
        // Only the first tab separates, so further ones stay in the text. The entry 7<TAB>a\nb
        // stores three bytes under id 7, the middle one a line break.
        const std::string utf8 = Unescape(line.substr(tab + 1), lineNumber);
        const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        if (!table.texts_.emplace(id, ToProgramText(text)).second)
            throw std::runtime_error("String table line " + std::to_string(lineNumber) + ": id " +
                                     std::to_string(id) + " appears twice");
    }
    return table;
}

const StringTable& StringTable::Program()
{
    // Parsed on the first call; if that throws, the next call tries again.
    static const StringTable table =
        Parse(std::string_view(reinterpret_cast<const char*>(kStringTableData), kStringTableSize));
    return table;
}

const std::string* StringTable::Find(int id) const
{
    // The returned pointer refers into the table and is valid only as long as the table lives.
    const auto found = texts_.find(id);
    return found == texts_.end() ? nullptr : &found->second;
}
