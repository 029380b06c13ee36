// The core killed while it writes a backup or saves a project: the next
// start restores a readable memory.
#include "ZorvanFileListFacade.h"

#include "devctrl_test_support.h"

#include "mmsf_FieldCollection.h"
#include "mmsf_ProjectFile.h"

#include <QDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <string>

namespace {

std::size_t dccThreadCount()
{
    return static_cast<std::size_t>(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The child: starts the core, tells the parent, then writes fader values and
// asks for backups and project saves until it is killed.
[[noreturn]] void dccChild(int ready)
{
    TMS::TMSInitializer os;
    dctest::CoreRun core;
    if (hlib_failed(core.start())) {
        _exit(3);
    }
    ZORVAN::ZorvanFileListFacade files;
    std::int32_t level = -1000;
    for (std::uint32_t round = 0;; ++round) {
        (void)dctest::writeValue(0, "InputChannel/Fader/Level", HVariant(level), {0, 0});
        // The password change writes the current backup at once.
        const std::string password = "pw" + std::to_string(round % 7);
        (void)dctest::writeValue(5, "UserAccount/QZ/Account/Password", HVariant(password.c_str(), 32), {0, 0, 0, 0});
        (void)dctest::sendCommand({{"CommandName", "Backup"}, {"Target", "System"}, {"Reason", "crash"}});
        (void)files.saveProject(nullptr, "Crash", "", round > 0 ? "Crash.qzf" : nullptr);
        if (round == 1) {
            // Both generations of every backup exist from here on.
            const char byte = 1;
            if (write(ready, &byte, 1) != 1) {
                _exit(4);
            }
        }
        if (level < -10) {
            ++level;
        }
    }
}

TEST(ZorvanDeviceControlCrash, KilledDuringBackupOrSaveRestartsWithReadableMemory)
{
    if (dccThreadCount() != 1) {
        GTEST_SKIP() << "needs a process of its own (run under CTest): other threads are running";
    }
    dctest::ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    std::mt19937 random(static_cast<std::uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        int pipes[2];
        ASSERT_EQ(0, pipe(pipes));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipes[0]);
            dccChild(pipes[1]);
        }
        close(pipes[1]);
        pollfd wait{pipes[0], POLLIN, 0};
        const int polled = poll(&wait, 1, 60000);
        char byte = 0;
        const bool ready = polled == 1 && read(pipes[0], &byte, 1) == 1;
        // A random point of the write loop.
        std::uniform_int_distribution<int> delay(0, 400);
        if (ready) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        }
        ASSERT_EQ(0, kill(child, SIGKILL));
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        close(pipes[0]);
        ASSERT_TRUE(ready) << "the core did not come up in the child";
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    // The restart restores the memory the child last backed up.
    TMS::TMSInitializer os;
    dctest::CoreRun core;
    ASSERT_EQ(0u, core.start());
    const std::int32_t fader = dctest::readValue(0, "InputChannel/Fader/Level", {0, 0}).toInt();
    EXPECT_GE(fader, -1000);
    EXPECT_LE(fader, -10);
    const std::string password = dctest::readText(5, "UserAccount/QZ/Account/Password", {0, 0, 0, 0});
    EXPECT_EQ(0u, password.rfind("pw", 0)) << password;
    // Every project file left in the storage opens.
    const QStringList projects = QDir(QString::fromStdString(setup.root + "/storage")).entryList({"*.qzf"}, QDir::Files);
    EXPECT_FALSE(projects.isEmpty())
        << QDir(QString::fromStdString(setup.root + "/storage"))
               .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
               .join(QLatin1Char(' '))
               .toStdString();
    for (const QString& name : projects) {
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::ProjectFile project;
        ASSERT_EQ(0u, project.initialize(&fields, (setup.root + "/storage").c_str()));
        EXPECT_EQ(0u, project.open(name.toUtf8().constData())) << name.toStdString();
    }
}

}  // namespace
