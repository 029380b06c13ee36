#pragma once

// The fixture that publishes the recorder stand-in behind the key services
// over the QZ6 memory and a console GUI system with the recorder's views as
// recording views.

#include "recorder_stand_in.h"

#include "Service/RecorderItemCacheList.h"

#include "ZorvanProductInfo.h"

#include "faderbank_DCAChList.h"
#include "wmsg_WarningManager.h"
#include "zv_raised_warnings.h"
#include "zorvancore_test_support.h"
#include "zorvangui_app.h"
#include "zorvangui_test_support.h"

#include <QSignalSpy>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace RecorderTest {

using RecorderWarnings = ZvTest::RaisedWarnings;

// The QZ6 memory, a console GUI system with recording views of the
// recorder's dialogs, and the stand-in published as the keys' recorder. The
// GUI comes first: the shared list, built when the console GUI registers,
// must never take the stand-in.
class RecorderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        ASSERT_EQ(memory.result, 0u);
        ZgTest::resetLogs();
        gui = std::make_unique<ZgTest::TestConsoleGUI>();
        screen = std::make_unique<ZgTest::Screen>(
            gui.get(), QStringList{QStringLiteral("View_ConfirmRecorder"), QStringLiteral("View_KeyboardRecorder"),
                                   QStringLiteral("View_FxSelectType"),
                                   QStringLiteral("View_KeyboardAuthorization"),
                                   QStringLiteral("View_ConfirmProgressBarSaveLoad")});
        warnings = std::make_unique<RecorderWarnings>();
        saved = ZORVAN::getKeyServices();
        ZORVAN::KeyServices services = saved;
        services.recorder = &recorder;
        ZORVAN::setKeyServices(services);
    }
    void TearDown() override
    {
        list.reset();
        ZORVAN::setKeyServices(saved);
        warnings.reset();
        screen.reset();
        gui.reset();
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
    }
    // A list over the stand-in, publishing into the Status field.
    ZORVAN::RecorderItemCacheList& makeList(bool publish = true)
    {
        list = std::make_unique<ZORVAN::RecorderItemCacheList>(publish, 0, 0, 0);
        return *list;
    }
    // The names of the rows in order, with "*" for a marked row.
    std::vector<std::string> rowNames() const
    {
        std::vector<std::string> names;
        for (const ZORVAN::RecorderItemCache& r : list->rows) {
            names.push_back(r.fileName + (r.isMarked() ? "*" : ""));
        }
        return names;
    }
    // Raises an event from a second thread and waits until the list has
    // handled it.
    void event(std::int32_t type)
    {
        QSignalSpy handled(list.get(), &ZORVAN::RecorderItemCacheList::notifyRecPlay);
        recorder.raiseFromThread(type);
        ASSERT_TRUE(handled.count() > 0 || handled.wait(20000));
        QCoreApplication::processEvents();
    }
    std::int64_t status(const char* path, std::initializer_list<std::uint32_t> indices = {0, 0, 0, 0})
    {
        return memory.num(7, path, indices);
    }
    std::string statusText(const char* path, std::initializer_list<std::uint32_t> indices = {0, 0, 0, 0})
    {
        return memory.text(7, path, indices);
    }

    zctest::CoreMemory memory{"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6, true};
    std::unique_ptr<ZgTest::TestConsoleGUI> gui;
    std::unique_ptr<ZgTest::Screen> screen;
    std::unique_ptr<RecorderWarnings> warnings;
    RecorderStandIn recorder;
    ZORVAN::KeyServices saved;
    std::unique_ptr<ZORVAN::RecorderItemCacheList> list;
};

}  // namespace RecorderTest
