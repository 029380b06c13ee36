// The editor's screens built ahead: once the memory is ready every console
// screen of the list is built, hidden and unopened, the pictures of the most
// used ones are decoded beside them, and a screen built so opens as one
// built at its opening does.

#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanClientViewRegistry.h"
#include "ZorvanEditorSeams.h"

#include "devctrl_test_support.h"
#include "editor_test_support.h"

#include "gui_Painting.h"
#include "gui_View.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class EditorBuildAhead : public ::testing::Test {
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
        if (gui != nullptr) {
            gui->onCloseLastWindow();
        }
        system.reset();
        gui.reset();
        setup.reset();
        ZORVAN::ZorvanEditorSeams::reset();
    }

    EdTest::Session session;
    std::unique_ptr<dctest::ProductSetup> setup;
    std::unique_ptr<ZORVAN::ZorvanClientGUI> gui;
    std::unique_ptr<ZORVAN::ZorvanClientSystemThread> system;
};

// The list: the four most used screens first, then every other console
// screen the editor keeps between openings, each once; none of the
// editor's own.
TEST(EditorBuildAheadList, TheMostUsedScreensFirstThenEveryPersistentConsoleScreen)
{
    const QStringList views = ZORVAN::editorViewsToBuildAhead();
    ASSERT_GE(views.size(), 4);
    EXPECT_EQ(views.mid(0, 4), (QStringList{QStringLiteral("View_SelChEQ"), QStringLiteral("View_ServiceMeter"),
                                            QStringLiteral("View_ServiceScene"), QStringLiteral("View_ServiceLibrary")}));
    std::size_t count = 0;
    const ZORVAN::ZorvanViewRow* rows = ZORVAN::editorViewRows(&count);
    int wanted = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const QString name = QLatin1String(rows[i].view);
        const bool ahead = rows[i].make != nullptr && rows[i].persistent && !rows[i].editorCourse;
        wanted += ahead ? 1 : 0;
        EXPECT_EQ(views.count(name), ahead ? 1 : 0) << rows[i].view;
    }
    EXPECT_EQ(views.size(), wanted);
    EXPECT_FALSE(ZORVAN::editorPicturesToDecodeAhead().isEmpty());
}

// Every real console screen of the list built ahead: hidden, no layer
// showing it, the decoding of the pictures ended; the EQ page and the meter
// screen then open as the user opens them.
TEST_F(EditorBuildAhead, EveryListedScreenIsBuiltHiddenAndOpensLikeAnother)
{
    UIWidgets::GUIResourceCache& pictures = UIWidgets::GUIResourceCache::instance();
    gui->setPicturesToDecodeAhead(ZORVAN::editorPicturesToDecodeAhead());
    gui->setViewsToBuildAhead(ZORVAN::editorViewsToBuildAhead());
    EXPECT_FALSE(gui->isBuildingAhead());  // not before the memory is ready
    QSignalSpy built(gui.get(), &ZORVAN::ZorvanGUISystem::viewsBuiltAhead);
    ASSERT_EQ(EdTest::startClient(*gui, *system), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->info("MMSState") == 1; }, 60000));
    ASSERT_TRUE(built.count() > 0 || built.wait(300000));
    EXPECT_FALSE(gui->isBuildingAhead());
    EXPECT_FALSE(pictures.isDecodingAhead());
    for (const QString& name : ZORVAN::editorViewsToBuildAhead()) {
        SCOPED_TRACE(name.toStdString());
        UIWidgets::ViewHolder* holder = gui->viewHolder(name);
        ASSERT_NE(holder, nullptr);
        ASSERT_NE(holder->view(), nullptr);
        // Only a screen the start opened itself shows (the message strip).
        if (gui->layer(holder->info().layerName())->currentView() != name) {
            EXPECT_TRUE(holder->view()->isHidden());
            EXPECT_GE(gui->builtAheadMs(name), 0.0);
        }
    }
    for (const char* name : {"View_SelChEQ", "View_ServiceMeter"}) {
        SCOPED_TRACE(name);
        UIWidgets::View* before = gui->viewHolder(QLatin1String(name))->view();
        ASSERT_EQ(gui->openView(QLatin1String(name), QVariantMap(), false), 0u);
        UIWidgets::ViewHolder* holder = gui->viewHolder(QLatin1String(name));
        EXPECT_EQ(holder->view(), before);  // the screen built ahead, not a new one
        EXPECT_FALSE(holder->view()->isHidden());
        EXPECT_EQ(gui->layer(holder->info().layerName())->currentView(), QLatin1String(name));
        QImage image(holder->view()->size(), QImage::Format_ARGB32_Premultiplied);
        holder->view()->render(&image);
    }
}

}  // namespace
