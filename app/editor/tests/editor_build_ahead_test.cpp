// The editor's screens built ahead: once the memory is ready the screens a
// user opens all the time are built, hidden and unopened, the pictures they
// show first are decoded beside them, and a screen built so opens as one
// built at its opening does. The screens the canvas keeps without showing
// them (built ahead, or closed) wait outside its widget tree, so that a
// repaint of the canvas reaches only the screens on show, and come back
// into it as they open.

#include "ZorvanCanvasProxy.h"
#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanClientViewRegistry.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorWindow.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanResources.h"

#include "devctrl_test_support.h"
#include "editor_offline_fixture.h"
#include "editor_test_support.h"

#include "gui_Painting.h"
#include "gui_View.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QVector>

#include <gtest/gtest.h>

namespace {

class EditorBuildAhead : public EdTest::OfflineEditorFixture {
protected:
    // The editor's list of screens to build ahead and of their pictures.
    void listScreensAhead()
    {
        gui->setPicturesToDecodeAhead(ZORVAN::editorPicturesToDecodeAhead());
        gui->setViewsToBuildAhead(ZORVAN::editorViewsToBuildAhead());
    }
    // Starts the editor and waits until the listed screens are built ahead;
    // false when they were not within the bound.
    bool startAndWaitBuiltAhead()
    {
        QSignalSpy built(gui.get(), &ZORVAN::ZorvanGUISystem::viewsBuiltAhead);
        return EdTest::startClient(*gui, *system) == 0u &&
               EdTest::waitFor([&] { return system->info("MMSState") == 1; }, 60000) &&
               (built.count() > 0 || built.wait(300000));
    }
    bool buildAhead()
    {
        listScreensAhead();
        return startAndWaitBuiltAhead();
    }
    // Opens a screen as its bookmark does: the screen, or null.
    UIWidgets::View* open(const char* name)
    {
        const QVariantMap bookmark{{QStringLiteral("_Reason"), QStringLiteral("Bookmark")}};
        UIWidgets::ViewHolder* holder = gui->viewHolder(QLatin1String(name));
        return holder != nullptr && gui->openView(QLatin1String(name), bookmark, false) == 0u ? holder->view()
                                                                                              : nullptr;
    }
};

// Counts the events of one type a widget receives.
class EditorBuildAheadEvents : public QObject {
public:
    explicit EditorBuildAheadEvents(QEvent::Type type) : m_type(type) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        count += event->type() == m_type ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
    int count = 0;

private:
    QEvent::Type m_type;
};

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

// The editor with its screens built ahead, its main window and its canvas.
class EditorBuildAheadCanvas : public EditorBuildAhead {
protected:
    void SetUp() override
    {
        EditorBuildAhead::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(tree.result, H_OK);
        ASSERT_TRUE(buildAhead());
        window = gui->mainWindow();
        ASSERT_NE(window, nullptr);
        canvas = window->canvas();
        ASSERT_NE(canvas, nullptr);
        // The start's screens that close with an animation leave the canvas
        // at the animation's end, and the opening splash goes once the start
        // is through (later on a loaded machine); until then they may cover
        // the screens the tests open.
        ASSERT_TRUE(QTest::qWaitFor([this] { return onlyShownInCanvas(); }, 60000));
    }
    // Whether every screen in the canvas is the one its layer shows, the
    // opening splash gone.
    bool onlyShownInCanvas() const
    {
        for (UIWidgets::View* view : canvas->findChildren<UIWidgets::View*>()) {
            const QString name = view->viewInfo()->viewName();
            if (gui->layer(view->viewInfo()->layerName())->currentView() != name ||
                (name == QLatin1String("View_OpeningSplash") && view->isVisible())) {
                return false;
            }
        }
        return true;
    }

