// File > Manage Library/Scene of the real main window, offline: the entry
// opens the manager window (application-modal, the main window refusing
// file drops while it is open) and nothing while the editor is
// synchronised with a console; closing the manager gives the drops back.

#include "LibSceneManager/ZorvanEditorLibrarySceneManagerWnd.h"
#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorSeams.h"

#include "devctrl_test_support.h"
#include "editor_test_support.h"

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
        if (gui != nullptr) {
            gui->onCloseLastWindow();
        }
        system.reset();
        gui.reset();
        setup.reset();
        ZORVAN::ZorvanClientWindow::hooks().makeManager = savedMaker;
        ZORVAN::ZorvanEditorSeams::reset();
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

}  // namespace
