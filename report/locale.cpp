#include "report/locale.h"

#include "report/engine.h"
#include "report/string_table.h"

#include <memory>

namespace {

// Texts are fetched into a buffer of 1024 bytes, so at most 1023 characters come back.
constexpr std::size_t kMaxTextLength = 1023;

} // namespace

TfrLocale::TfrLocale()
{
    // There is no development environment hosting this runtime: texts always come from the program's table.
    InDevelopmentEnvironment = false;
}

std::string TfrLocale::LoadText(int id) const
{
    if (LocalizeHook) {
        std::string text;
        LocalizeHook(id, text);
        if (!text.empty())
            return text;
    }
    const std::string* text = (Table ? *Table : StringTable::Program()).Find(id);
    if (!text)
        return {};
    return text->size() > kMaxTextLength ? text->substr(0, kMaxTextLength) : *text;
}

TfrLocale& LocaleObject(TfrGlobals& engine)
{
    std::unique_ptr<TfrLocale>& locale = engine.LocaleObject;
    if (!locale)
        locale = std::make_unique<TfrLocale>();
    return *locale;
}

TfrLocale& LocaleObject()
{
    return LocaleObject(Engine());
}

std::string ResourceText(TfrGlobals& engine, int id)
{
    return LocaleObject(engine).LoadText(id);
}

std::string ResourceText(int id)
{
    // Before an engine exists (or after it ends) texts come straight from the table, with no hook.
    if (!EngineStarted())
        return TfrLocale().LoadText(id);
    return LocaleObject().LoadText(id);
}
