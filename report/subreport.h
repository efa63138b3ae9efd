#pragma once
// TfrSubReportView: a placeholder on a band that prints another design page into its rectangle.
#include "report/view.h"

#include <cstdint>

class TfrSubReportView : public TfrView {
public:
    TfrSubReportView();

    std::string ClassName() const override { return "TfrSubReportView"; }
    void LoadFromStream(Stream& stream) override;
    void SaveToStream(Stream& stream) override;
    void WriteXml(TfrXmlElement& element) override;
    // A white box with a one-pixel black outline and the object's name; fill and frame settings
    // are not used, and the frame width becomes 1.
    void Draw(Canvas& canvas) override;

    std::int32_t PageIndex = 0; // 0-based index of the design page it prints
};
