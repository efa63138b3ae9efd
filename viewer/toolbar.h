#pragma once
// The flat buttons of the preview window's toolbar and page strip, and the glyphs they show.
#include <QIcon>
#include <QToolButton>
#include <QWidget>

// A flat toolbar button with a glyph. With GrayedInactive its glyph is drawn grey until the mouse is
// over it.
class TfrTBButton : public QToolButton {
    Q_OBJECT
public:
    explicit TfrTBButton(QWidget* parent = nullptr);

    void SetGlyph(const QIcon& glyph);
    bool GrayedInactive() const { return grayedInactive_; }
    void SetGrayedInactive(bool grayed);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ShowGlyph(bool hot);

    QIcon glyph_;
    bool grayedInactive_ = false;
};

// The gap between groups of toolbar buttons.
class TfrTBSeparator : public QWidget {
    Q_OBJECT
public:
    explicit TfrTBSeparator(QWidget* parent = nullptr);
};

// A small flat button with a glyph, as the page buttons beside the vertical scroll bar.
class TfrSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TfrSpeedButton(QWidget* parent = nullptr);
};

// Glyphs painted in code; all are 16 x 16 on a transparent ground.
enum class ToolbarGlyph { Zoom, Load, Save, Print, PageSetup, Find, Help, Exit, PageUp, PageDown };
QIcon PaintToolbarGlyph(ToolbarGlyph glyph);
// The program's icon: a sheet with lines of text, 32 x 32.
QIcon ProgramIcon();