    EditorBuildAheadPictures tree;
    ZORVAN::ZorvanClientWindow* window = nullptr;
    ZORVAN::ZorvanEditorWindow* canvas = nullptr;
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
    listScreensAhead();
    EXPECT_FALSE(gui->isBuildingAhead());  // not before the memory is ready
    ASSERT_TRUE(startAndWaitBuiltAhead());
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
    for (const char* name : {"View_SelChView", "View_SelChEQ", "View_ServiceMeter"}) {
        SCOPED_TRACE(name);
        UIWidgets::View* built = gui->viewHolder(QLatin1String(name))->view();
        const UIWidgets::GUIResourceCache::FirstPaints before = pictures.firstPaints();
        ASSERT_EQ(open(name), built);  // the screen built ahead, not a new one
        UIWidgets::ViewHolder* holder = gui->viewHolder(QLatin1String(name));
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

// The screens built ahead and not shown wait outside the canvas's widget
// tree, hidden, still screens of the editor's GUI system; every screen left
// in the canvas is one a layer shows. A repaint of the canvas does not
// reach a waiting screen: a move it has pending (Qt sends a hidden widget's
// move when the render of its window, or its showing, comes) is not sent
// by the repaint, only by the screen's opening.
TEST_F(EditorBuildAheadCanvas, ScreensNotShownWaitOutsideTheCanvasAndItsRepaintsReachOnlyTheShownOnes)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (UIWidgets::View* view : canvas->findChildren<UIWidgets::View*>()) {
        SCOPED_TRACE(view->viewInfo()->viewName().toStdString());
        EXPECT_EQ(gui->layer(view->viewInfo()->layerName())->currentView(), view->viewInfo()->viewName());
    }
    for (const QString& name : ZORVAN::editorViewsToBuildAhead()) {
        SCOPED_TRACE(name.toStdString());
        UIWidgets::ViewHolder* holder = gui->viewHolder(name);
        ASSERT_NE(holder, nullptr);
        UIWidgets::View* view = holder->view();
        ASSERT_NE(view, nullptr);
        if (gui->layer(holder->info().layerName())->currentView() == name) {
            continue;
        }
        EXPECT_TRUE(view->isHidden());
        EXPECT_FALSE(canvas->isAncestorOf(view));
        EXPECT_EQ(view->guiSystem(), static_cast<UIWidgets::IGUISystem*>(gui.get()));
    }

    UIWidgets::View* eq = gui->viewHolder(QStringLiteral("View_SelChEQ"))->view();
    ASSERT_NE(eq, nullptr);
    ASSERT_TRUE(eq->isHidden());
    EditorBuildAheadEvents moves(QEvent::Move);
    eq->installEventFilter(&moves);
    // Moved and back while hidden: its move waits to be sent.
    const QPoint at = eq->pos();
    eq->move(at + QPoint(1, 0));
    eq->move(at);
    auto* proxy = dynamic_cast<ZORVAN::ZorvanCanvasProxy*>(window->view()->target());
    ASSERT_NE(proxy, nullptr);
    const int renders = proxy->canvasRenders();
    window->view()->viewport()->repaint();
    EXPECT_GT(proxy->canvasRenders(), renders);
    EXPECT_EQ(moves.count, 0);
    ASSERT_EQ(open("View_SelChEQ"), eq);
    EXPECT_GE(moves.count, 1);
    eq->removeEventFilter(&moves);
}

// A screen opens in its container, shown on top at its centre; closed, it
// waits outside the canvas; opened again it shows as it showed the first
// time, its widgets bound to the models they were bound to. Its font and
// palette stay as they were on the way: no widget of it is told of a change
// (which would have every widget of the screen lay itself out again). The
// canvas's focus goes to the widget it went to at the first opening, and
// Tab goes through the screen's widgets in the order it went.
TEST_F(EditorBuildAheadCanvas, AClosedScreenWaitsOutsideTheCanvasAndOpensAgainAsItShowedBefore)
{
    for (const char* name : {"View_SelChEQ", "View_ServiceMeter"}) {
        SCOPED_TRACE(name);
        UIWidgets::View* view = open(name);
        ASSERT_NE(view, nullptr);
        const auto shownInCanvas = [&] {
            EXPECT_EQ(view->parentWidget(), window->consoleArea());
            EXPECT_TRUE(view->isVisible());
            const QPoint centre = view->mapTo(canvas, view->rect().center());
            QWidget* top = canvas->childAt(centre);
            const UIWidgets::View* over = nullptr;
            for (QWidget* w = top; w != nullptr && over == nullptr; w = w->parentWidget()) {
                over = qobject_cast<UIWidgets::View*>(w);
            }
            EXPECT_TRUE(top == view || view->isAncestorOf(top))
                << "at the centre: "
                << (over != nullptr ? over->viewInfo()->viewName().toStdString()
                                    : std::string(top != nullptr ? top->metaObject()->className() : "nothing"));
        };
        const auto models = [&] {
            QVector<const void*> bound;
            for (const UIWidgets::PAWidget* w : view->findChildren<UIWidgets::PAWidget*>()) {
                bound << w->model() << w->secondaryModel();
            }
            return bound;
        };
        const auto tabOrder = [&] {
            QList<QWidget*> order;
            for (QWidget* w = view->nextInFocusChain(); w != view && order.size() < 100000; w = w->nextInFocusChain()) {
                if (view->isAncestorOf(w)) {
                    order << w;
                }
            }
            return order;
        };
        shownInCanvas();
        // The canvas's keys go to the widget the opening gave the focus.
        QWidget* focused = canvas->focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(view->isAncestorOf(focused));
        const QList<QWidget*> order = tabOrder();
        const QRect place = view->geometry();
        const QImage first = view->grab().toImage();
        const QVector<const void*> bound = models();
        EditorBuildAheadEvents fonts(QEvent::FontChange);
        EditorBuildAheadEvents palettes(QEvent::PaletteChange);
        const QList<QWidget*> widgets = view->findChildren<QWidget*>() << view;
        for (QWidget* w : widgets) {
            w->installEventFilter(&fonts);
            w->installEventFilter(&palettes);
        }
        ASSERT_EQ(gui->closeView(view->viewInfo()->layerName(), QString(), false), 0u);
        EXPECT_TRUE(view->isHidden());
        EXPECT_FALSE(canvas->isAncestorOf(view));
        EXPECT_EQ(view->guiSystem(), static_cast<UIWidgets::IGUISystem*>(gui.get()));
        ASSERT_EQ(open(name), view);
        shownInCanvas();
        EXPECT_EQ(view->geometry(), place);
        EXPECT_EQ(view->grab().toImage(), first);
        EXPECT_EQ(models(), bound);
        EXPECT_EQ(canvas->focusWidget(), focused);
        EXPECT_EQ(tabOrder(), order);
        EXPECT_EQ(fonts.count, 0);
        EXPECT_EQ(palettes.count, 0);
        for (QWidget* w : widgets) {
            w->removeEventFilter(&fonts);
            w->removeEventFilter(&palettes);
        }
    }
}

}  // namespace
