// The editor's own start (runEditor) with a settings file it must not read:
// a named pipe at the settings file's name, or the user's link to one. The
// start never opens it (a reader of a pipe waits for a writer for ever), goes
// on with the defaults to its working screens, and at the end tells that
// the settings were not saved, leaving the pipe a pipe.

#include "ZorvanApplication.h"
#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanEditorMain.h"
#include "ZorvanEditorSeams.h"

#include "editor_pipe_watch.h"
#include "editor_scene_support.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

TEST(EditorSettingsFileStart, APipeAtTheSettingsFileIsNeverOpenedAndTheStartGoesOn)
{
    for (const bool throughALink : {false, true}) {
        SCOPED_TRACE(throughALink ? "the user's link to a pipe" : "a pipe");
        EditorScene::SceneHome home;
        ZORVAN::EditorRunOptions options = home.qz6Options();
        const QString pipe = throughALink ? options.settingsPath + QStringLiteral(".pipe") : options.settingsPath;
        const QByteArray pipeName = QFile::encodeName(pipe);
        ASSERT_EQ(::mkfifo(pipeName.constData(), 0600), 0);
        if (throughALink) {
            ASSERT_EQ(::symlink(pipeName.constData(), QFile::encodeName(options.settingsPath).constData()), 0);
        }
        EdTest::PipeWatch watch(pipeName.toStdString());
        QStringList messages;
        bool ran = false;
        options.started = [&](ZORVAN::ZorvanApplication&, ZORVAN::ZorvanClientGUI& gui,
                              ZORVAN::ZorvanClientSystemThread& system) {
            EditorScene::offline(0);
            ZORVAN::ZorvanEditorSeams::instance().message = [&messages](QWidget*, const QString&,
                                                                        const QString& text) { messages << text; };
            EditorScene::whenStarted(gui, system, [&](bool ready) {
                ran = true;
                EXPECT_TRUE(ready) << "the editor did not reach its working screens";
                EditorScene::closeAndQuit(gui);
            });
        };
        (void)EditorScene::runAs("editor_settings_file_start", options);
        watch.stop();
        EXPECT_TRUE(ran) << "the editor ended before it started";
        EXPECT_EQ(watch.readersSeen(), 0) << "the start opened the pipe and waited on it";
        // Told at the end, once the window has gone: the save was refused.
        EXPECT_EQ(messages.join(QLatin1Char('\n')).toStdString(),
                  "Settings Not Saved (Access Denied)! Changes are Lost at the Next Start.");
        struct stat st {};
        ASSERT_EQ(::lstat(pipeName.constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        ASSERT_EQ(::lstat(QFile::encodeName(options.settingsPath).constData(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), throughALink);
    }
}

}  // namespace
