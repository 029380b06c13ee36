// The editor's own start (runEditor) with a settings file it must not read:
// a named pipe at the settings file's name, the user's link to one, or the
// user's link to a device (/dev/null). The start never opens it (a reader of
// a pipe waits for a writer for ever), goes on with the defaults to its
// working screens, says on the terminal that the settings file is not a
// regular file (at the load and again at the save), and at the end tells
// that the settings were not saved for that reason, leaving the pipe a pipe.

#include "ZorvanApplication.h"
#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanEditorMain.h"
#include "ZorvanEditorSeams.h"

#include "editor_pipe_watch.h"
#include "editor_scene_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The terminal's lines (standard output and error) that hold part.
std::vector<std::string> esfsLinesWith(const std::string& terminal, const std::string& part)
{
    std::vector<std::string> found;
    for (const std::string& line : EditorScene::textLines(terminal)) {
        if (line.find(part) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

TEST(EditorSettingsFileStart, WhatIsNoRegularFileAtTheSettingsFileIsNeverOpenedAndTheStartGoesOn)
{
    enum class End { Pipe, LinkToPipe, LinkToDevice };
    const struct {
        const char* name;
        End end;
    } rows[] = {
        {"a pipe", End::Pipe},
        {"the user's link to a pipe", End::LinkToPipe},
        {"the user's link to /dev/null", End::LinkToDevice},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EditorScene::SceneHome home;
        ZORVAN::EditorRunOptions options = home.qz6Options();
        const QByteArray settingsName = QFile::encodeName(options.settingsPath);
        // The entry the load and the save refuse, where the user's link leads.
        QByteArray endName = settingsName;
        if (row.end == End::LinkToPipe) {
            endName =
                QFile::encodeName(QFileInfo(options.settingsPath).dir().filePath(QStringLiteral("settings-pipe")));
        } else if (row.end == End::LinkToDevice) {
            endName = "/dev/null";
        }
        if (row.end != End::LinkToDevice) {
            ASSERT_EQ(::mkfifo(endName.constData(), 0600), 0);
        }
        if (row.end != End::Pipe) {
            ASSERT_EQ(::symlink(endName.constData(), settingsName.constData()), 0);
        }
        std::unique_ptr<EdTest::PipeWatch> watch;
        if (row.end != End::LinkToDevice) {
            watch = std::make_unique<EdTest::PipeWatch>(endName.toStdString());
        }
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
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        (void)EditorScene::runAs("editor_settings_file_start", options);
        const std::string terminal =
            ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
        if (watch != nullptr) {
            watch->stop();
            EXPECT_EQ(watch->readersSeen(), 0) << "the start opened the pipe and waited on it";
        }
        EXPECT_TRUE(ran) << "the editor ended before it started";
        // Told at the end, once the window has gone: the save was refused,
        // and why.
        EXPECT_EQ(messages.join(QLatin1Char('\n')).toStdString(),
                  "Settings Not Saved (Not a Regular File)! Changes are Lost at the Next Start.");
        // The terminal says so at the load and at the save, naming the entry
        // the user's link leads to.
        const std::string reason =
            (row.end == End::Pipe ? std::string() : endName.toStdString() + ": ") + "Not a regular file";
        for (const char* what :
             {"ZorvanEditorSetting::load - cannot load \"", "ZorvanEditorSetting::save - cannot save \""}) {
            const std::string told = what + options.settingsPath.toStdString() + "\": " + reason;
            EXPECT_EQ(esfsLinesWith(terminal, told).size(), 1u) << terminal;
        }
        EXPECT_EQ(esfsLinesWith(terminal, "Operation not permitted"), std::vector<std::string>()) << terminal;
        struct stat st {};
        ASSERT_EQ(::lstat(endName.constData(), &st), 0);
        EXPECT_TRUE(row.end == End::LinkToDevice ? S_ISCHR(st.st_mode) : S_ISFIFO(st.st_mode));
        ASSERT_EQ(::lstat(settingsName.constData(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), row.end != End::Pipe);
    }
}

}  // namespace
