// The editor's screens built ahead: once the memory is ready the screens a
// user opens all the time are built, hidden and unopened, the pictures they
// show first are decoded beside them, and a screen built so opens as one
// built at its opening does.

#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanClientViewRegistry.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanResources.h"

#include "devctrl_test_support.h"
#include "editor_offline_fixture.h"
#include "editor_test_support.h"

#include "gui_Painting.h"
#include "gui_View.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class EditorBuildAhead : public EdTest::OfflineEditorFixture {};

// The picture tree is process-wide: registered for one test only when
// nothing else has registered it.
struct EditorBuildAheadPictures {
    bool own = !QFile::exists(QStringLiteral(":/Service/svc_bg"));
    HResult result = own ? ZORVAN::registerResources() : H_OK;
    EditorBuildAheadPictures() = default;
    EditorBuildAheadPictures(const EditorBuildAheadPictures&) = delete;
    EditorBuildAheadPictures& operator=(const EditorBuildAheadPictures&) = delete;
    ~EditorBuildAheadPictures()
    {
        if (own) {
            ZORVAN::unregisterResources();
        }
    }
};

// The list: the six screens a user opens all the time (the sends page holds
// a strip for every sender), nothing else (every screen built ahead stays in
// memory, opened or not); the pictures decoded ahead are pictures the
// program has.
TEST(EditorBuildAheadList, OnlyTheMostUsedScreensAndPicturesTheProgramHas)
{
    EXPECT_EQ(ZORVAN::editorViewsToBuildAhead(),
              (QStringList{QStringLiteral("View_SelChView"), QStringLiteral("View_SelChEQ"),
                           QStringLiteral("View_SelChSendFrom"), QStringLiteral("View_ServiceMeter"),
                           QStringLiteral("View_ServiceScene"), QStringLiteral("View_ServiceLibrary")}));
    const QStringList pictures = ZORVAN::editorPicturesToDecodeAhead();
    EXPECT_FALSE(pictures.isEmpty());
    EXPECT_EQ(pictures.size(), QSet<QString>(pictures.begin(), pictures.end()).size());
    EditorBuildAheadPictures tree;
    ASSERT_EQ(tree.result, H_OK);
    for (const QString& path : pictures) {
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    }
}

// Every real console screen of the list built ahead: hidden, no layer
// showing it, the decoding of the pictures ended; the channel view, the EQ
// page and the meter screen then open as the user opens them, and their
// first paints read no picture from its file (the list holds what they
// show first), the channel view's finding every picture laid out (first in
// the list, within the bytes the pictures decoded ahead may take).
TEST_F(EditorBuildAhead, EveryListedScreenIsBuiltHiddenAndOpensLikeAnother)
{
    const EditorBuildAheadPictures tree;
    ASSERT_EQ(tree.result, H_OK);
    UIWidgets::GUIResourceCache& pictures = UIWidgets::GUIResourceCache::instance();
    // The cache is process-wide: what earlier tests painted or decoded
    // ahead (and the budget they used) is forgotten, as at a start. The
    // budget of the images laid out ahead is wide here: which pictures it
    // takes first depends on how the builds and the decoding thread
    // interleave (the budget's own rules are the cache's tests').
    pictures.clear();
    pictures.setDecodedAheadImageBytes(64 * 1024 * 1024);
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
    // The selected-channel view opens as its bookmark opens it (the editor's
    // home key leads to the overview).
    const QVariantMap bookmark{{QStringLiteral("_Reason"), QStringLiteral("Bookmark")}};
    for (const char* name : {"View_SelChView", "View_SelChEQ", "View_ServiceMeter"}) {
        SCOPED_TRACE(name);
        UIWidgets::View* built = gui->viewHolder(QLatin1String(name))->view();
        const UIWidgets::GUIResourceCache::FirstPaints before = pictures.firstPaints();
        ASSERT_EQ(gui->openView(QLatin1String(name), bookmark, false), 0u);
        UIWidgets::ViewHolder* holder = gui->viewHolder(QLatin1String(name));
        EXPECT_EQ(holder->view(), built);  // the screen built ahead, not a new one
        EXPECT_FALSE(holder->view()->isHidden());
        EXPECT_EQ(gui->layer(holder->info().layerName())->currentView(), QLatin1String(name));
        QImage image(holder->view()->size(), QImage::Format_ARGB32_Premultiplied);
        holder->view()->render(&image);
        const UIWidgets::GUIResourceCache::FirstPaints after = pictures.firstPaints();
        EXPECT_EQ(after.readByPaint, before.readByPaint);
        if (QLatin1String(name) == QLatin1String("View_SelChView")) {
            EXPECT_GT(after.laidOutAhead, before.laidOutAhead);
            EXPECT_EQ(after.laidOutByPaint, before.laidOutByPaint);
        }
    }
    pictures.clear();
}

}  // namespace
