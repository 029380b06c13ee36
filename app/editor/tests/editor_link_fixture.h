#pragma once

// The fixture of the editor link tests: the editor's client started offline
// (no adapter offered to the user) with its sync thread seeing the given
// adapters, its discovery on a UDP port of the test's own (free a moment
// before, never the fixed one that another test program may hold), and a
// stand-in console's Property field and peer; what the link tests share to
// drive them (a message to "Sync", the console's folders).

#include "ZorvanClientGUI.h"
#include "ZorvanClientSyncThread.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanEditorSeams.h"

#include "devctrl_test_support.h"
#include "editor_console_memory.h"
#include "editor_console_property.h"
#include "editor_test_support.h"
#include "zv_sync_message.h"

#include "comctrl_ConsolePeer.h"
#include "hsdp_manage.h"
#include "udp_test_peer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace EdTest {

class LinkFixture : public ::testing::Test {
protected:
    // Call from SetUp under ASSERT_NO_FATAL_FAILURE.
    void startEditor(ZORVAN::ZorvanClientSyncThread::AdapterLister adapters)
    {
        ASSERT_EQ(session.result, 0u);
        discoveryPort = hsdptest::freeUdpPort(hsdptest::ipv4(0, 0, 0, 0));
        ASSERT_NE(discoveryPort, 0);
        hsdp_setDiscoveryPort(discoveryPort);
        ZORVAN::ZorvanEditorSeams::instance().networkInterfaces = [] {
            return QVector<ZORVAN::EditorNetworkInterface>();
        };
        ZORVAN::ZorvanClientSyncThread::setAdapterLister(adapters);
        setup = std::make_unique<dctest::ProductSetup>(true);
        ASSERT_EQ(setup->loadResult, 0u);
        ASSERT_EQ(property.loadResult, 0u);
        gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
        system = std::make_unique<ZORVAN::ZorvanClientSystemThread>(0);
        ASSERT_EQ(startClient(*gui, *system), 0u);
        ASSERT_TRUE(waitStarted(*gui));
    }
    void TearDown() override
    {
        peer.stop();
        endEditor(gui, system, setup);
        ZORVAN::ZorvanClientSyncThread::setAdapterLister(nullptr);
        ZORVAN::ZorvanClientSyncThread::setConsolePort(0);
        hsdp_setDiscoveryPort(0);
    }

    // Sends "Sync" a message of the texts (name, value) and waits until the
    // thread has taken it; the OR of the results.
    static HResult send(const std::vector<std::pair<const char*, const char*>>& texts) { return zvSendToSync(texts); }

    // The stand-in console's folder of that name, under the test's root.
    std::string consoleFolder(const char* name) const { return setup->root + "/console/" + name; }
    // Gives the stand-in console its four folders (scene banks A and B,
    // library banks A and B), each made empty (but for a ".keep" file)
    // under consoleFolder and holding up to 1000 files.
    void addConsoleFolders(ComControl::ConsolePeerConfig& config) const
    {
        const struct {
            const char* channel;
            const char* name;
        } folders[] = {{"S_A", "SceneA"}, {"S_B", "SceneB"}, {"L_A", "LibraryA"}, {"L_B", "LibraryB"}};
        for (const auto& f : folders) {
            const std::string path = consoleFolder(f.name);
            dctest::writeFile(path + "/.keep", "");
            config.folders.push_back({f.channel, f.name, path, 1000});
        }
    }

    // The whole QZ6 memory of the stand-in console, made on first use. It
    // lives as long as the fixture: the stand-in serves it from its own
    // thread until it stops in TearDown, so a memory of the test's own body
    // would go while the stand-in may still read it.
    ConsoleMemory& consoleMemory()
    {
        if (m_consoleMemory == nullptr) {
            m_consoleMemory = std::make_unique<ConsoleMemory>();
        }
        return *m_consoleMemory;
    }

    // The discovery's UDP port in this test.
    std::uint16_t discoveryPort = 0;
    Session session;
    ConsoleProperty property;

private:
    std::unique_ptr<ConsoleMemory> m_consoleMemory;  // goes after the stand-in (below)

protected:
    ComControl::ConsolePeer peer;
    std::unique_ptr<dctest::ProductSetup> setup;
    std::unique_ptr<ZORVAN::ZorvanClientGUI> gui;
    std::unique_ptr<ZORVAN::ZorvanClientSystemThread> system;
};

}  // namespace EdTest
