/*
 * Tests EngineStarted() before touching Engine(), so an error raised before the engine starts
 * still appears through the Qt box.
 */
#include "report/message_box.h"

#include "platform/codepage.h"
#include "report/engine.h"

#include <QApplication>
#include <QMessageBox>

void ShowErrorBox(const std::string& text, const std::string& caption)
{
    if (EngineStarted() && Engine().ErrorBoxHandler) {
        Engine().ErrorBoxHandler(text, caption);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), FromProgramText(caption), FromProgramText(text));
}
