#pragma once
// Cross-tabs: vertical strips of the design page (cross header, data, footer) whose objects are
// also objects of the horizontal bands they cross. Each time a row band is output, its cells are
// laid out left to right, one data cell per cross row, spilling onto following prepared pages at
// the same height when the row runs past the right edge.
#include "report/band_frame.h"

#include <cstdint>

class TfrBand;

// True when an object of the band's objects belongs to another band.
bool HoldsCrossCells(const TfrBand& band);
// How far down the band's stretchable objects reach once measured; `all` takes the cells of the
// cross bands too, not only the band's own objects. Heights are saved first so they can be put
// back, and cells measured per cross row are left to be expanded again when they print.
std::int32_t MeasureObjects(TfrBand& band, bool all);
// The height of a row band with cross cells, measured once per cross row: its tallest cell.
std::int32_t MeasureCrossRows(TfrBand& row);
// Lays out the row band's cells from header through data to footer, each on the prepared page it
// fits on, then returns output to the row's own page. Page footers carry no cells.
void DrawCrossBands(TfrBand& row);
// Writes the cells that the cross band shares with the row band, at x on the current prepared page.
void DrawCrossCell(TfrBand& cross, TfrBand& row, std::int32_t x);
