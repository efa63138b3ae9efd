#pragma once
// Which engine is running: engines nest, the one made last is the current one until it ends.
class TfrGlobals;

// The current engine; raises std::logic_error when none has been created.
TfrGlobals& Engine();
bool EngineStarted();
// The current engine, or nullptr when none runs: what a report, its pages and its objects record as
// the engine they were made under.
TfrGlobals* RunningEngine();
// True while engine has not been freed: it is the current engine or one an engine made after it is
// nested in (engines end in the reverse order they start).
bool EngineAlive(const TfrGlobals* engine);
// The engine something was made under; raises std::logic_error "<what> was made with no engine
// running" when it was made with none.
TfrGlobals& EngineMadeUnder(TfrGlobals* engine, const char* what);
