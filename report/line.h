#pragma once
// TfrLineView: a horizontal or vertical line drawn with the object's frame pen. Its record is the
// common record alone.
#include "report/view.h"

class TfrLineView : public TfrStretcheable {
public:
    TfrLineView();

    std::string ClassName() const override { return "TfrLineView"; }
    void BuildPropertyList() override;
};
