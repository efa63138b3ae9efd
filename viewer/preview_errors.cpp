/*
 * Turns exceptions into readable text and shows them, in a modal message box or through the
 * replacement function kept in the engine. Event handlers run their work through Guarded, which
 * leads a caught exception to ErrorMessage and ShowErrorBox.
 */
#include "viewer/preview_errors.h"

#include "platform/codepage.h"
#include "report/engine.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringDecoder>
#include <utility>

QString ErrorMessage(const std::exception& error)
{
    const QByteArray bytes(error.what());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return FromProgramText(bytes.toStdString());
    return text;
}

void ShowErrorBox(const QString& message)
{
    // The engine is asked for only once it has started, so an earlier error still gets the plain
    // message box.
    if (EngineStarted() && Engine().ViewerErrorBox) {
        Engine().ViewerErrorBox(message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void ShowErrorBox(const std::exception& error)
{
    ShowErrorBox(ErrorMessage(error));
}

ErrorBoxFunction SetErrorBox(ErrorBoxFunction box)
{
    return std::exchange(Engine().ViewerErrorBox, std::move(box));
}

void Guarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        ShowErrorBox(error);
    }
}
