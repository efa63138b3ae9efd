#pragma once
// Before a page is built, every SUM/COUNT/AVG/MIN/MAX a footer shows is run once in set-up mode so
// that its accumulator exists in the store of the data band feeding it; the band then fills, reads
// and resets it while the page is formed (see TfrBand).
#include "report/band_frame.h"

#include <initializer_list>

class TfrBandHost;
class TfrGlobals;
class TfrPage;

// For each kind: the first band of the chain and its child bands, then the other bands of the chain.
void RegisterFooterKinds(TfrBandHost& host, std::initializer_list<TfrBandKind> kinds);
// The whole registration of a page: the footers of every data level over each of its data bands,
// then the cross footer over the cross-data band. An expression error ends it with the report's
// expression error.
void RegisterPageAggregates(TfrGlobals& engine, TfrPage& page, TfrBandHost& host);
