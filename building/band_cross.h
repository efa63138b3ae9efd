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
#include <string>
#include <utility>
#include <vector>

class TfrBand;
class TfrBandHost;
class TfrBandView;
class TfrView;

// Setting up a page's cross bands, in the order the page's set-up calls them.
//
// Configures the chain head of each cross kind from the band objects of that kind among objects, in
// their order, so that the last of a kind is the one that counts; their scripts are compiled already.
void ConfigureCrossBands(TfrBandHost& host, const std::vector<TfrView*>& objects);
// Makes every object of candidates (those not yet given to a band) that lies wholly inside a
// configured cross band's strip a cell of that band (the first strip it fits, by kind).
void CollectCrossCells(TfrBandHost& host, const std::vector<TfrView*>& candidates);
// True for a cell of a cross band: the horizontal band that contains its top takes it as well.
bool IsCrossCell(const TfrView& view);
// After all objects went to their bands: marks the bands that hold cells, and gives the row bands
// that the cross-data band object's list names their datasets of cross rows.
void FinishCrossSetUp(TfrBandHost& host);

// The cross-data band object's list of row bands and the datasets of their cross rows: entries
// "band=dataset;", a trailing part without "=" or ";" left out. Empty for a text without ";".
std::vector<std::pair<std::string, std::string>> ParseCrossDataList(const std::string& text);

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
