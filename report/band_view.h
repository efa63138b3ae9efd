#pragma once
// TfrBandView: the band of a design page. Its kind lives in FrameTyp and its data source or group
// condition in FormatText; page building makes a run-time band from it.
#include "report/view.h"

class TfrBandFrame;

#include <cstdint>
#include <string>

namespace band_flag {
constexpr std::uint16_t kStretched = 0x1;
constexpr std::uint16_t kFormNewPage = 0x2;
constexpr std::uint16_t kPrintIfSubsetEmpty = 0x4;
constexpr std::uint16_t kBreaked = 0x8;
constexpr std::uint16_t kOnFirstPage = 0x10;
constexpr std::uint16_t kOnLastPage = 0x20;
constexpr std::uint16_t kRepeatHeader = 0x40;
constexpr std::uint16_t kPrintChildIfInvisible = 0x80;
} // namespace band_flag

class TfrBandView : public TfrView {
public:
    explicit TfrBandView(TfrGlobals* engine = RunningEngine());

    std::string ClassName() const override { return "TfrBandView"; }
    void LoadFromStream(Stream& stream) override;
    void SaveToStream(Stream& stream) override;
    void WriteXml(TfrXmlElement& element) override;

    void BuildPropertyList() override;
    void AssignProperty(const std::string& name, const Variant& value) override;
    Variant QueryProperty(const std::string& name) override;
    // While a report is built, "NEXT", "PRIOR" and "FIRST" move the run-time band's dataset.
    void CallMethod(const std::string& name, const Variant& p1, const Variant& p2, const Variant& p3,
                    Variant& result) override;

    // Only a report designer shows bands. Without one a band is only aligned to the page (a
    // template's alignment pass draws aligned bands for that) and nothing is painted.
    void Draw(Canvas& canvas) override;

private:
    void AssignRunTimeProperty(TfrBandFrame& band, const std::string& key, const Variant& value);

public:
    std::string ChildBand; // name of the child band (kind 21) output after this one
    std::string Master;    // group headers: the data band the group belongs to
    std::int32_t Columns = 1;
    std::int32_t ColumnWidth = 200;
    std::int32_t ColumnGap = 20;
    std::int32_t NewColumnAfter = 1;
};
