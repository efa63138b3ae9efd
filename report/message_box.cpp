#include "report/message_box.h"

#include "platform/codepage.h"
#include "report/engine.h"

#include <cstdio>

void ReportError(const TfrGlobals& engine, const std::string& text, const std::string& caption)
{
    if (engine.ErrorBoxHandler) {
        engine.ErrorBoxHandler(text, caption);
        return;
    }
    const QString line = FromProgramText(caption) + QStringLiteral(": ") + FromProgramText(text);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}
