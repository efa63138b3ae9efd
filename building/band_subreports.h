#pragma once
// Subreports inside bands. A subreport object names another design page; when its band is output,
// that page is formed in log mode (its band actions recorded, nothing written) and the log is then
// replayed into the object's rectangle. Several subreports of one band print side by side from the
// band's top; the band ends below the tallest of them, and when any of them does not finish on a
// page, all go on on the next one, those that finished no longer printing.
#include <cstddef>

class TfrBand;

// The output of a band's objects from firstSubreport on, all of them subreport objects, in place of
// writing them: prepares and replays their pages, then leaves the output position below them (at
// least the band's own height further down when they stayed on its page). Always true: the output
// position has been advanced.
bool DrawSubReports(TfrBand& band, std::size_t firstSubreport);
// Forms each visible subreport page of the band in log mode and places it below its object.
void PrepareSubReports(TfrBand& band);
// Replays the band's subreport pages side by side, page after page, until all are finished. Inside a
// page that is itself printed through a subreport, a page break instead leaves the band pending on
// its page, for the outer subreport to resume on its next page.
void RunSubReports(TfrBand& band);
