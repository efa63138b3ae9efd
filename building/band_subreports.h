#pragma once
// Subreports placed in bands. The page a subreport object names is formed without writing anything,
// only recording what its bands would do, and that record is played back inside the object's
// rectangle. All subreports of a band run side by side; if one overflows, every unfinished one
// carries on together on the next page, and the band ends below the longest.
#include <cstddef>

class TfrBand;

// The output of a band's objects from firstSubreport on, all of them subreport objects, in place of
// writing them: prepares and replays their pages, then leaves the output position below them (at
// least the band's own height further down when they stayed on its page). Always true: the output
// position has been advanced.
bool DrawSubReports(TfrBand& band, std::size_t firstSubreport);
// Records what each visible subreport's page would output and positions it at its object.
void PrepareSubReports(TfrBand& band);
// Plays the records back, starting new pages as long as any subreport is unfinished. A band that is
// itself inside a subreport cannot start pages: it is left pending for the enclosing subreport to
// pick up on its own next page.
void RunSubReports(TfrBand& band);
