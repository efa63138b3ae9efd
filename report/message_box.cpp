#include "report/message_box.h"

#include "platform/codepage.h"

#include <QApplication>
#include <QMessageBox>

namespace {

ErrorBoxHandler& Handler()
{
    static ErrorBoxHandler handler;
    return handler;
}

} // namespace

void ShowErrorBox(const std::string& text, const std::string& caption)
{
    if (Handler()) {
        Handler()(text, caption);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), FromProgramText(caption), FromProgramText(text));
}

ErrorBoxHandler SetErrorBoxHandler(ErrorBoxHandler handler)
{
    ErrorBoxHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}
