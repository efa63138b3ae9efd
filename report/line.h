#pragma once
// TfrLineView: a horizontal or vertical line drawn with the object's frame pen. Its record is the
// common record alone.
#include "report/view.h"

class TfrLineView : public TfrStretcheable {
public:
    explicit TfrLineView(TfrGlobals* engine = RunningEngine());

    std::string ClassName() const override { return "TfrLineView"; }
    void BuildPropertyList() override;
    void WriteXml(TfrXmlElement& element) override;

    // The line as one frame edge: along the top when wider than high, else along the left. The
    // object keeps the orientation it took (Height or Width 0, FrameTyp frftTop or frftLeft).
    void Draw(Canvas& canvas) override;
    QRegion CreateClipRegion(bool widen) const override;
};
