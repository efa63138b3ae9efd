#pragma once
// The building engine's start-up steps, run once right after the engine object and the viewer's
// services exist: what the report document reaches of the engine is put in place here.
class TfrGlobals;

// Puts the report's interpreter in the place of the plain one, letting window messages run while
// long scripts and PROGRESS texts go on.
void StartBuildingEngine(TfrGlobals& engine);
