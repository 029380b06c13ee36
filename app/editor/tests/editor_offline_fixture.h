#pragma once

// The editor of a test as the program builds it, offline: QZ6 system data in
// a temporary product folder, no network interface to look for a console
// on, the GUI and the "System" thread made but not started. Each test
// starts them (EdTest::startClient) when it needs the editor running; the
// tear-down closes the last window and ends the thread, then the GUI.

#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanEditorSeams.h"

#include "devctrl_test_support.h"
#include "editor_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace EdTest {

class OfflineEditorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(session.result, 0u);
        ZORVAN::ZorvanEditorSeams::instance().networkInterfaces = [] {
            return QVector<ZORVAN::EditorNetworkInterface>();
        };
        setup = std::make_unique<dctest::ProductSetup>(true);
        ASSERT_EQ(setup->loadResult, 0u);
        gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
        system = std::make_unique<ZORVAN::ZorvanClientSystemThread>(0);
    }
    void TearDown() override
    {
        endEditor(gui, system, setup);
    }

    Session session;
    std::unique_ptr<dctest::ProductSetup> setup;
    std::unique_ptr<ZORVAN::ZorvanClientGUI> gui;
    std::unique_ptr<ZORVAN::ZorvanClientSystemThread> system;
};

}  // namespace EdTest
