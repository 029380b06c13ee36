#pragma once

// Set-up of the editor frame tests: the QZ6 memory registered with the
// broker, the editor's GUI system with its model built (as after start-up,
// offline) and bounded waits for the 30 ms delivery.

#include "ZorvanClientGUI.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanResources.h"

#include "editor_test_support.h"
#include "zorvancore_test_support.h"

#include "SystemInfo.h"
#include "ThreadRepository.h"
#include "ZorvanGUIBridgeThread.h"
#include "faderbank_DCAChList.h"
#include "wmsg_WarningManager.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace FrameTest {

inline const TMS::SystemInfoDefinition* frameInfo()
{
    static const TMS::SystemInfoDefinition info[] = {
        {"ProductState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "9", "0"},
        {"RunMode", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "9", "0"},
        {"DebugState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "9", "0"},
        {"MMSState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "9", "0"},
        {"EditorState", 1, 0, TMS::SYSINFO_TYPE_UINT32, "0", "9", "0"},
    };
    return info;
}

// The picture tree, for a test that looks at the strips' pictures:
// registered for the test when no test before it left it registered (so
// that the test passes alone and in any order), and taken down after.
class FramePictures {
public:
    FramePictures()
    {
        if (own) {
            result = ZORVAN::registerResources();
        }
    }
    ~FramePictures()
    {
        if (own) {
            ZORVAN::unregisterResources();
        }
    }
    FramePictures(const FramePictures&) = delete;
    FramePictures& operator=(const FramePictures&) = delete;
    const bool own = !QFile::exists(QStringLiteral(":/Editor/ChStrip/On/chstrip_bt_ch_off"));
    HResult result = 0;
};

// The editor GUI system on the QZ6 memory, model built (MMSState 1).
class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The memory brings up the thread system (and takes it down at its
        // end); the session brings the rest.
        ASSERT_EQ(session.result, 0u);
        memory = std::make_unique<zctest::CoreMemory>("QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6, true);
        ZORVAN::ZorvanEditorSeams::instance().networkInterfaces = [] {
            return QVector<ZORVAN::EditorNetworkInterface>();
        };
        ASSERT_EQ(memory->result, 0u);
        gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
        bridge = std::make_unique<ZORVAN::ZorvanGUIBridgeThread>();
        ASSERT_EQ(bridge->initialize("GUIBridge", 0, 3, 20000, 20000, 100, 100,
                                     TMS::AbstractMessage::getEmptyParameterMap()),
                  0u);
        TMS::TMSMutex mutex("FrameInfo");
        TMS::SystemInfo info;
        ASSERT_EQ(info.attach(&mutex), 0u);
        ASSERT_EQ(info.define(frameInfo(), 5), 0u);
        ASSERT_EQ(bridge->copySystemInfo(info), 0u);
        (void)bridge->isSystemInfoChanged("MMSState", 0, true);
        ASSERT_EQ(gui->attachModel(nullptr, bridge.get()), 0u);
        setInfo({{"MMSState", 1}});
        ASSERT_NE(gui->core(0), nullptr);
    }
    void TearDown() override
    {
        if (gui != nullptr) {
            gui->onCloseLastWindow();
        }
        gui.reset();
        bridge.reset();
        FaderBank::DCAChList::getInstance().resetForTest();
        WMSG::WarningManager::getInstance().release();
        ZORVAN::ZorvanEditorSeams::reset();
        memory.reset();
    }
    void setInfo(std::initializer_list<std::pair<const char*, std::uint32_t>> values)
    {
        std::vector<TMS::SystemInfoChange> changes;
        for (const auto& v : values) {
            changes.push_back({v.first, 0, HVariant(v.second)});
        }
        ASSERT_EQ(bridge->updateSystemInfo(changes), 0u);
        (void)gui->onChangeSystemInfo();
    }
    // Writes through the GUI model and delivers the change at once.
    void write(const char* address, const HVariant& value)
    {
        ASSERT_FALSE(hlib_failed(gui->writeParameter(address, value))) << address;
        (void)gui->onMemoryChangedEvent();
    }
    std::int32_t read(const char* address) { return gui->readParameter(address).toInt(); }
    void deliver() { (void)gui->onMemoryChangedEvent(); QCoreApplication::processEvents(); }

    EdTest::Session session{EdTest::Session::Runtime::None};
    std::unique_ptr<zctest::CoreMemory> memory;
    std::unique_ptr<ZORVAN::ZorvanClientGUI> gui;
    std::unique_ptr<ZORVAN::ZorvanGUIBridgeThread> bridge;
};

}  // namespace FrameTest
