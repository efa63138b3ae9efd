#include "report/locale.h"

#include "report/string_table.h"

#include <memory>

namespace {

// Texts are fetched into a buffer of 1024 bytes, so at most 1023 characters come back.
constexpr std::size_t kMaxTextLength = 1023;

std::unique_ptr<TfrLocale>& LocaleInstance()
{
    static std::unique_ptr<TfrLocale> instance;
    return instance;
}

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
    const std::string* text = StringTable::Program().Find(id);
    if (!text)
        return {};
    return text->size() > kMaxTextLength ? text->substr(0, kMaxTextLength) : *text;
}

TfrLocale& LocaleObject()
{
    auto& instance = LocaleInstance();
    if (!instance)
        instance = std::make_unique<TfrLocale>();
    return *instance;
}

void FreeLocaleObject()
{
    LocaleInstance().reset();
}

std::string ResourceText(int id)
{
    return LocaleObject().LoadText(id);
}
