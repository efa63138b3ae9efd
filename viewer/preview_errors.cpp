#include "viewer/preview_errors.h"

#include "platform/codepage.h"
#include "report/engine.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringDecoder>

namespace {

using ReportErrorFunction = void (*)(const std::string& text, const std::string& caption);

void ShowMessageBox(const QString& message, const QString& caption)
{
    QMessageBox box(QMessageBox::Critical, caption.isEmpty() ? QApplication::applicationName() : caption, message,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

// The handler the viewer installs: the runtime's error in the viewer's box.
void ShowReportError(const std::string& text, const std::string& caption)
{
    ShowMessageBox(FromProgramText(text), FromProgramText(caption));
}

// The current engine's handler when it is another than the viewer's own, else null. The box is
// shown from the guard of Qt's signal and event handlers, which carry no engine.
const std::function<void(const std::string&, const std::string&)>* ReplacedHandler()
{
    if (!EngineStarted())
        return nullptr;
    const auto& handler = Engine().ErrorBoxHandler;
    if (!handler)
        return nullptr;
    const ReportErrorFunction* function = handler.target<ReportErrorFunction>();
    return function != nullptr && *function == &ShowReportError ? nullptr : &handler;
}

} // namespace

QString ErrorMessage(const std::exception& error)
{
    const QByteArray bytes(error.what());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return FromProgramText(bytes.toStdString());
    return text;
}

void ShowErrorBox(const QString& message, const QString& caption)
{
    if (const auto* handler = ReplacedHandler()) {
        const QString shownCaption = caption.isEmpty() ? QApplication::applicationName() : caption;
        (*handler)(ToProgramText(message), ToProgramText(shownCaption));
        return;
    }
    ShowMessageBox(message, caption);
}

void ShowErrorBox(const std::exception& error)
{
    ShowErrorBox(ErrorMessage(error));
}

void InstallErrorBox(TfrGlobals& engine)
{
    engine.ErrorBoxHandler = &ShowReportError;
}

void Guarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        ShowErrorBox(error);
    }
}
