// The whole editor opened and closed as the program does it, with the model
// framework's handle checks on: at the close the views and the window let go
// of their handles before the GUI model's cores go, so no handle is left
// behind when its model goes.

#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorSeams.h"

#include "Private_ModelData.h"
#include "devctrl_test_support.h"
#include "editor_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

// The handle checks on while it lives, then as they were: set here, never
// through the environment of the whole run.
class HandleChecksOn {
public:
    HandleChecksOn() : m_was(ModelFramework::handleChecksEnabled()) { ModelFramework::setHandleChecks(true); }
    ~HandleChecksOn() { ModelFramework::setHandleChecks(m_was); }
    HandleChecksOn(const HandleChecksOn&) = delete;
    HandleChecksOn& operator=(const HandleChecksOn&) = delete;

private:
    bool m_was;
};

class EditorClose : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(session.result, 0u);
        ZORVAN::ZorvanEditorSeams::instance().networkInterfaces = [] {
            return QVector<ZORVAN::EditorNetworkInterface>();
        };
        setup = std::make_unique<dctest::ProductSetup>(true);
        ASSERT_EQ(setup->loadResult, 0u);
    }
    void TearDown() override
    {
        EdTest::endEditor(gui, system, setup);
    }
    // Starts the editor and waits until its screens are up and bound.
    void open()
    {
        gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
        system = std::make_unique<ZORVAN::ZorvanClientSystemThread>(0);
        ASSERT_EQ(EdTest::startClient(*gui, *system), 0u);
        ASSERT_TRUE(EdTest::waitStarted(*gui));
        ASSERT_TRUE(EdTest::waitFor([&] { return gui->mainWindow()->isBound(8); }, 20000));
        ASSERT_NE(gui->currentViewOfLayer(QStringLiteral("LayerEditorChStrip")), nullptr);
    }
    // Closes it the way the program does: the last window's close, then the
    // system thread and the GUI go.
    void close()
    {
        gui->onCloseLastWindow();
        system.reset();
        gui.reset();
    }
    EdTest::Session session;
    std::unique_ptr<dctest::ProductSetup> setup;
    std::unique_ptr<ZORVAN::ZorvanClientGUI> gui;
    std::unique_ptr<ZORVAN::ZorvanClientSystemThread> system;
};

TEST_F(EditorClose, NoModelHandleIsLeftWhenItsModelGoes)
{
    HandleChecksOn checks;
    const std::uint32_t before = ModelFramework::handleCheckFindings();
    ASSERT_NO_FATAL_FAILURE(open());
    // Bound widgets hold handles while the editor runs.
    UIWidgets::View* strips = gui->currentViewOfLayer(QStringLiteral("LayerEditorChStrip"));
    bool bound = false;
    for (UIWidgets::PAWidget* w : strips->findChildren<UIWidgets::PAWidget*>()) {
        bound = bound || w->modelData(0) != nullptr;
    }
    EXPECT_TRUE(bound);
    close();
    EXPECT_EQ(ModelFramework::handleCheckFindings(), before);
}

// The views and the model released while the editor runs (the memory
// closed): no view instance is left, the menus hold no parameter and no
// handle is left over; the close after it finds nothing more to report.
TEST_F(EditorClose, ReleasedModelsLeaveNoViewAndTheMenusUnbound)
{
    HandleChecksOn checks;
    const std::uint32_t before = ModelFramework::handleCheckFindings();
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(gui->releaseViews(), 0u);
    EXPECT_EQ(ModelFramework::handleCheckFindings(), before);
    EXPECT_FALSE(gui->mainWindow()->isBound(8));
    EXPECT_EQ(gui->currentViewOfLayer(QStringLiteral("LayerEditorChStrip")), nullptr);
    EXPECT_EQ(gui->core(0), nullptr);
    close();
    EXPECT_EQ(ModelFramework::handleCheckFindings(), before);
}

}  // namespace
