// File > Manage Library/Scene of the real main window, offline: the entry
// opens the manager window (application-modal, the main window refusing
// file drops while it is open) and nothing while the editor is
// synchronised with a console; closing the manager gives the drops back.
// The synchronisation is also set the way the editor learns it: the system
// information "EditorState" 6 reaching the GUI.

#include "LibSceneManager/ZorvanEditorLibrarySceneManagerWnd.h"
#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorSeams.h"

#include "devctrl_test_support.h"
#include "editor_test_support.h"
#include "frame_test_support.h"

#include <QAction>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ManagerMenuEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(session.result, 0u);
        ZORVAN::ZorvanEditorSeams::instance().networkInterfaces = [] {
            return QVector<ZORVAN::EditorNetworkInterface>();
        };
        setup = std::make_unique<dctest::ProductSetup>(true);
        ASSERT_EQ(setup->loadResult, 0u);
        savedMaker = ZORVAN::ZorvanClientWindow::hooks().makeManager;
        ZORVAN::ZorvanClientWindow::hooks().makeManager = &ZORVAN::ZorvanEditorLibrarySceneManagerWnd::make;
        gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
        system = std::make_unique<ZORVAN::ZorvanClientSystemThread>(0);
    }
    void TearDown() override
    {
        EdTest::endEditor(gui, system, setup);
        ZORVAN::ZorvanClientWindow::hooks().makeManager = savedMaker;
    }

    EdTest::Session session;
    std::unique_ptr<dctest::ProductSetup> setup;
    std::unique_ptr<ZORVAN::ZorvanClientGUI> gui;
    std::unique_ptr<ZORVAN::ZorvanClientSystemThread> system;
    QWidget* (*savedMaker)(QWidget*) = nullptr;
};

TEST_F(ManagerMenuEntry, OpensTheModalManagerOnlyWhileNotSynchronised)
{
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    ASSERT_NE(w, nullptr);
    QAction* entry = w->action(QStringLiteral("actionManager"));
    ASSERT_NE(entry, nullptr);

    ASSERT_EQ(w->setSynchronized(true), 0u);
    w->onMenuSceneLibManager();
    EXPECT_EQ(w->findChild<ZORVAN::ZorvanEditorLibrarySceneManagerWnd*>(), nullptr);

    ASSERT_EQ(w->setSynchronized(false), 0u);
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    auto* manager = w->findChild<ZORVAN::ZorvanEditorLibrarySceneManagerWnd*>();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isVisible());
    EXPECT_EQ(manager->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(manager->windowTitle(), QStringLiteral("Manage Library/Scene"));
    EXPECT_FALSE(w->acceptDrops());
    manager->close();
    EXPECT_TRUE(w->acceptDrops());
    // The same window shows again.
    entry->trigger();
    EXPECT_EQ(w->findChildren<ZORVAN::ZorvanEditorLibrarySceneManagerWnd*>().size(), 1);
    EXPECT_TRUE(manager->isVisible());
    manager->close();
}

// The GUI system on the QZ6 memory, offline, with the manager's maker set
// before the main window is built (as at editor start-up).
class ManagerMenuEntryState : public FrameTest::EditorFixture {
protected:
    void SetUp() override
    {
        savedMaker = ZORVAN::ZorvanClientWindow::hooks().makeManager;
        ZORVAN::ZorvanClientWindow::hooks().makeManager = &ZORVAN::ZorvanEditorLibrarySceneManagerWnd::make;
        FrameTest::EditorFixture::SetUp();
    }
    void TearDown() override
    {
        FrameTest::EditorFixture::TearDown();
        ZORVAN::ZorvanClientWindow::hooks().makeManager = savedMaker;
    }
    QWidget* (*savedMaker)(QWidget*) = nullptr;
};

TEST_F(ManagerMenuEntryState, EditorState6OpensNothingAndState0OpensTheManager)
{
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    ASSERT_NE(w, nullptr);
    QAction* entry = w->action(QStringLiteral("actionManager"));
    ASSERT_NE(entry, nullptr);
    setInfo({{"EditorState", 6}});
    w->onMenuSceneLibManager();
    entry->trigger();
    EXPECT_EQ(w->findChild<ZORVAN::ZorvanEditorLibrarySceneManagerWnd*>(), nullptr);
    EXPECT_TRUE(w->acceptDrops());

    setInfo({{"EditorState", 0}});
    entry->trigger();
    auto* manager = w->findChild<ZORVAN::ZorvanEditorLibrarySceneManagerWnd*>();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->isVisible());
    EXPECT_FALSE(w->acceptDrops());
    manager->close();
    EXPECT_TRUE(w->acceptDrops());
}

}  // namespace
