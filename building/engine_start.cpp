#include "building/engine_start.h"

#include "building/report_interpreter.h"
#include "report/engine.h"

#include <QCoreApplication>
#include <memory>

void StartBuildingEngine(TfrGlobals& engine)
{
    auto interpreter = std::make_unique<TInterpretator>(engine);
    interpreter->Hooks.ProcessMessages = [] {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    };
    engine.SharedInterpreter = std::move(interpreter);
}
