// The core killed while it writes a backup or saves a project: the next
// start (the editor's: its one recovery, then the core) restores a readable
// memory.
#include "ZorvanFileListFacade.h"

#include "devctrl_test_support.h"

#include "mmsf_FieldCollection.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_StartRecoveryForQZ.h"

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

// How long the child waits for one backup or save, and the parent for one
// report of the child: generous, for a machine that other work keeps busy.
constexpr std::chrono::milliseconds kDccStepWait{120000};

// The child: starts the core, then writes fader values and asks for backups
// and project saves until it is killed. After each backup and each project
// save that the core has finished it writes one byte to `report`, so that the
// parent kills it at a point of the loop it knows, however fast the machine.
// The first report comes after the first backup, the second after the first
// save. Exit codes: 3 the core did not start, 4 the report pipe broke, 5 a
// backup or a save did not finish.
[[noreturn]] void dccChild(int report)
{
    TMS::TMSInitializer os;
    dctest::CoreRun core;
    if (hlib_failed(core.start())) {
        _exit(3);
    }
    const auto told = [report] {
        const char byte = 1;
        if (write(report, &byte, 1) != 1) {
            _exit(4);
        }
    };
    ZORVAN::ZorvanFileListFacade files;
    std::int32_t level = -1000;
    for (std::uint32_t round = 0;; ++round) {
        (void)dctest::writeValue(0, "InputChannel/Fader/Level", HVariant(level), {0, 0});
        // The password change writes the current backup at once.
        const std::string password = "pw" + std::to_string(round % 7);
        (void)dctest::writeValue(5, "UserAccount/QZ/Account/Password", HVariant(password.c_str(), 32), {0, 0, 0, 0});
        core.system.gui.clear();
        (void)dctest::sendCommand({{"CommandName", "Backup"}, {"Target", "System"}, {"Reason", "crash"}});
        if (!core.system.gui.waitForCommand("Re:Backup", kDccStepWait)) {
            _exit(5);
        }
        told();
        // The save is posted to the core: its end is the warning it raises.
        core.warnings->clear();
        (void)files.saveProject(nullptr, "Crash", "", round > 0 ? "Crash.qzf" : nullptr);
        if (!core.warnings->waitFor("WMID_FILE_SAVE_FINISH", kDccStepWait)) {
            _exit(5);
        }
        told();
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
    // Killed after the Nth report: from the second (a project saved) to a
    // few rounds later, while the next backup or save runs.
    std::uniform_int_distribution<int> reportsBeforeKill(2, 9);
    for (int run = 0; run < 4; ++run) {
        const int wanted = reportsBeforeKill(random);
        SCOPED_TRACE(testing::Message() << "run " << run << ", killed after report " << wanted);
        int pipes[2];
        ASSERT_EQ(0, pipe(pipes));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipes[0]);
            dccChild(pipes[1]);
        }
        close(pipes[1]);
        int reports = 0;
        while (reports < wanted) {
            pollfd wait{pipes[0], POLLIN, 0};
            char byte = 0;
            if (poll(&wait, 1, static_cast<int>(kDccStepWait.count())) != 1 || read(pipes[0], &byte, 1) != 1) {
                break;  // silent for too long, or ended
            }
            ++reports;
        }
        ASSERT_EQ(0, kill(child, SIGKILL));
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        close(pipes[0]);
        ASSERT_EQ(reports, wanted) << "the child reported " << reports << " finished steps, then "
                                   << (WIFEXITED(status) ? "ended with code " + std::to_string(WEXITSTATUS(status))
                                                         : std::string("fell silent"));
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    // The restart, through the editor's start (its one recovery, then the
    // core), restores the memory the child last backed up.
    TMS::TMSInitializer os;
    (void)MMSFUNC::recoverAtStartForQZ();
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
