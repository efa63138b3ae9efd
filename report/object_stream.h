#pragma once
// Objects in page streams: one object as its type code (with the class name for code 10) followed by
// its record, and a prepared page's object stream as a version byte followed by objects to its end.
#include "platform/stream.h"
#include "report/view.h"

#include <functional>
#include <memory>
#include <vector>

class TfrGlobals;
class TfrPage;

// Reads one object at the stream's position in the form of the engine's LoadedFormatVersion: the
// prepared record when prepared is set, the design record otherwise. An unregistered class name
// raises EClassNotFound; a type code that names no class, or a short record, raises StreamError.
std::unique_ptr<TfrView> ReadObject(TfrGlobals& engine, Stream& stream, bool prepared);
// The same with the current engine.
std::unique_ptr<TfrView> ReadObject(Stream& stream, bool prepared);
// Writes one object (type code, class name for code 10, record) in the current form.
void WriteObject(Stream& stream, TfrView& view, bool prepared);

// Reads a whole page stream from its start and hands each object to take as soon as its record is
// read: the version byte becomes LoadedFormatVersion, then the objects follow up to the stream's end.
// An empty stream (a page whose stored bytes no compressor gave back) holds no objects.
void ReadEachPageObject(TfrGlobals& engine, Stream& stream, const std::function<void(std::unique_ptr<TfrView>)>& take);
// The objects of a whole page stream appended to page as they are read, so that on an error the
// objects before it stay with the page: the page then shows what could be read, and its error is
// raised once rather than at every repaint. While drawing for print, an automatic-width text object is
// measured as it is read, so that it takes its text's width. The program builds prepared pages with
// this through TfrEMFPages::LoadPageObjects. The page's engine reads them.
void ReadPageObjects(Stream& stream, TfrPage& page);
// Writes the page's objects as a prepared page stream at the stream's position: version byte 25,
// then every object in list order, each storing its source lines as its evaluated lines. The page's
// engine takes the version as its LoadedFormatVersion.
void WritePageObjects(Stream& stream, TfrPage& page);
