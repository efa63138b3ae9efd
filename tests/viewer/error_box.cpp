// One way for errors to reach the user: the report layer's errors and the viewer's own go to the
// engine's ErrorBoxHandler, which the viewer fills with its message box.
#include "viewer/preview_errors.h"

#include "platform/codepage.h"
#include "report/engine.h"
#include "report/message_box.h"
#include "viewer/viewer_services.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The caption and text of the next message box, which is then closed.
struct ShownBox {
    QString caption;
    QString text;
    bool shown = false;
};

void CloseNextBox(ShownBox& box)
{
    QTimer::singleShot(0, [&box] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        box = {shown->windowTitle(), shown->text(), true};
        shown->accept();
    });
}

const std::string kText = ToProgramText(QStringLiteral("Ошибка в шаблоне"));
const std::string kCaption = ToProgramText(QStringLiteral("Внимание"));

} // namespace

TEST(ErrorBox, TheReportLayersErrorShowsInTheViewersBox)
{
    TfrGlobals engine;
    InstallViewerServices(engine);
    ShownBox box;
    CloseNextBox(box);
    ReportError(engine, kText, kCaption);
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.caption, QStringLiteral("Внимание"));
    EXPECT_EQ(box.text, QStringLiteral("Ошибка в шаблоне"));

    // The viewer's own error shows with the program's title, straight in the box: a character the
    // program code page lacks stays as it is.
    CloseNextBox(box = {});
    ShowErrorBox(std::runtime_error("disk full: 中.frp"));
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.caption, QApplication::applicationName());
    EXPECT_EQ(box.text, QStringLiteral("disk full: 中.frp"));
}

TEST(ErrorBox, AReplacedHandlerTakesTheErrorsOfBothLayers)
{
    TfrGlobals engine;
    InstallViewerServices(engine);
    std::vector<std::pair<std::string, std::string>> boxes;
    engine.ErrorBoxHandler = [&boxes](const std::string& text, const std::string& caption) {
        boxes.emplace_back(text, caption);
    };
    ReportError(engine, kText, kCaption);
    ShowErrorBox(QStringLiteral("Ошибка в шаблоне"));
    Guarded([] { throw std::runtime_error("Ошибка в шаблоне"); });
    const std::string title = ToProgramText(QApplication::applicationName());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {kText, kCaption}, {kText, title}, {kText, title}};
    EXPECT_EQ(boxes, expected);
}

TEST(ErrorBox, WithoutAHandlerTheReportLayerWritesToStderr)
{
    TfrGlobals engine;
    testing::internal::CaptureStderr();
    ReportError(engine, kText, kCaption);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Внимание: Ошибка в шаблоне\n");
}
