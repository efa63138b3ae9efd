#pragma once
// What report objects see of the run-time band being output: its place and size on the page, its
// kind, the height measured for this output, and its data source. The building engine's bands
// derive from it; report code reaches them only through it (the engine's ActiveBand, an object's
// ParentBand).
#include <cstdint>
#include <string>

class TfrDataset;

// Band kinds, as bands store them; bkNone is the last.
enum TfrBandKind : std::uint8_t {
    bkReportTitle = 0,
    bkReportSummary = 1,
    bkPageHeader = 2,
    bkPageFooter = 3,
    bkMasterHeader = 4,
    bkMasterData = 5,
    bkMasterFooter = 6,
    bkDetailHeader = 7,
    bkDetailData = 8,
    bkDetailFooter = 9,
    bkSubdetailHeader = 10,
    bkSubdetailData = 11,
    bkSubdetailFooter = 12,
    bkOverlay = 13,
    bkColumnHeader = 14,
    bkColumnFooter = 15,
    bkGroupHeader = 16,
    bkGroupFooter = 17,
    bkCrossHeader = 18,
    bkCrossData = 19,
    bkCrossFooter = 20,
    bkChild = 21,
    bkNone = 22,
};

constexpr bool IsCrossBandKind(std::uint8_t kind) { return kind >= bkCrossHeader && kind <= bkCrossFooter; }
constexpr bool IsDataBandKind(std::uint8_t kind)
{
    return kind == bkMasterData || kind == bkDetailData || kind == bkSubdetailData;
}

class TfrBandFrame {
public:
    explicit TfrBandFrame(TfrBandKind kind) : BandKind(kind) {}
    virtual ~TfrBandFrame() = default;
    TfrBandFrame(const TfrBandFrame&) = delete;
    TfrBandFrame& operator=(const TfrBandFrame&) = delete;

    // Lets the band's datasets go, then binds it to the data source or group condition source names
    // (the band object's "DataSource" and "Condition" while a report is built).
    virtual void ReleaseDataSets() = 0;
    virtual void BindDataSource(const std::string& source) = 0;
    virtual void SetCondition(const std::string& condition) = 0;
    // The band output after this one (the band object's "ChildBand"); nullptr for none.
    virtual void SetChildFrame(TfrBandFrame* child) = 0;

    // In report units. While the band is being output, Top holds its y on the page instead of its y in
    // the design. Cross bands are also placed by Left and Width.
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // The tallest height found for the current output; -1 before it is measured.
    std::int32_t MeasuredHeight = 0;
    TfrBandKind BandKind;
    bool Visible = true;
    bool Breaked = false;
    bool Stretched = false; // grows to its tallest stretchable object
    TfrDataset* DataSet = nullptr;
};
