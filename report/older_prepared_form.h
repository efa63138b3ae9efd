#pragma once
// The older form of the prepared-report file, in which each page is one metafile: header lines (the
// first the printer name), the page count, then per page its end position, paper settings and the
// metafile. Each page becomes a prepared page holding one picture object of the page's paper size.
#include "platform/stream.h"
#include "report/prepared_pages.h"

#include <memory>
#include <vector>

class TfrGlobals;
class TfrReport;

// Reads the whole file from the stream's start. The printer name goes to parent's
// SelectPrinterByName; every page takes the paper settings of the engine's ReportPrinter and its
// geometry. A damaged or short file raises StreamError; only the returned pages are built.
std::vector<std::unique_ptr<TfrPreparedPage>> ReadOlderPreparedForm(TfrGlobals& engine, Stream& stream,
                                                                    TfrReport* parent);
