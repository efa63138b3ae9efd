#pragma once
// The canvas an object is prepared on while it is printed into a prepared page: a measuring one of
// 96 dpi that paints nothing, set as the object's DrawCanvas for as long as it lives.
#include "platform/recording_canvas.h"
#include "report/view.h"

class PrintCanvas {
public:
    explicit PrintCanvas(TfrView& view) : view_(view), previous_(view.DrawCanvas), canvas_(96) {}
    ~PrintCanvas() { view_.DrawCanvas = previous_; }
    PrintCanvas(const PrintCanvas&) = delete;
    PrintCanvas& operator=(const PrintCanvas&) = delete;

    Canvas& Get() { return canvas_; }

private:
    TfrView& view_;
    Canvas* previous_;
    RecordingCanvas canvas_;
};
