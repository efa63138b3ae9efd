#pragma once
// Cross-tabs on a page the test sets up: the bands fixture's page and bands, with cross bands over
// strips of the page, cells in a cross band and a row band at once, and datasets of cross rows.
#include "building/band_cross.h"
#include "tests/building/bands_fixture.h"
#include "tests/building/placed_text.h"

#include <algorithm>

class Cross : public Bands {
protected:
    Cross()
    {
        // Content area from x 0 to 200 (the page stretches its content over the sheet).
        page->Geometry.PaperW = 200;
    }
    // The bands end their datasets' passes while the datasets are still there.
    ~Cross() override { owned.clear(); }

    // The chain head of a cross kind configured from a new band object over the strip.
    TfrBand& AddCrossBand(TfrBandKind kind, const std::string& name, std::int32_t left, std::int32_t width,
                          std::uint16_t flags = 0)
    {
        TfrBand& band = AddBand(kind, name, 0, Bottom, flags);
        band.View->SetBounds(left, 0, width, Bottom);
        band.Top = 0;
        band.Height = 0;
        band.Left = left;
        band.Width = width;
        return band;
    }

    // A text object that is a cell of cross (at page x left) in row (at row-relative top).
    TfrMemoView& AddCell(TfrBand& cross, TfrBand& row, std::int32_t left, std::int32_t top, std::int32_t width,
                         std::int32_t height, const std::string& text)
    {
        TfrMemoView& cell = AddMemo(cross, left - cross.Left, top, width, height, text);
        row.Objects.push_back(&cell);
        row.HasCrossCells = true;
        return cell;
    }

    // A dataset of count rows that the test owns.
    TfrDataset& Rows(std::int32_t count)
    {
        auto rows = std::make_unique<TfrUserDataset>();
        rows->RangeEnd = reCount;
        rows->RangeEndCount = count;
        datasets.push_back(std::move(rows));
        return *datasets.back();
    }

    // Outputs the row band's cross cells as its output at y would.
    void DrawRow(TfrBand& row, std::int32_t y)
    {
        const std::int32_t designTop = row.Top;
        row.Top = y;
        DrawCrossBands(row);
        row.Top = designTop;
    }

    // Text and place of every object written onto prepared page index.
    std::vector<PlacedText> PlacedOn(int index)
    {
        std::vector<PlacedText> placed;
        const std::vector<std::string> texts = Texts(index);
        const auto& views = Written(index);
        for (std::size_t i = 0; i < views.size(); ++i)
            placed.push_back({texts[i], views[i]->Left, views[i]->Top});
        return placed;
    }

    std::vector<std::unique_ptr<TfrDataset>> datasets;
};
