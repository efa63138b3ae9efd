#pragma once
// TfrSubReportView: a placeholder on a band that prints another design page into its rectangle.
#include "report/view.h"

#include <cstdint>

class TfrSubReportView : public TfrView {
public:
    explicit TfrSubReportView(TfrGlobals* engine = RunningEngine());

    std::string ClassName() const override { return "TfrSubReportView"; }
    void LoadFromStream(Stream& stream) override;
    void SaveToStream(Stream& stream) override;
    void WriteXml(TfrXmlElement& element) override;
    // Only a placeholder: a white box, black one-pixel outline, the object's name. Its fill and
    // frame settings play no part, and the frame width is reset to 1.
    void Draw(Canvas& canvas) override;

    std::int32_t PageIndex = 0; // 0-based index of the design page it prints
};
