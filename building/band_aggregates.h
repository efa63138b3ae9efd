#pragma once
// Registering the aggregates of a page before it is built: each aggregate call of a footer is
// evaluated once in the engine's set-up mode, which adds its accumulator to the store of the data
// band it runs over (see TfrBand's aggregate operations for accumulating, resetting and reading).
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
