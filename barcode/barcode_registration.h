#pragma once
// The barcode module's start-up: makes TfrBarCodeView known to the object registry, so that page
// streams can name it. The engine's start-up calls it after creating the report engine's objects.
#include "report/registry.h"

#include <QImage>

// The class as the registry holds it: "TfrBarCodeView" and how to make one.
const TfrObjectClass& BarCodeViewClass();

// The palette bitmap "FR_BARCODEVIEW" of a report designer: a few black bars on white.
QImage BarcodeViewBitmap();

// Registers the class with its bitmap and hint in the engine's registry; a second call changes nothing.
void RegisterBarcodeObject(TfrGlobals& engine);
