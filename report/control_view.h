#pragma once
// Dialog-page controls: TfrControl stands for a visual control of a dialog page, TfrNonVisualControl
// for a non-visual component. Both are bases: a concrete control registers itself with the object
// registry and creates what it wraps. They keep the common record with no tail.
#include "report/view.h"

#include <QImage>

class QObject;
class QWidget;

class TfrControl : public TfrView {
public:
    explicit TfrControl(TfrGlobals* engine = RunningEngine());

    std::string ClassName() const override { return "TfrControl"; }
    bool IsControl() const override { return true; }

    void BuildPropertyList() override;
    void AssignProperty(const std::string& name, const Variant& value) override;

    // Puts the control on form at the object's bounds.
    void PlaceOnForm(QWidget* form);

    // The control's own picture at the object's place, at the control's own size; no fill and no
    // frame.
    void Draw(Canvas& canvas) override;
    // Paints the control into an image of the scaled size and draws it at the scaled position.
    virtual void PaintControl();

    QWidget* Control = nullptr; // not owned; created by the concrete class
};

class TfrNonVisualControl : public TfrControl {
public:
    // The tile a non-visual component is shown as.
    static constexpr std::int32_t kTileSize = 28;

    explicit TfrNonVisualControl(TfrGlobals* engine = RunningEngine());

    std::string ClassName() const override { return "TfrNonVisualControl"; }
    void BuildPropertyList() override;
    void AssignProperty(const std::string& name, const Variant& value) override;

    // The 28 × 28 tile in the button-face colour (the object keeps that size and fill).
    void Draw(Canvas& canvas) override;
    // A raised edge around DrawRect and the icon inside it.
    void PaintControl() override;

    QImage Icon;                  // the picture shown inside the tile
    QObject* Component = nullptr; // not owned; set by the concrete class
};
