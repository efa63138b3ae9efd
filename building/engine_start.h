#pragma once
// The building engine's start-up steps, run once right after the engine object and the viewer's
// services exist: what the report document reaches of the engine is put in place here.
class TfrGlobals;

// Registers the standard and the database function libraries (their descriptions go to the
// function catalogue), installs the report values and the dictionaries' data host, and puts the
// report's interpreter in the place of the plain one, letting window messages run while long
// scripts and PROGRESS texts go on and storing assignments to dictionary names in the dictionary;
// last the report builder, which builds prepared pages from templates.
void StartBuildingEngine(TfrGlobals& engine);
