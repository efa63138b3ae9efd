#include "report/message_box.h"

#include "platform/codepage.h"
#include "report/engine.h"

#include <cstdio>

void ReportError(const std::string& text, const std::string& caption)
{
    if (EngineStarted()) {
        if (const auto& handler = Engine().ErrorBoxHandler) {
            handler(text, caption);
            return;
        }
    }
    const QString line = FromProgramText(caption) + QStringLiteral(": ") + FromProgramText(text);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}
