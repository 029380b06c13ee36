// The models share the editor's memory: a model started in a home whose
// last session ran another model opens with that session's memory, fitted
// by parameter name where the layouts differ. The user is told so once, when
// the memory is ready, whenever the model differs from the last session's -
// saying what was fitted and what was taken as it was; a start of the same
// model again, or a first start, tells nothing.

#include "ZorvanApplication.h"
#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorMain.h"
#include "ZorvanEditorSeams.h"

#include "editor_scene_support.h"

#include "ZorvanProductInfo.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the editor in home with the model of the start dialog's button
// modelId until its working screens are up, then quits; answers the
// messages it showed.
QStringList emoRun(const EditorScene::SceneHome& home, std::int32_t modelId, std::string* modelName)
{
    QStringList messages;
    ZORVAN::EditorRunOptions options = home.modelOptions(modelId);
    bool ran = false;
    options.started = [&](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                          ZORVAN::ZorvanClientSystemThread& system) {
        EditorScene::offline(0);
        ZORVAN::ZorvanEditorSeams::instance().message = [&messages](QWidget*, const QString&, const QString& text) {
            messages << text;
        };
        ZORVAN::ZorvanEditorSeams::instance().notice = [&messages](QWidget*, const QString&, const QString& text) {
            messages << text;
        };
        EditorScene::whenStarted(gui, system, [&](bool ready) {
            ran = true;
            EXPECT_TRUE(ready) << "the editor did not reach its working screens";
            *modelName = ZORVAN::ZorvanProductInfo::getInstance().getModelName(0);
            // The notice is posted once the memory is ready: the events
            // before the window closes deliver it.
            QTest::qWait(0);
            if (gui.mainWindow() != nullptr) {
                (void)gui.mainWindow()->close();
            }
            QTimer::singleShot(0, [] { QApplication::quit(); });
        });
    };
    (void)EditorScene::runAs("editor_memory_origin", options);
    EXPECT_TRUE(ran) << "the editor ended before it started";
    return messages;
}

QStringList emoNotices(const QStringList& messages)
{
    QStringList notices;
    for (const QString& m : messages) {
        if (m.startsWith(QStringLiteral("The memory was taken from the last session"))) {
            notices << m;
        }
    }
    return notices;
}

TEST(EditorMemoryOrigin, AModelStartedAfterAnotherIsToldWhoseMemoryItOpens)
{
    EditorScene::SceneHome home;
    std::string model;
    // A first start: nothing to tell.
    EXPECT_TRUE(emoNotices(emoRun(home, 1, &model)).isEmpty());
    ASSERT_EQ(model, "QZ6");
    // The QZ2 after the QZ6: told once, naming both.
    const QStringList notices = emoNotices(emoRun(home, 3, &model));
    ASSERT_EQ(model, "QZ2");
    ASSERT_EQ(notices.size(), 1) << notices.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(notices.first(), ZORVAN::ZorvanClientWindow::memoryOriginNotice(1, 3, true));
    EXPECT_TRUE(notices.first().contains(QStringLiteral("ran a QZ6")));
    EXPECT_TRUE(notices.first().contains(QStringLiteral("fitted to the QZ2")));
    // The QZ2 again: its own memory, nothing to tell.
    EXPECT_TRUE(emoNotices(emoRun(home, 3, &model)).isEmpty());
}

// Two models of the same memory layout (the QZ2 and the QZ-RACK): nothing
// needed fitting, and the start tells so all the same.
TEST(EditorMemoryOrigin, AModelOfTheSameLayoutIsToldTooAndNothingIsSaidToBeFitted)
{
    EditorScene::SceneHome home;
    std::string model;
    EXPECT_TRUE(emoNotices(emoRun(home, 3, &model)).isEmpty());
    ASSERT_EQ(model, "QZ2");
    const QStringList notices = emoNotices(emoRun(home, 4, &model));
    ASSERT_EQ(model, "QZ-RACK");
    ASSERT_EQ(notices.size(), 1) << notices.join(QLatin1Char('\n')).toStdString();
    // As shown: the name "QZ-RACK" is kept whole on its line.
    EXPECT_EQ(notices.first(), ZORVAN::ZorvanClientWindow::keepModelNamesWhole(
                                   ZORVAN::ZorvanClientWindow::memoryOriginNotice(3, 4, false)))
        << notices.first().toStdString();
    EXPECT_TRUE(notices.first().contains(QStringLiteral("ran a QZ2")));
    EXPECT_TRUE(notices.first().contains(QStringLiteral("taken as they were")));
    EXPECT_FALSE(notices.first().contains(QStringLiteral("were fitted"))) << notices.first().toStdString();
}

// Whenever the models differ, the notice names both and says what was done:
// fitted by parameter name (the layouts differed) or taken as it was; the
// scenes are never said to be fitted at the start.
TEST(EditorMemoryOrigin, TheNoticeNamesBothModelsWhenTheyDifferAndSaysOnlyWhatWasFitted)
{
    using Window = ZORVAN::ZorvanClientWindow;
    const struct {
        std::int32_t last;
        std::int32_t now;
        bool converted;
        bool told;
    } rows[] = {
        {1, 3, true, true},  {4, 2, true, true},  {3, 3, true, false}, {0, 3, true, false},
        {3, 4, false, true}, {4, 3, false, true}, {1, 9, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.last) + " to " + std::to_string(row.now));
        const QString text = Window::memoryOriginNotice(row.last, row.now, row.converted);
        EXPECT_EQ(!text.isEmpty(), row.told) << text.toStdString();
        if (row.told) {
            EXPECT_EQ(text.contains(QStringLiteral("fitted to the")), row.converted) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("scenes and settings were"))) << text.toStdString();
        }
    }
    EXPECT_EQ(Window::memoryOriginNotice(4, 2, true),
              QStringLiteral("The memory was taken from the last session, which ran a QZ-RACK: the models share the "
                             "editor's memory, so its names and settings were fitted to the QZ4 by parameter name. "
                             "A scene stored on another model is fitted in the same way when it is recalled."));
    EXPECT_EQ(Window::memoryOriginNotice(3, 4, false),
              QStringLiteral("The memory was taken from the last session, which ran a QZ2: the models share the "
                             "editor's memory, and the QZ-RACK lays it out as the QZ2 does, so its names and "
                             "settings were taken as they were. A scene stored on another model is fitted by "
                             "parameter name when it is recalled."));
}

}  // namespace
