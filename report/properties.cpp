#include "report/properties.h"

#include "building/script/parser.h"
#include "platform/codepage.h"
#include "report/design_page.h"
#include "report/engine.h"
#include "report/object.h"
#include "report/view.h"

#include <charconv>

namespace {

// Limits only the text after the dot; a name without a dot is passed on whole.
constexpr std::size_t kMaxPathPropertyLength = 255;

// "PAGE" followed by a digit addresses a design page by its 1-based number.
bool IsPagePrefix(const std::string& prefix)
{
    // The length test comes first so that prefix[4] exists. Only that one character is checked:
    // "PAGE2x" passes here and is rejected by DesignPageByNumber.
    return prefix.size() > 4 && UpperCase1251(prefix.substr(0, 4)) == "PAGE" &&
           prefix[4] >= '0' && prefix[4] <= '9';
}

TfrPage* DesignPageByNumber(TfrPages* pages, const std::string& digits)
{
    std::int64_t number = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, number);
    if (error != std::errc() || stop != end || number > INT32_MAX)
        throw std::invalid_argument("'" + digits + "' is not a valid integer value");
    const std::int64_t index = number - 1;
    if (!pages || index < 0 || static_cast<std::uint64_t>(index) >= pages->Count())
        throw ListIndexError(index);
    return &pages->Page(static_cast<std::size_t>(index));
}

} // namespace

ListIndexError::ListIndexError(std::int64_t index)
    : TalwickError("List index out of bounds (" + std::to_string(index) + ")")
{
}

void ResolvePropertyPath(const TfrGlobals& engine, const std::string& name, TfrObject*& target,
                         std::string& propName)
{
    TfrView* active = engine.ActiveObject;
    TfrPages* pages = DesignPagesOf(engine.ActiveReport);
    target = active;
    propName = name;
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) {
        const std::string prefix = name.substr(0, dot);
        propName = name.substr(dot + 1, kMaxPathPropertyLength);
        if (IsPagePrefix(prefix)) {
            target = DesignPageByNumber(pages, prefix.substr(4));
        } else {
            target = pages ? pages->FindObjectByName(prefix) : nullptr;
            if (!target) {
                EnsureProperties(active);
                if (active && active->FindProperty(prefix)) {
                    target = active;
                    propName = name;
                }
            }
        }
    }
    EnsureProperties(target);
}

// The comparison is exact, so the caller must pass the key in upper case; the first matching entry
// wins.
Variant QueryNamedInteger(std::initializer_list<NamedInteger> entries, const std::string& key)
{
    for (const NamedInteger& entry : entries) {
        if (key == entry.Key)
            return Variant(entry.Value);
    }
    return Variant::Null();
}

StringList SplitEnumNames(const std::string& text)
{
    StringList names;
    std::size_t start = 0;
    while (start < text.size()) {
        // Without another ";" find gives npos, which min turns into the text's end. "a;;b" gives
        // "a", "" and "b"; empty text gives no names.
        const std::size_t stop = std::min(text.find(';', start), text.size());
        names.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return names;
}

Variant EvaluateScriptArgument(const TfrGlobals& engine, const Variant& argument)
{
    return engine.SharedParser->Evaluate(argument.ToString());
}
