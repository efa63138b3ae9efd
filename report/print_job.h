#pragma once
// Printing a report's prepared pages on the engine's printer: the pages a page list and a page set
// select, in copies collated by the printer or sent page by page, with a new document wherever the
// paper changes between printed pages.
#include "platform/geometry.h"
#include "platform/talwick_error.h"
#include "report/report.h"

#include <string>

// The job would print no page at all; nothing has been sent.
class PrintJobError : public TalwickError {
public:
    using TalwickError::TalwickError;
};

// Stores the job's parameters in the report and prints, in the progress window when the report shows
// progress and has no progress handler of its own. A page list that does not parse, or selects no page,
// raises before anything is shown or sent. An error while printing aborts the document and reaches the
// caller once the window has closed.
void StartPrinting(TfrReport& report, const std::string& pageList, int copies, bool collate, TfrPageParity pageSet);

// The job itself. Copies below 1 count as 1. Stops, discarding the open document, as soon as the
// report's Terminated is set after a page.
void PrintJobLoop(TfrReport& report, const std::string& pageList, int copies, bool collate, TfrPageParity pageSet);

// Where a prepared page goes on the printer, in printer pixels from the printable area's top-left: the
// whole sheet for pages with margins on the sheet, else the printable area less the page's margins.
TRect PrintedPageRect(const TfrPreparedPage& page);
