// A project save through the device control that fails tells which file and
// why: an error line naming the project file and the system's reason (as
// strerror gives it) in the operation log, which the Log screen shows, and
// on the debug console as an error line, which the terminal shows; the
// product's own "save project file failed!" stays as it is.

#include "ZorvanDeviceControlThread.h"
#include "ZorvanFileListFacade.h"
#include "ZorvanSceneListFacade.h"

#include "devctrl_test_support.h"

#include "dbgc_console.h"
#include "fsw.h"
#include "fsw_faultinject.h"
#include "zv_operation_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

namespace {

using dctest::CoreRun;
using dctest::ProductSetup;

// Everything the debug console prints while it is registered.
class DcsfConsole : public DBGC::IOutputChannel {
public:
    HResult write(const char* text, std::uint32_t length) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_text.append(text, length);
        return 0;
    }
    std::string text()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_text;
    }

private:
    std::mutex m_lock;
    std::string m_text;
};

TEST(ZorvanDeviceControlSaveFailure, AFailedProjectSaveNamesTheFileAndTheSystemsReason)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    TMS::TMSInitializer os;
    const ZvTest::OperationLog log;
    ASSERT_EQ(log.result, 0u);
    DcsfConsole console;
    ASSERT_EQ(dbgc_addOutputChannel(&console), 0u);
    dbgc_setEnabled(true);
    struct Restore {
        DcsfConsole* console;
        ~Restore()
        {
            dbgc_setEnabled(false);
            (void)dbgc_removeOutputChannel(console);
        }
    } restore{&console};

    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    ZORVAN::ZorvanFileListFacade files;
    const std::string storage = setup.root + "/storage";
    const std::string target = storage + "/Show.qzf";

    // The disk is full when the finished project is to take its name.
    fsw_faultPlan plan;
    fsw_failEveryStepUnder(&plan, storage, FSW_STEP_RENAME, FSW_E_DISK_FULL);
    {
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        ASSERT_EQ(0u, files.saveProject(nullptr, "Show", "", nullptr));
        ASSERT_TRUE(dctest::waitUntil([&] { return !log.linesWith("cannot save").empty(); }));
    }
    EXPECT_GT(plan.failures.load(), 0u);
    EXPECT_FALSE(dctest::fileExists(target));

    const std::string line = "[E] ZorvanDeviceControlThread::finishProjectOperation - cannot save \"" + target +
                             "\": " + std::strerror(ENOSPC) + "\n";
    EXPECT_EQ(log.linesWith("cannot save"), std::vector<std::string>{line});
    EXPECT_NE(console.text().find(line), std::string::npos) << console.text();
    EXPECT_EQ(1u, dctest::logLines(core.dc(), "save project file failed!"));
}

// A scene store that the disk refuses names the scene and the scene file it
// was to write (not the temporary the store writes first), and the reason.
TEST(ZorvanDeviceControlSaveFailure, AFailedSceneStoreNamesTheSceneFileAndTheSystemsReason)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    TMS::TMSInitializer os;
    const ZvTest::OperationLog log;
    ASSERT_EQ(log.result, 0u);

    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    ZORVAN::ZorvanSceneListFacade scenes;
    ZORVAN::ZorvanSceneList* bankA = scenes.getSceneList(0);
    ASSERT_NE(nullptr, bankA);
    std::string folder;
    bankA->getPath(folder);
    ASSERT_FALSE(folder.empty());

    fsw_faultPlan plan;
    fsw_failEveryStepUnder(&plan, folder, FSW_STEP_CREATE | FSW_STEP_WRITE | FSW_STEP_RENAME, FSW_E_DISK_FULL);
    {
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        EXPECT_NE(0u, bankA->store("A01", "Refused", "", "", 0, 0, 0, 0));
    }
    EXPECT_GT(plan.failures.load(), 0u);

    const std::vector<std::string> lines = log.linesWith("cannot store");
    ASSERT_EQ(1u, lines.size());
    // "<head><32 hex digits>.qzs": <reason>" and nothing else: no second path.
    const std::string head = "[E] ZorvanSceneList::store - cannot store SCENE #A01 as \"" + folder + "/";
    const std::string tail = std::string(".qzs\": ") + std::strerror(ENOSPC) + "\n";
    ASSERT_EQ(head.size() + 32 + tail.size(), lines[0].size()) << lines[0];
    EXPECT_EQ(0u, lines[0].rfind(head, 0)) << lines[0];
    EXPECT_EQ(tail, lines[0].substr(head.size() + 32)) << lines[0];
    EXPECT_EQ(std::string::npos, lines[0].substr(head.size(), 32).find_first_not_of("0123456789ABCDEF")) << lines[0];
}

}  // namespace
