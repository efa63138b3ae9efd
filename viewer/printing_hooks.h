#pragma once
// Connects the preview's print command to the print dialog and the print job. Called once at start-up,
// after the engine exists.
void InstallPrintingHooks();
