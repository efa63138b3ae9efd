#include "report/control_view.h"

#include "platform/codepage.h"

#include <QWidget>

TfrControl::TfrControl()
{
    ObjectType = tcNamedClass;
    FillColor = kObjectButtonFace;
    FrameTyp = frftNone;
}

void TfrControl::PlaceOnForm(QWidget* form)
{
    if (!Control)
        return;
    Control->setParent(form);
    Control->setGeometry(Left, Top, Width, Height);
}

void TfrControl::BuildPropertyList()
{
    ClearProperties();
    RegisterProperty("Name", property_kind::kString | property_kind::kSingleObject);
    for (const char* name : {"Left", "Top", "Width", "Height"})
        RegisterProperty(name, property_kind::kSize);
    RegisterProperty("Visible", property_kind::kBoolean);
    RegisterProperty("Restrictions", property_kind::kHasEditor);
}

void TfrControl::AssignProperty(const std::string& name, const Variant& value)
{
    TfrView::AssignProperty(name, value);
    if (Control && UpperCase1251(name) == "VISIBLE")
        Control->setVisible(value.ToBoolean());
}

TfrNonVisualControl::TfrNonVisualControl()
{
    Width = kTileSize;
    Height = kTileSize;
}

void TfrNonVisualControl::BuildPropertyList()
{
    ClearProperties();
    RegisterProperty("Name", property_kind::kString | property_kind::kSingleObject);
    RegisterProperty("Restrictions", property_kind::kHasEditor);
}

void TfrNonVisualControl::AssignProperty(const std::string& name, const Variant& value)
{
    TfrControl::AssignProperty(name, value);
    if (Component && UpperCase1251(name) == "NAME")
        Component->setObjectName(FromProgramText(value.ToString()));
}
