#pragma once
// Cross-tabs. The cross bands (cross header, cross data, cross footer) are vertical strips of the
// design page. An object that lies inside a strip and inside a horizontal band is a cell: it sits in
// the cross band's objects (Left relative to the strip) and in the horizontal band's (Top relative to
// that band). When the horizontal band, the row band, is output, the cross header's cells are written
// once, the cross data's once per row of the cross dataset side by side to the right, and the cross
// footer's once after them; cells that pass the right content edge go onto the following prepared
// pages at the same height.
#include "report/band_frame.h"

#include <cstdint>

class TfrBand;

// True when an object of the band's objects belongs to another band.
bool HoldsCrossCells(const TfrBand& band);
// The tallest bottom (Top + measured height) of the band's stretchable objects: all of them when
// all, else only its own ones; every object's SavedHeight is set first. Measuring all (cells once
// per cross row) leaves each measured object to be expanded afresh when it is printed.
std::int32_t MeasureObjects(TfrBand& band, bool all);
// The height of a row band with cross cells, measured once per cross row: its tallest cell.
std::int32_t MeasureCrossRows(TfrBand& row);
// Writes the cross header's cell, one cross-data cell per cross row and the cross footer's cell of
// the row band, each on the prepared page where it fits; afterwards output goes on on the page where
// the row began. Nothing for a page footer.
void DrawCrossBands(TfrBand& row);
// Writes the cells that the cross band shares with the row band, at x on the current prepared page.
void DrawCrossCell(TfrBand& cross, TfrBand& row, std::int32_t x);
