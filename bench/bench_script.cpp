// Running compiled scripts: a summing loop and a string-building loop of 100,000 rounds each, beside
// the same loops in embedded Lua 5.4 in the same run. Compare the times of each pair: the target is
// at most twenty times Lua's. Script variables live in a sorted variable list, as the engine keeps
// them; Lua's s is a global for the same reason (its loop counter is always local). The Lua side is
// built when the target defines TALWICK_BENCH_LUA and links the library.
#include "building/script/interpreter.h"
#include "building/script/variables.h"
#include "platform/codepage.h"

#include <benchmark/benchmark.h>

#ifdef TALWICK_BENCH_LUA
#include <lua.hpp>
#endif

namespace {

constexpr const char* kSumScript = "begin s := 0; for i := 1 to 100000 do s := s + i end";
constexpr const char* kStringScript = "begin for i := 1 to 100000 do s := 'Line ' + STR(i) end";
constexpr const char* kSumLua = "s = 0; for i = 1, 100000 do s = s + i end";
constexpr const char* kStringLua = "for i = 1, 100000 do s = 'Line ' .. i end";

// An interpreter whose variables are a sorted list, read and written by name on every access.
class ListInterpreter : public TfrInterpretator {
public:
    ListInterpreter() { variables.SetSortedNames(true); }
    void FetchIdentifier(const std::string& name, Variant& value) override
    {
        if (const Variant* found = variables.FindValue(name))
            value = *found;
    }
    void StoreIdentifier(const std::string& name, const Variant& value) override
    {
        variables.SetValueByName(name, value);
    }

    TfrVariables variables;
};

void RunScriptLoop(benchmark::State& state, const char* source, const char* expected)
{
    ListInterpreter interpreter;
    TfrCodedScript code;
    StringList errors;
    interpreter.CompileScript({source}, code, errors);
    if (!errors.empty()) {
        state.SkipWithError(errors.front().c_str());
        return;
    }
    for (auto _ : state) {
        interpreter.RunScript(code);
        benchmark::ClobberMemory();
    }
    if (interpreter.variables.GetValueByName("s").ToString() != expected)
        state.SkipWithError("wrong result");
}

void BM_ScriptSumLoop(benchmark::State& state)
{
    RunScriptLoop(state, kSumScript, "5000050000");
}
BENCHMARK(BM_ScriptSumLoop)->Unit(benchmark::kMillisecond);

void BM_ScriptStringLoop(benchmark::State& state)
{
    RunScriptLoop(state, kStringScript, "Line 100000");
}
BENCHMARK(BM_ScriptStringLoop)->Unit(benchmark::kMillisecond);

#ifdef TALWICK_BENCH_LUA
void RunLuaLoop(benchmark::State& state, const char* chunk, const char* expected)
{
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    if (luaL_loadstring(lua, chunk) != LUA_OK) {
        state.SkipWithError(lua_tostring(lua, -1));
        lua_close(lua);
        return;
    }
    for (auto _ : state) {
        lua_pushvalue(lua, -1);
        if (lua_pcall(lua, 0, 0, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(lua, -1));
            break;
        }
    }
    lua_getglobal(lua, "s");
    if (std::string(luaL_tolstring(lua, -1, nullptr)) != expected)
        state.SkipWithError("wrong result");
    lua_close(lua);
}

void BM_LuaSumLoop(benchmark::State& state)
{
    RunLuaLoop(state, kSumLua, "5000050000");
}
BENCHMARK(BM_LuaSumLoop)->Unit(benchmark::kMillisecond);

void BM_LuaStringLoop(benchmark::State& state)
{
    RunLuaLoop(state, kStringLua, "Line 100000");
}
BENCHMARK(BM_LuaStringLoop)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK_MAIN();
