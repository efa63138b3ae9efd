#pragma once
// Localised texts of the report runtime, fetched by number from the program's string table.
#include <functional>
#include <string>

class StringTable;
class TfrGlobals;

class TfrLocale {
public:
    TfrLocale();

    // The localised text of id in the program's code page; an id the table lacks gives "".
    std::string LoadText(int id) const;

    // A localisation hook is asked first; nothing in the program sets one.
    std::function<void(int id, std::string& text)> LocalizeHook;
    // Texts from a separate resource module; the program has none, so they come from its own table.
    bool ResourceModuleLoaded = false;
    // The table texts come from: the program's own unless replaced.
    const StringTable* Table = nullptr;
    bool InDevelopmentEnvironment = false;
};

// The engine's locale object, created on first use and freed with the engine.
TfrLocale& LocaleObject(TfrGlobals& engine);
// The same for the current engine.
TfrLocale& LocaleObject();

// The localised text of a string-table id, at most 1023 characters, through the engine's locale.
std::string ResourceText(TfrGlobals& engine, int id);
// The same through the current engine's locale, or straight from the table while none runs.
std::string ResourceText(int id);
