/*
 * Tests the GUI system from opening views down to wrapping text. The view tests open, close and
 * refresh RecordingView objects through a TestGUISystem and read their counters. The widget tests
 * bind PAWidget slots to a loaded Memory, write to it, call process() and compare the slot indices
 * a CountingWidget noted; a widget has to be shown to hear of a change. The value mapper runs on
 * its own value, on FakeData or on a real parameter. The painting tests share a process-wide
 * cache, so they empty it before and after, and add or remove picture files to learn when a file
 * is read.
 */
#include "gui_test_support.h"

#include "gui_Debug.h"
#include "gui_GUISystem.h"
#include "gui_PAWidget.h"
#include "gui_Painting.h"
#include "gui_PanelEvents.h"
#include "gui_ValueMapper.h"
#include "gui_View.h"

#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Fontconfig keeps a cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer finds this function by its exact name, hence the C linkage. It reads one
    // "leak:" pattern per line and leaves out leaks whose call stack matches the pattern.
    return "leak:libfontconfig.so\n";
}

namespace {

using namespace UIWidgets;

// A view that records its hooks; onOpen may answer 10 (finish later).
class RecordingView : public View {
public:
    // The tests that check centring count on this size: the layer centres a view by the size it
    // has after construction.
    RecordingView(ViewInfo* info, QWidget* parent) : View(info, parent) { resize(400, 200); }
    HResult onOpen(const QRect& rect, QVariantMap& args) override
    {
        // The arguments are copied so that a test can look at them after the open has returned.
        lastArgs = args;
        setGeometry(rect);
        ++opens;
        return openResult;
    }
    HResult onOpened() override
    {
        ++openedCount;
        return 0;
    }
    HResult onRefresh() override
    {
        ++refreshes;
        return refreshResult;
    }
    HResult onClose() override
    {
        ++closes;
        return 0;
    }
    // Lets a test complete an open that onOpen answered with kLater, as a view would do itself
    // once it is ready.
    HResult finishOpening() { return opened(); }

    QVariantMap lastArgs;
    int opens = 0;
    int openedCount = 0;
    int refreshes = 0;
    int closes = 0;
    // Both results are set by a test on a view that already exists, so the test calls
    // instantiate() on the holder first and the open then uses that same view.
    HResult openResult = 0;
    HResult refreshResult = 0;
};

// The holders are registered by address and declared after the system, so they are destroyed
// before it. home and tools are persistent, setting is not; home and setting share LayerMain, so
// opening one replaces the other.
class ViewsTest : public ::testing::Test {
protected:
    ViewsTest()
        : system(nullptr, nullptr),
          home(nullptr, "LayerMain", "View_Home", true),
          setting(nullptr, "LayerMain", "View_Setting", false),
          tools(nullptr, "LayerToolBar", "View_Tools", true)
    {
        (void)GuiTest::app();
        // EXPECT is used because a fatal ASSERT returns from the function it stands in, which
        // GoogleTest does not allow in a constructor.
        EXPECT_EQ(system.addViewHolder(&home), 0u);
        EXPECT_EQ(system.addViewHolder(&setting), 0u);
        EXPECT_EQ(system.addViewHolder(&tools), 0u);
    }
    // The cast holds because the fixture's holders create RecordingView objects. The result is
    // null while a holder has no view, so open or instantiate it before following the pointer.
    RecordingView* view(ViewHolder& holder) { return static_cast<RecordingView*>(holder.view()); }

    GuiTest::TestGUISystem system;
    DefaultViewHolder<RecordingView> home;
    DefaultViewHolder<RecordingView> setting;
    DefaultViewHolder<RecordingView> tools;
};

TEST_F(ViewsTest, OpenOverAShownViewClosesItAndPassesItsName)
{
    ASSERT_EQ(system.openView(QStringLiteral("View_Home"), {}, false), 0u);
    EXPECT_EQ(system.main.currentView(), QStringLiteral("View_Home"));
    // The layer was empty before this first open, so there is no old view to name and the key is
    // absent rather than empty.
    EXPECT_FALSE(view(home)->lastArgs.contains(QStringLiteral("_OldViewName")));
    ASSERT_EQ(system.openView(QStringLiteral("View_Setting"), {}, false), 0u);
    EXPECT_EQ(system.main.currentView(), QStringLiteral("View_Setting"));
    EXPECT_EQ(view(setting)->lastArgs.value(QStringLiteral("_OldViewName")).toString(), QStringLiteral("View_Home"));
    EXPECT_EQ(view(home)->closes, 1);
    EXPECT_EQ(system.closed, QStringList{QStringLiteral("LayerMain/View_Home")});
    // The view is centred in the layer with the size it was created with.
    EXPECT_EQ(view(setting)->geometry(), QRect(QPoint(200, 163), QPoint(599, 362)));
}

// The last argument decides what a caller learns. With false the request runs at once and its
// result comes back; with true it is only queued and 0 says nothing about whether it will succeed.
TEST_F(ViewsTest, SentRequestsAnswerTheirOutcomePostedOnesZero)
{
    EXPECT_EQ(system.openView(QStringLiteral("View_Unknown"), {}, false), 0x80000000u);
    EXPECT_EQ(system.openView(QStringLiteral("View_Unknown"), {}, true), 0u);
    EXPECT_EQ(system.closeView(QStringLiteral("LayerNowhere"), QString(), false), 0x80000000u);
    ASSERT_EQ(system.openView(QStringLiteral("View_Home"), {}, false), 0u);
    // A view name that the layer does not show is refused and changes nothing.
    EXPECT_EQ(system.closeView(QStringLiteral("LayerMain"), QStringLiteral("View_Setting"), false), 0x80000000u);
    EXPECT_EQ(system.main.currentView(), QStringLiteral("View_Home"));
    // Notifying follows the same rule as closing: a named view has to be the one the layer shows.
    // A null name, as in the next call, means whatever view is shown there.
    EXPECT_EQ(system.notifyView({}, QStringLiteral("LayerMain"), QStringLiteral("View_Setting"), false), 0x80000000u);
    EXPECT_EQ(system.notifyView({}, QStringLiteral("LayerMain"), QString(), false), 0u);
    // Delivers the queued open of the unknown view here, while the system and its holders still
    // exist.
    QCoreApplication::processEvents();
}

TEST_F(ViewsTest, FailedOpenLeavesTheLayerEmpty)
{
    // Creates the view without opening it, so that its refresh can be made to fail before the open
    // begins.
    ASSERT_EQ(home.instantiate(), 0u);
    view(home)->refreshResult = 0x80000000u;
    // An open includes a refresh, and a refresh that fails makes the whole open fail with its
    // code. By then onOpen has run, so the layer's current view has to be empty again, and
    // onViewOpened must not be called.
    EXPECT_EQ(system.openView(QStringLiteral("View_Home"), {}, false), 0x80000000u);
    EXPECT_TRUE(system.main.currentView().isEmpty());
    EXPECT_TRUE(system.opened.isEmpty());
}

TEST_F(ViewsTest, ClosingALayerFirstClosesItsLaterChildLayers)
{
    ViewLayer earlyChild;
    ViewLayer popup;
    ViewLayer nested;
    // A child registered before its parent is not closed with it.
    system.course.layers();
    (void)earlyChild.init(QStringLiteral("LayerEarly"), QStringLiteral("LayerPopup"), 0, 0, 800, 480);
    (void)popup.init(QStringLiteral("LayerPopup"), QStringLiteral("LayerMain"), 0, 0, 800, 480);
    (void)nested.init(QStringLiteral("LayerNested"), QStringLiteral("LayerPopup"), 0, 0, 800, 480);
    ViewCourse other;
    QWidget container;
    ASSERT_EQ(other.init(QStringLiteral("Other"), &container), 0u);
    // The order of these three calls is what the test is about. The course then holds
    // LayerToolBar, LayerMain, LayerEarly, LayerPopup, LayerNested, and only layers after a parent
    // count as its children.
    ASSERT_EQ(system.course.addLayer(&earlyChild), 0u);
    ASSERT_EQ(system.course.addLayer(&popup), 0u);
    ASSERT_EQ(system.course.addLayer(&nested), 0u);
    DefaultViewHolder<RecordingView> popupView(nullptr, "LayerPopup", "View_Popup", true);
    DefaultViewHolder<RecordingView> nestedView(nullptr, "LayerNested", "View_Nested", true);
    DefaultViewHolder<RecordingView> earlyView(nullptr, "LayerEarly", "View_Early", true);
    ASSERT_EQ(system.addViewHolder(&popupView), 0u);
    ASSERT_EQ(system.addViewHolder(&nestedView), 0u);
    ASSERT_EQ(system.addViewHolder(&earlyView), 0u);
    ASSERT_EQ(system.openView(QStringLiteral("View_Home"), {}, false), 0u);
    ASSERT_EQ(system.openView(QStringLiteral("View_Popup"), {}, false), 0u);
    ASSERT_EQ(system.openView(QStringLiteral("View_Nested"), {}, false), 0u);
    ASSERT_EQ(system.openView(QStringLiteral("View_Early"), {}, false), 0u);
    // Forgets anything noted while the views were opened, so that the list below holds just the
    // closings caused by the next call.
    system.closed.clear();
    ASSERT_EQ(system.closeView(QStringLiteral("LayerMain"), QString(), false), 0u);
    // Closing LayerMain finds LayerPopup after it, and LayerPopup finds LayerNested after it, so
    // the deepest layer closes first. LayerEarly also names LayerPopup as its parent but stands
    // before it, so it is passed over.
    EXPECT_EQ(system.closed, (QStringList{QStringLiteral("LayerNested/View_Nested"),
                                          QStringLiteral("LayerPopup/View_Popup"),
                                          QStringLiteral("LayerMain/View_Home")}));
    EXPECT_EQ(earlyChild.currentView(), QStringLiteral("View_Early"));
    // Closing a layer that shows nothing succeeds.
    EXPECT_EQ(system.closeView(QStringLiteral("LayerMain"), QString(), false), 0u);
    (void)system.closeView(QStringLiteral("LayerEarly"), QString(), false);
}

TEST_F(ViewsTest, RefreshAllShownViewsAndRefuseAnEmptyName)
{
    ASSERT_EQ(system.openView(QStringLiteral("View_Home"), {}, false), 0u);
    ASSERT_EQ(system.openView(QStringLiteral("View_Tools"), {}, false), 0u);
    // Opening a view refreshes it too, so the counts are taken after the opens and compared as
    // differences.
    const int homeBefore = view(home)->refreshes;
    const int toolsBefore = view(tools)->refreshes;
    // A null name asks for the views shown in both layers. The empty but non-null name further
    // down is refused and refreshes nothing, so the two must not be treated alike.
    EXPECT_EQ(system.refreshView(QString(), false), 0u);
    EXPECT_EQ(view(home)->refreshes, homeBefore + 1);
    EXPECT_EQ(view(tools)->refreshes, toolsBefore + 1);
    EXPECT_EQ(system.refreshView(QStringLiteral(""), false), 0x80000000u);
    EXPECT_EQ(view(home)->refreshes, homeBefore + 1);
    // A named view refreshes only when it is shown.
    EXPECT_EQ(system.refreshView(QStringLiteral("View_Setting"), false), 0u);
    EXPECT_EQ(system.refreshView(QStringLiteral("View_Home"), false), 0u);
    EXPECT_EQ(view(home)->refreshes, homeBefore + 2);
}

TEST_F(ViewsTest, PostedOpensDoNothingAfterShutdownBegins)
{
    EXPECT_EQ(system.openView(QStringLiteral("View_Home"), {}, true), 0u);
    // The posted open has only been queued at this point. It takes effect when processEvents()
    // delivers it.
    EXPECT_TRUE(system.main.currentView().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(system.main.currentView(), QStringLiteral("View_Home"));
    ASSERT_EQ(system.closeView(QStringLiteral("LayerMain"), QString(), false), 0u);
    ASSERT_EQ(system.setShuttingDown(), 0u);
    // Once shutdown has begun a posted open is still answered with 0, but delivering the events
    // opens nothing. A caller cannot tell the difference from the result.
    EXPECT_EQ(system.openView(QStringLiteral("View_Home"), {}, true), 0u);
    QCoreApplication::processEvents();
    EXPECT_TRUE(system.main.currentView().isEmpty());
}

TEST_F(ViewsTest, OpenAnsweringLaterDefersOnOpened)
{
    ASSERT_EQ(home.instantiate(), 0u);
    // With this answer the open still succeeds, shows the view and reports it to the system. Only
    // the view's own onOpened waits, until the view calls opened().
    view(home)->openResult = View::kLater;
    ASSERT_EQ(system.openView(QStringLiteral("View_Home"), {}, false), 0u);
    // The window is never shown in this test, so isVisible() alone would be false. isHidden() is
    // false once the view itself has been shown, whatever its window does.
    EXPECT_TRUE(view(home)->isVisible() || !view(home)->isHidden());
    EXPECT_EQ(view(home)->openedCount, 0);
    EXPECT_EQ(system.opened, QStringList{QStringLiteral("LayerMain/View_Home")});
    EXPECT_EQ(view(home)->finishOpening(), 0u);
    EXPECT_EQ(view(home)->openedCount, 1);
}

TEST_F(ViewsTest, NonPersistentViewsAreRecreatedAndPersistentOnesReused)
{
    ASSERT_EQ(system.openView(QStringLiteral("View_Home"), {}, false), 0u);
    View* first = home.view();
    ASSERT_EQ(system.openView(QStringLiteral("View_Home"), {}, false), 0u);
    // The pointer is compared because a persistent view has to be the same object after it is
    // opened again, not just an equal one.
    EXPECT_EQ(home.view(), first);
    ASSERT_EQ(system.openView(QStringLiteral("View_Setting"), {}, false), 0u);
    // A QPointer turns null when its object is destroyed, so it can be asked after the deletion,
    // where a plain pointer would dangle.
    QPointer<View> settingView = setting.view();
    ASSERT_EQ(system.closeView(QStringLiteral("LayerMain"), QString(), false), 0u);
    // Deletions asked for with deleteLater() wait for the event loop. Sending this one event type
    // carries them out now, so the next line can see the view gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(settingView.isNull());
    EXPECT_EQ(setting.view(), nullptr);
}

// Answers the window's close question with the given button as soon as the
// question is shown; gives up after 500 tries.
class QuestionAnswerer : public QObject {
public:
    // The close question blocks its caller in an event loop of its own, so the answer has to come
    // from a timer that was started before close() is called. It ticks every 10 ms.
    explicit QuestionAnswerer(QMessageBox::StandardButton answer) : m_answer(answer) { m_timer = startTimer(10); }
    int questions = 0;
    QString text;

protected:
    void timerEvent(QTimerEvent* /*event*/) override
    {
        // Until the question is on screen there is no active modal message box, and the tick only
        // counts as a try.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++questions;
            text = box->text();
            box->button(m_answer)->click();
        }
        // At 10 ms a tick, 500 tries last about 5 seconds. The timer also stops after the first
        // answer, so a second question would stay unanswered.
        if (++m_tries > 500 || questions > 0) {
            killTimer(m_timer);
        }
    }

private:
    QMessageBox::StandardButton m_answer;
    int m_timer = 0;
    int m_tries = 0;
};

TEST_F(ViewsTest, CancellingTheCloseQuestionKeepsTheWindow)
{
    system.window.show();
    {
        QuestionAnswerer cancel(QMessageBox::Cancel);
        // close() returns only after the timer has clicked Cancel. It answers false because the
        // window refused the close event, and the window must still be visible then.
        EXPECT_FALSE(system.window.close());
        EXPECT_EQ(cancel.questions, 1);
        EXPECT_EQ(cancel.text, QStringLiteral("Quit this program?"));
        EXPECT_TRUE(system.window.isVisible());
    }
    // Closing the last window normally makes Qt quit the application, and that application is
    // shared by the tests that follow in this process.
    system.window.setAttribute(Qt::WA_QuitOnClose, false);
    QuestionAnswerer ok(QMessageBox::Ok);
    EXPECT_TRUE(system.window.close());
    EXPECT_FALSE(system.window.isVisible());
}

TEST(ViewLayerTest, CenteredRectTruncatesTowardZero)
{
    ViewLayer layer;
    ASSERT_EQ(layer.init(QStringLiteral("LayerMain"), QString(), 0, 46, 800, 434), 0u);
    // The corners are inclusive: the layer starts at y = 46 and is 434 high, so its last row is 46
    // + 434 - 1 = 479.
    EXPECT_EQ(layer.rect(), QRect(QPoint(0, 46), QPoint(799, 479)));
    QRect r;
    ASSERT_EQ(layer.centeredRect(r, QSize(400, 200)), 0u);
    EXPECT_EQ(r, QRect(QPoint(200, 163), QPoint(599, 362)));
    // The view is one pixel wider than the layer: (800 - 801) / 2 is -1 / 2, which integer
    // division truncates to 0. Rounding down would put the left edge at -1.
    ASSERT_EQ(layer.centeredRect(r, QSize(801, 434)), 0u);
    EXPECT_EQ(r.left(), 0);
    ViewCourse uninitialised;
    // A course that was never initialised still answers with a null layer, not a null pointer, so
    // the result can be used without a check. The misuse shows only as one more counted debug
    // break.
    const std::uint32_t before = debugBreakCount();
    EXPECT_TRUE(uninitialised.findLayer(QStringLiteral("LayerMain"))->isNull());
    EXPECT_EQ(debugBreakCount(), before + 1);
}

// ---------------------------------------------------------------------------
// Panel ids

TEST(PanelIdTest, PacksAndRefusesFieldsOutOfRange)
{
    PanelId id;
    EXPECT_FALSE(id.isValid());
    ASSERT_EQ(id.set(2, 0, 8, 0, 0), 0u);
    // The kind sits in the top four bits and the control type starts at bit 16: 2 << 28 is
    // 0x20000000 and 8 << 16 is 0x00080000, together 0x20080000.
    EXPECT_EQ(id.value(), 0x20080000u);
    EXPECT_EQ(id.kind(), 2u);
    EXPECT_EQ(id.course(), 0u);
    EXPECT_EQ(id.controlType(), 8u);
    PanelId none;
    // An id that was never set compares greater than a valid one, so unset ids sort to the end.
    EXPECT_TRUE(none > id);
    // A refused set does not keep the old fields: the id was valid before this call and is invalid
    // after it.
    EXPECT_EQ(id.set(3, 0, 8, 0, 0), 0x80000000u);
    EXPECT_FALSE(id.isValid());
    // The course has room for 0 to 15, so 16 is refused rather than allowed to spill into the kind
    // above it.
    EXPECT_EQ(id.set(1, 16, 0, 0, 0), 0x80000000u);
    EXPECT_FALSE(id.isValid());
    EXPECT_EQ(id.set(-1, 0, 0, 0, 256), 0x80000000u);
}

// ---------------------------------------------------------------------------
// The widget base

class WidgetBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)GuiTest::app();
        // A definition that did not load would make the later bindings fail for an unrelated
        // reason, so the test stops here.
        ASSERT_EQ(memory.loadResult, 0u);
    }
    // A member of the fixture, so a test starts with a freshly loaded field and sees no values
    // written by another test.
    GuiTest::Memory memory;
};

class CountingWidget : public PAWidget {
public:
    using PAWidget::PAWidget;
    // Notes the slot index and then hands the change on, so the widget behaves as a plain
    // PAWidget. The tests compare the whole list, which catches a change delivered twice as well
    // as one that is missing.
    HResult modelValueChangedEvent(std::uint32_t slotIndex, ModelFramework::IModelData& data) override
    {
        slots.push_back(slotIndex);
        return PAWidget::modelValueChangedEvent(slotIndex, data);
    }
    std::vector<std::uint32_t> slots;
};

TEST_F(WidgetBaseTest, SlotsGrowToTheIndexAndStopAtForty)
{
    PAWidget w;
    const std::uint32_t before = debugBreakCount();
    // Slots run from 0 to 39. Index 40 is refused with its own code, counts a debug break and must
    // not create any slots on the way.
    EXPECT_EQ(w.setParameterName(QStringLiteral("/Mixing/InputChannel:0/Fader:0/Level:0"), 40, true), 0x80000001u);
    EXPECT_GT(debugBreakCount(), before);
    EXPECT_TRUE(w.parameterList().isEmpty());
    EXPECT_EQ(w.slotCount(), 0u);
    (void)w.setParameterName(QStringLiteral("/Mixing/InputChannel:0/Fader:0/Level:0"), 5, true);
    // Naming slot 5 creates slots 0 to 5, so the list has six entries, five of them empty. No
    // models are set here, which is why the result of the call is not checked: the name is kept
    // although nothing binds.
    EXPECT_EQ(w.slotCount(), 6u);
    ASSERT_EQ(w.parameterList().size(), 6);
    EXPECT_EQ(w.parameterList().count(QString("")), 5);
    // A null entry leaves its slot as it was.
    (void)w.setParameterList({QStringLiteral("/Mixing/InputChannel:1/Fader:0/On:0"), QString()});
    EXPECT_EQ(w.parameterName(1), QString(""));
    EXPECT_FALSE(w.boolValue(1));
}

TEST_F(WidgetBaseTest, HiddenWidgetsDropValueChanges)
{
    PAWidget root;
    (void)root.setModels(&memory.models, &memory.expressions);
    auto* w = new CountingWidget(&root);
    (void)w->setParameterName(QStringLiteral("/Mixing/InputChannel:3/Fader:0/Level:0"), 2, true);
    // The slot binds even though the widget is not visible. Being hidden holds back the notices,
    // not the binding.
    ASSERT_NE(w->modelData(2), nullptr);
    ASSERT_TRUE(hlib_succeeded(memory.write("/Mixing/InputChannel:3/Fader:0/Level:0", HVariant(std::int32_t{-600}))));
    memory.process();
    EXPECT_TRUE(w->slots.empty());
    root.show();
    ASSERT_TRUE(hlib_succeeded(memory.write("/Mixing/InputChannel:3/Fader:0/Level:0", HVariant(std::int32_t{-500}))));
    memory.process();
    // Only the second write is noted. The change made while the widget was hidden is dropped for
    // good: showing the widget does not deliver it afterwards.
    EXPECT_EQ(w->slots, std::vector<std::uint32_t>{2u});
    EXPECT_EQ(w->intValue(2), -500);
}

TEST_F(WidgetBaseTest, DollarAddressesBindInAnAncestorsSecondaryModel)
{
    // Declared before root, so it is destroyed after root and the widgets below it, which hold
    // bindings into its models.
    GuiTest::Memory fx("FX");
    ASSERT_EQ(fx.loadResult, 0u);
    PAWidget root;
    (void)root.setModels(&memory.models, &memory.expressions);
    auto* inner = new PAWidget(&root);
    auto* w = new PAWidget(inner);
    // No ancestor carries a secondary model yet, so the call fails. The slot still keeps the text,
    // and the refresh further down binds from it.
    EXPECT_EQ(w->setParameterName(QStringLiteral("$/FX/FX:1/MixBalance:0"), 0, true), 0x80000000u);
    EXPECT_EQ(w->modelData(0), nullptr);
    // "$" alone names nothing.
    EXPECT_EQ(w->setParameterName(QStringLiteral("$"), 1, true), 0x80000000u);
    (void)root.setSecondaryModel(&fx.models, &fx.expressions);
    // The widget has no secondary model of its own. The one found here belongs to root, two levels
    // up, past a parent that has none either.
    EXPECT_EQ(w->secondaryModel(), &fx.models);
    // The secondary pair applies the list again only to the widget that
    // carries it; the child binds on its next refresh.
    (void)root.refreshParameters(false);
    ASSERT_NE(w->modelData(0), nullptr);
    ASSERT_TRUE(hlib_succeeded(w->setValue(HVariant(std::int32_t{77}), 0)));
    // The value is read back from the second memory, which shows that the write went through the
    // secondary model and not the primary one.
    EXPECT_EQ(fx.readInt("/FX/FX:1/MixBalance:0"), 77);
}

TEST_F(WidgetBaseTest, NodeBindingsHearOfChangesBelowTheNode)
{
    PAWidget root;
    (void)root.setModels(&memory.models, &memory.expressions);
    auto* w = new CountingWidget(&root);
    // A path without indices names the parameter of every channel.
    ASSERT_EQ(w->setParameterName(QStringLiteral("/Mixing/InputChannel/Fader/Level"), 0, true), 0u);
    // Such a path stands for many parameters, so there is no single handle to return and
    // modelData() is null although the slot is bound. Code that takes a null handle for "unbound"
    // would be wrong here.
    ASSERT_TRUE(w->slot(0)->isNodeBinding());
    EXPECT_EQ(w->modelData(0), nullptr);
    // A copy, because rebinding the slot below replaces what it holds. The last check uses it to
    // prove that node observers had been registered at all.
    const std::vector<std::uint32_t> registered = w->slot(0)->nodeIndices();
    root.show();
    ASSERT_TRUE(hlib_succeeded(memory.write("/Mixing/InputChannel:4/Fader:0/Level:0", HVariant(std::int32_t{-700}))));
    memory.process();
    EXPECT_EQ(w->slots, std::vector<std::uint32_t>{0u});
    // Rebinding elsewhere withdraws the node observer that was registered.
    ASSERT_EQ(w->setParameterName(QStringLiteral("/Mixing/InputChannel:4/Fader:0/On:0"), 0, true), 0u);
    EXPECT_FALSE(w->slot(0)->isNodeBinding());
    w->slots.clear();
    // The same parameter as before is written, with a new value. If the node observer were still
    // registered, slot 0 would be noted again although it now names the On parameter.
    ASSERT_TRUE(hlib_succeeded(memory.write("/Mixing/InputChannel:4/Fader:0/Level:0", HVariant(std::int32_t{-800}))));
    memory.process();
    EXPECT_TRUE(w->slots.empty());
    EXPECT_FALSE(registered.empty());
}

// A node of a field shallower than the deepest one of the model: its
// bound words are fewer than the model's address length.
TEST_F(WidgetBaseTest, NodeBindingsOfAShallowFieldHearOfChanges)
{
    GuiTest::Memory shallow("StaticSetup");
    ASSERT_EQ(shallow.loadResult, 0u);
    ASSERT_EQ(memory.models.addPath("/StaticSetup"), 0u);
    // The core now answers under memory.models as well. shallow is destroyed before the fixture's
    // memory, so the core has to be taken out again at the end of the test.
    ASSERT_EQ(memory.models.addCore(shallow.core.get(), "/StaticSetup"), 0u);
    {
        // The inner block destroys the widgets, and with them their bindings, before the core is
        // removed from the collection.
        PAWidget root;
        (void)root.setModels(&memory.models, &memory.expressions);
        auto* w = new CountingWidget(&root);
        ASSERT_EQ(w->setParameterName(QStringLiteral("/StaticSetup/UserAccount/CurrentUserIndex"), 0, true), 0u);
        ASSERT_TRUE(w->slot(0)->isNodeBinding());
        root.show();
        ASSERT_TRUE(hlib_succeeded(
            memory.write("/StaticSetup/UserAccount:0/CurrentUserIndex:0", HVariant(std::int32_t{2}))));
        // The write went in through memory.models, but the changes wait in the core that owns the
        // field, so that is the core to process.
        shallow.process();
        EXPECT_EQ(w->slots, std::vector<std::uint32_t>{0u});
    }
    (void)memory.models.removeCore(shallow.core.get());
}

TEST_F(WidgetBaseTest, TheSameAddressBindsOnce)
{
    PAWidget w;
    (void)w.setModels(&memory.models, &memory.expressions);
    const QString address = QStringLiteral("/Mixing/InputChannel:0/Fader:0/Level:0");
    ASSERT_EQ(w.setParameterName(address, 0, true), 0u);
    ModelFramework::IModelData* first = w.modelData(0);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(w.expression(0), nullptr);
    ASSERT_EQ(w.setParameterName(address, 0, true), 0u);
    // The same pointer shows that naming an unchanged address again leaves the existing binding
    // alone instead of releasing it and fetching another.
    EXPECT_EQ(w.modelData(0), first);
    EXPECT_EQ(w.slot(0)->resolvedAddress(), address);
}

TEST_F(WidgetBaseTest, AFailedRefreshStillBindsWhenTheModelsArrive)
{
    PAWidget w;
    EXPECT_EQ(w.setParameterName(QStringLiteral("/Mixing/InputChannel:0/Fader:0/On:0"), 0, true), 0x80000000u);
    EXPECT_EQ(w.refreshParameters(false), 0u);
    // The address counts as resolved only once it is bound. If the failed attempt were recorded,
    // the rule that an unchanged address binds once would leave the slot empty when the models
    // arrive.
    EXPECT_TRUE(w.slot(0)->resolvedAddress().isEmpty());
    (void)w.setModels(&memory.models, &memory.expressions);
    ASSERT_NE(w.modelData(0), nullptr);
    ASSERT_TRUE(hlib_succeeded(w.setValue(HVariant(std::int32_t{0}), 0)));
    EXPECT_EQ(memory.readInt("/Mixing/InputChannel:0/Fader:0/On:0"), 0);
}

// A widget whose "#CH" macro names a channel that can change.
class ChannelWidget : public CountingWidget {
public:
    using CountingWidget::CountingWidget;
    // With channel 10, "/Mixing/#CH/Fader:0/Level:0" becomes
    // "/Mixing/InputChannel:10/Fader:0/Level:0". Changing the channel does nothing by itself; the
    // address is expanded again on the next refresh.
    bool expandAddress(QObject* /*origin*/, QString& address) override
    {
        ++asked;
        if (channel < 0) {
            address.clear();  // no channel: the address names nothing yet
            return true;
        }
        address.replace(QStringLiteral("#CH"), QStringLiteral("InputChannel:%1").arg(channel));
        return true;
    }
    int channel = 0;
    int asked = 0;
};

TEST_F(WidgetBaseTest, WidgetsOnOneAddressShareItsHandleAndOneMayGo)
{
    const char* level = "/Mixing/InputChannel:5/Fader:0/Level:0";
    PAWidget root;
    (void)root.setModels(&memory.models, &memory.expressions);
    auto* first = new CountingWidget(&root);
    auto* second = new CountingWidget(&root);
    root.show();
    ASSERT_EQ(first->setParameterName(QString::fromLatin1(level), 0, true), 0u);
    // A different slot index from the first widget's, so that the lists compared below show
    // whether a widget hears of its own slot or of the other one's.
    ASSERT_EQ(second->setParameterName(QString::fromLatin1(level), 3, true), 0u);
    // Bound, let go and bound again.
    ASSERT_EQ(second->setParameterName(QStringLiteral("/Mixing/InputChannel:6/Fader:0/On:0"), 1, true), 0u);
    ASSERT_EQ(second->setParameterName(QStringLiteral("/Mixing/InputChannel:7/Fader:0/On:0"), 1, true), 0u);
    // Goes back to an address this slot has already let go of, so a handle that was released has
    // to be obtainable again.
    ASSERT_EQ(second->setParameterName(QStringLiteral("/Mixing/InputChannel:6/Fader:0/On:0"), 1, true), 0u);
    ASSERT_NE(first->modelData(0), nullptr);
    // Two widgets on one address get the very same handle, so its lifetime has to depend on both
    // of them.
    EXPECT_EQ(first->modelData(0), second->modelData(3));
    EXPECT_STREQ(second->modelData(1)->getAddress(), "/Mixing/InputChannel:6/Fader:0/On:0");

    ASSERT_TRUE(hlib_succeeded(memory.write(level, HVariant(std::int32_t{-900}))));
    memory.process();
    EXPECT_EQ(first->slots, std::vector<std::uint32_t>{0u});
    EXPECT_EQ(second->slots, std::vector<std::uint32_t>{3u});
    EXPECT_EQ(second->intValue(3), -900);
    // One of the sharers goes: the other still reads and writes.
    delete first;
    // The first sharer is gone by now. Had its destruction taken the shared handle with it, this
    // write would go through a dead one.
    ASSERT_TRUE(hlib_succeeded(second->setValue(HVariant(std::int32_t{-1200}), 3)));
    EXPECT_EQ(memory.readInt(level), -1200);
    memory.process();
    EXPECT_EQ(second->intValue(3), -1200);
    // Deleting a child takes it out of its parent's list, so root does not delete it a second time
    // when it goes.
    delete second;
}

TEST_F(WidgetBaseTest, AReboundWidgetFollowsItsNewAddressOnly)
{
    const char* a = "/Mixing/InputChannel:8/Fader:0/Level:0";
    const char* b = "/Mixing/InputChannel:9/Fader:0/Level:0";
    PAWidget root;
    (void)root.setModels(&memory.models, &memory.expressions);
    auto* stays = new CountingWidget(&root);
    auto* moves = new CountingWidget(&root);
    root.show();
    ASSERT_EQ(stays->setParameterName(QString::fromLatin1(a), 0, true), 0u);
    ASSERT_EQ(moves->setParameterName(QString::fromLatin1(a), 0, true), 0u);
    // Moves the second widget before anything is processed. The first stays on the old address, so
    // the handle there remains in use and only one of its two observers may be withdrawn.
    ASSERT_EQ(moves->setParameterName(QString::fromLatin1(b), 0, true), 0u);
    ASSERT_TRUE(hlib_succeeded(memory.write(a, HVariant(std::int32_t{-300}))));
    memory.process();
    EXPECT_EQ(stays->slots, std::vector<std::uint32_t>{0u});
    EXPECT_TRUE(moves->slots.empty());
    ASSERT_TRUE(hlib_succeeded(memory.write(b, HVariant(std::int32_t{-400}))));
    memory.process();
    EXPECT_EQ(moves->slots, std::vector<std::uint32_t>{0u});
    EXPECT_EQ(moves->intValue(0), -400);
    EXPECT_EQ(stays->intValue(0), -300);
    ASSERT_TRUE(hlib_succeeded(moves->setValue(HVariant(std::int32_t{-500}), 0)));
    EXPECT_EQ(memory.readInt(b), -500);
    // A write through the moved widget must reach the new address only; the old one keeps the -300
    // written earlier.
    EXPECT_EQ(memory.readInt(a), -300);
}

TEST_F(WidgetBaseTest, ARefreshAfterTheMacroChangedRebinds)
{
    PAWidget root;
    (void)root.setModels(&memory.models, &memory.expressions);
    auto* w = new ChannelWidget(&root);
    root.show();
    w->channel = 10;
    ASSERT_EQ(w->setParameterName(QStringLiteral("/Mixing/#CH/Fader:0/Level:0"), 0, true), 0u);
    ASSERT_EQ(w->setParameterName(QStringLiteral("/Mixing/InputChannel:12/Fader:0/On:0"), 1, true), 0u);
    EXPECT_STREQ(w->modelData(0)->getAddress(), "/Mixing/InputChannel:10/Fader:0/Level:0");
    // A text without a macro is taken as it stands.
    const int askedForOne = w->asked;
    // Two names were set, but only the one with "#CH" in it led to a question.
    EXPECT_EQ(askedForOne, 1);
    // Unchanged expansion: nothing rebinds.
    ModelFramework::IModelData* before = w->modelData(0);
    ASSERT_EQ(w->refreshParameters(false), 0u);
    EXPECT_EQ(w->modelData(0), before);
    // The slot's text stays the same; only its expansion differs now, from channel 10 to 11. The
    // refresh therefore has to compare expanded addresses, not the texts.
    w->channel = 11;
    ASSERT_EQ(w->refreshParameters(false), 0u);
    ASSERT_NE(w->modelData(0), nullptr);
    EXPECT_STREQ(w->modelData(0)->getAddress(), "/Mixing/InputChannel:11/Fader:0/Level:0");
    EXPECT_EQ(w->slot(0)->resolvedAddress(), QStringLiteral("/Mixing/InputChannel:11/Fader:0/Level:0"));
    // Writes to the old channel first: nothing may be noted, or the observer on channel 10 would
    // have survived the rebinding.
    ASSERT_TRUE(hlib_succeeded(memory.write("/Mixing/InputChannel:10/Fader:0/Level:0", HVariant(std::int32_t{-100}))));
    memory.process();
    EXPECT_TRUE(w->slots.empty());
    ASSERT_TRUE(hlib_succeeded(memory.write("/Mixing/InputChannel:11/Fader:0/Level:0", HVariant(std::int32_t{-200}))));
    memory.process();
    EXPECT_EQ(w->slots, std::vector<std::uint32_t>{0u});
    EXPECT_EQ(w->intValue(0), -200);
}

// An address that expands to nothing binds nothing (and asks the model
// nothing), from the start or after it was bound; expanded to the address
// it had before, it binds that again.
TEST_F(WidgetBaseTest, AnAddressExpandedToNothingLeavesTheSlotUnboundUntilItNamesSomethingAgain)
{
    const char* level = "/Mixing/InputChannel:10/Fader:0/Level:0";
    PAWidget root;
    (void)root.setModels(&memory.models, &memory.expressions);
    auto* w = new ChannelWidget(&root);
    root.show();
    w->channel = -1;
    // Setting the name fails while the address expands to nothing, yet the refresh below answers
    // 0: an unbound slot is not an error for a refresh.
    EXPECT_EQ(w->setParameterName(QStringLiteral("/Mixing/#CH/Fader:0/Level:0"), 0, true), 0x80000000u);
    EXPECT_EQ(w->modelData(0), nullptr);
    EXPECT_EQ(w->refreshParameters(false), 0u);
    EXPECT_EQ(w->modelData(0), nullptr);
    // The second round binds an address the slot has already had and lost. A resolved address left
    // over from the first round would make it look unchanged, and the slot would stay unbound.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        w->channel = 10;
        ASSERT_EQ(w->refreshParameters(false), 0u);
        ASSERT_NE(w->modelData(0), nullptr);
        EXPECT_STREQ(w->modelData(0)->getAddress(), level);
        w->slots.clear();
        // The value differs in each round, -100 and then -101, and from the -300 written in
        // between, so each write is a real change.
        ASSERT_TRUE(hlib_succeeded(memory.write(level, HVariant(std::int32_t{-100 - round}))));
        memory.process();
        EXPECT_EQ(w->slots, std::vector<std::uint32_t>{0u});
        EXPECT_EQ(w->intValue(0), -100 - round);

        w->channel = -1;
        ASSERT_EQ(w->refreshParameters(false), 0u);
        EXPECT_EQ(w->modelData(0), nullptr);
        EXPECT_TRUE(w->slot(0)->resolvedAddress().isEmpty());
        w->slots.clear();
        // The parameter itself still exists and changes, but the slot has let go of it, so nothing
        // may arrive.
        ASSERT_TRUE(hlib_succeeded(memory.write(level, HVariant(std::int32_t{-300}))));
        memory.process();
        EXPECT_TRUE(w->slots.empty());
    }
}

TEST_F(WidgetBaseTest, BadInputGivesResultCodesOrEmptyBindings)
{
    PAWidget w;
    (void)w.setModels(&memory.models, &memory.expressions);
    struct Row {
        const char* address;
        HResult expected;
        bool bound;
    };
    const Row rows[] = {
        {"", 0x80000000u, false},
        {"$Type", 0x80000000u, false},
        {"/Mixing/NoSuchThing:0/On:0", 0u, false},
        {"/Mixing/InputChannel:99/Fader:0/On:0", 0u, false},
        {"/Mixing/InputChannel:0/Fader:0/On:0", 0u, true},
    };
    std::uint32_t index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address);
        // Each row uses a slot of its own, so no row sees a binding left by an earlier one. A
        // malformed or unresolvable text fails, while a well-formed address that names nothing
        // gives 0 and an empty binding.
        EXPECT_EQ(w.setParameterName(QString::fromUtf8(row.address), index, true), row.expected);
        EXPECT_EQ(w.modelData(index) != nullptr, row.bound);
        HVariant v;
        // Reading an unbound slot succeeds with an invalid value, so a caller has to test the
        // value and not the result code.
        EXPECT_EQ(w.value(v, index), 0u);
        EXPECT_EQ(v.isValid(), row.bound);
        ++index;
    }
    ModelFramework::TempModelData temp;
    EXPECT_EQ(w.resolveParameter(temp, QString()), 0x80000000u);
    const std::uint32_t before = debugBreakCount();
    // A node is no single parameter. The call still answers 0 but leaves temp invalid and counts
    // one debug break.
    EXPECT_EQ(w.resolveParameter(temp, QStringLiteral("/Mixing/InputChannel")), 0u);
    EXPECT_FALSE(temp.isValid());
    EXPECT_EQ(debugBreakCount(), before + 1);
    EXPECT_EQ(w.resolveParameter(temp, QStringLiteral("/Mixing/InputChannel:2/Fader:0/On:0")), 0u);
    EXPECT_TRUE(temp.isValid());
    // Index 39 is within the range but was never set, so it gives the general failure. Index 45 is
    // beyond the last slot and gives the range code, or null where a pointer is returned.
    EXPECT_EQ(w.setValue(HVariant(std::int32_t{1}), 39), 0x80000000u);
    EXPECT_EQ(w.expression(45), nullptr);
    EXPECT_EQ(w.setExpression(nullptr, 45, false), 0x80000001u);
    EXPECT_EQ(w.setValueOf(QStringLiteral("/Mixing/Nothing:0"), HVariant(std::int32_t{1})), 0x80000000u);
}

TEST_F(WidgetBaseTest, ADelegateThatLeavesConsumedSetSuppressesOwnHandling)
{
    // Counts only the presses that reach the widget's own handler, after the delegate signal and
    // the clickable test have had their say.
    struct PressCounter : PAWidget {
        using PAWidget::PAWidget;
        void mousePressEvent(QMouseEvent* /*event*/) override { ++presses; }
        int presses = 0;
    };
    PAWidget root;
    root.resize(100, 100);
    auto* w = new PressCounter(&root);
    w->setGeometry(0, 0, 50, 50);
    root.show();
    bool letThrough = false;
    // The handler leaves consumed alone unless told otherwise. The first press is then not
    // counted, so the flag arrives set: connecting a delegate suppresses the widget's own handling
    // until the delegate clears the flag.
    QObject::connect(w, &PAWidget::delegateMouseEvent,
                     [&letThrough](PAWidget&, QMouseEvent&, bool& consumed) {
                         if (letThrough) {
                             consumed = false;
                         }
                     });
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(w->presses, 0);
    letThrough = true;
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(w->presses, 1);
    // An unclickable widget passes presses on and never sees them.
    w->setClickable(false);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(w->presses, 1);
}

TEST_F(WidgetBaseTest, FindChildByTagLooksAtDirectChildrenOnly)
{
    PAWidget root;
    auto* a = new PAWidget(&root);
    a->setTag(0x21);
    auto* grandchild = new PAWidget(a);
    grandchild->setTag(0x12);
    auto* b = new PAWidget(&root);
    b->setTag(0x13);
    // Tags are compared under the mask: 0x13 & 0xF0 is 0x10, so b matches. The grandchild's 0x12
    // would match too and sits below the earlier child a, so a search that went deeper could find
    // it first.
    EXPECT_EQ(root.findChildByTag(0x10, 0xF0), b);
    EXPECT_EQ(root.findChildByTag(0x20, 0xF0), a);
    EXPECT_EQ(root.findChildByTag(0x30, 0xF0), nullptr);
}

// ---------------------------------------------------------------------------
// Value mapping

// A parameter with a given range and step, for the linear paths.
class FakeData : public ModelFramework::IModelData {
public:
    FakeData(HVariant minimum, HVariant maximum, HVariant step, HVariant value)
        : m_min(minimum), m_max(maximum), m_step(step), m_value(value)
    {
    }
    int getStatus() override { return 0; }
    bool isWritable(unsigned) override { return true; }
    int getType(HResult* = nullptr) override { return 0; }
    const char* getAddress(HResult* = nullptr) override { return "/Fake"; }
    // Five characters of "/Fake" and the terminating zero.
    unsigned getAddressSize(HResult* = nullptr) override { return 6; }
    HResult getIndices(std::vector<unsigned>&) override { return 0; }
    HResult setValue(const HVariant& value, unsigned) override
    {
        m_value = value;
        ++writes;
        return 0;
    }
    HVariant getValue(bool = false, unsigned char* = nullptr, HResult* = nullptr) override { return m_value; }
    HVariant getDefault(HResult* = nullptr) override { return HVariant(std::int32_t{0}); }
    // Reports a failure, so the mapper has no nominal value to stop on and the steps in these
    // tests are not cut short by one.
    HVariant getNominal(HResult* err = nullptr) override
    {
        ModelFramework::setError(err, 0x80000000u);
        return HVariant();
    }
    HVariant getMinimum(HResult* = nullptr) override { return m_min; }
    HVariant getMaximum(HResult* = nullptr) override { return m_max; }
    int getScaling(HResult* = nullptr) override { return 1; }
    HVariant getStep(HResult* = nullptr) override { return m_step; }
    int getKind(HResult* = nullptr) override { return 0; }
    HResult addObserver(ModelFramework::IModelDataObserver*) override { return 0; }
    HResult removeObserver(ModelFramework::IModelDataObserver*) override { return 0; }
    // Nothing is freed here: the tests keep these objects on the stack and read m_value after the
    // mapper has written.
    HResult release() override { return 0; }

    HVariant m_min;
    HVariant m_max;
    HVariant m_step;
    HVariant m_value;
    int writes = 0;
};

HVariant floatValue(float f)
{
    HVariant v;
    v = f;
    return v;
}

TEST(ValueMapperTest, WithoutDataTheMapperKeepsItsOwnValue)
{
    ValueMapper mapper;
    EXPECT_EQ(mapper.angle(nullptr, nullptr), 30);
    EXPECT_EQ(mapper.index(nullptr, nullptr, 11), 0);
    // The knob's angles run from 30 to 330, so 400 is held at 330. Before a range is set, the
    // mapper's own value is equal to the angle.
    ASSERT_EQ(mapper.setAngle(nullptr, nullptr, 400), 0u);
    EXPECT_EQ(mapper.ownValue().toInt(), 330);
    ASSERT_EQ(mapper.setAngle(nullptr, nullptr, 30), 0u);
    EXPECT_EQ(mapper.ownValue().toInt(), 30);
    ASSERT_EQ(mapper.setRange(HVariant(std::int32_t{0}), HVariant(std::int32_t{100})), 0u);
    // Index 5 of 11 positions lies 5 / (11 - 1) of the way along 0 to 100, which is 50. Index 20
    // further down is held at the last position, 10, and gives 100.
    ASSERT_EQ(mapper.setIndex(nullptr, nullptr, 5, 11), 0u);
    EXPECT_EQ(mapper.ownValue().toInt(), 50);
    EXPECT_EQ(mapper.index(nullptr, nullptr, 11), 5);
    ASSERT_EQ(mapper.setIndex(nullptr, nullptr, 20, 11), 0u);
    EXPECT_EQ(mapper.ownValue().toInt(), 100);
    // With a single position there are 1 - 1 = 0 intervals to divide by. Reading answers 0, and
    // setting is refused.
    EXPECT_EQ(mapper.index(nullptr, nullptr, 1), 0);
    EXPECT_EQ(mapper.setIndex(nullptr, nullptr, 0, 1), 0x80000000u);
    QString text;
    (void)mapper.text(nullptr, nullptr, text, 1);
    EXPECT_TRUE(text.isEmpty());
}

TEST(ValueMapperTest, AccelerationOfTheEncoder)
{
    EXPECT_EQ(ValueMapper::accelerationFactor(1000, 1), 1u);
    EXPECT_EQ(ValueMapper::accelerationFactor(1000, 10), 83u);
    EXPECT_EQ(ValueMapper::accelerationFactor(10, 10), 1u);
    EXPECT_EQ(ValueMapper::accelerationFactor(0, 10), 1u);
    ValueMapper mapper;
    ASSERT_EQ(mapper.setRange(HVariant(std::int32_t{0}), HVariant(std::int32_t{1000})), 0u);
    ASSERT_EQ(mapper.setIndex(nullptr, nullptr, 0, 2), 0u);
    // One click at speed 10 over a range of 1000 counts 83 times, the factor checked above, so the
    // value goes from 0 to 83.
    ASSERT_EQ(mapper.step(nullptr, nullptr, 1, 10, 2, 0), 0u);
    EXPECT_EQ(mapper.ownValue().toInt(), 83);
    // Five clicks back would be 5 * 83 = 415, far below the minimum from 83, so the value stops at
    // 0.
    ASSERT_EQ(mapper.step(nullptr, nullptr, -5, 10, 2, 0), 0u);
    EXPECT_EQ(mapper.ownValue().toInt(), 0);
}

TEST(ValueMapperTest, DegenerateRangesAndStepsNeverDivideByZero)
{
    ValueMapper mapper;
    // An equal range: position 30, index 0, writes the one value.
    FakeData equal(HVariant(std::int32_t{5}), HVariant(std::int32_t{5}), HVariant(std::int32_t{1}),
                   HVariant(std::int32_t{5}));
    // Maximum minus minimum is 0 here, so the position cannot be calculated and falls back to the
    // start: angle 30, index 0.
    EXPECT_EQ(mapper.angle(&equal, nullptr), 30);
    EXPECT_EQ(mapper.index(&equal, nullptr, 11), 0);
    ASSERT_EQ(mapper.setIndex(&equal, nullptr, 7, 11), 0u);
    EXPECT_EQ(equal.m_value.toInt(), 5);
    // A step of 0 counts as 1.
    FakeData zeroStep(HVariant(std::int32_t{0}), HVariant(std::int32_t{100}), HVariant(std::int32_t{0}),
                      HVariant(std::int32_t{10}));
    // Three clicks with the step of 0 taken as 1 move the value from 10 to 13; a step used as it
    // stands would never move it.
    ASSERT_EQ(mapper.step(&zeroStep, nullptr, 3, 1, 2, 0), 0u);
    EXPECT_EQ(zeroStep.m_value.toInt(), 13);
    // NaN and infinity never become integers.
    FakeData broken(floatValue(std::numeric_limits<float>::quiet_NaN()), floatValue(1.0f), HVariant(std::int32_t{1}),
                    floatValue(std::numeric_limits<float>::infinity()));
    EXPECT_EQ(mapper.angle(&broken, nullptr), 30);
    EXPECT_EQ(mapper.index(&broken, nullptr, 11), 0);
    // Converting NaN or a number out of range to an integer is undefined in C++, so roundHalf has
    // to deal with both first: NaN gives 0, and 1e300 is held at the largest 32-bit value.
    EXPECT_EQ(ValueMapper::roundHalf(std::nan("")), 0);
    EXPECT_EQ(ValueMapper::roundHalf(1e300), std::numeric_limits<std::int32_t>::max());
}

TEST_F(WidgetBaseTest, MapperStepsStopOnTheNominalValue)
{
    PAWidget w;
    (void)w.setModels(&memory.models, &memory.expressions);
    ASSERT_EQ(w.setParameterName(QStringLiteral("/Mixing/InputChannel:0/ToMix:0/Pan:0"), 0, true), 0u);
    ASSERT_NE(w.expression(0), nullptr);
    ASSERT_TRUE(hlib_succeeded(memory.write("/Mixing/InputChannel:0/ToMix:0/Pan:0", HVariant(std::int32_t{-2}))));
    ValueMapper mapper;
    // From -2, five steps of 1 would end at 3. The mapper does not pass over the nominal value 0
    // but stops on it; the next call starts there and moves on.
    ASSERT_TRUE(hlib_succeeded(mapper.step(w.modelData(0), w.expression(0), 5, 1, 2, 0)));
    EXPECT_EQ(memory.readInt("/Mixing/InputChannel:0/ToMix:0/Pan:0"), 0);
    ASSERT_TRUE(hlib_succeeded(mapper.step(w.modelData(0), w.expression(0), 5, 1, 2, 0)));
    EXPECT_GT(memory.readInt("/Mixing/InputChannel:0/ToMix:0/Pan:0"), 0);
}

// ---------------------------------------------------------------------------
// Painting

// The font and picture cache is process-wide: every painting test starts and
// ends with it empty.
class PaintingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)GuiTest::app();
        GUIResourceCache::instance().clear();
    }
    void TearDown() override { GUIResourceCache::instance().clear(); }
};

TEST_F(PaintingTest, NinePatchMarginsAndTiles)
{
    int left = 25;
    int right = 25;
    // The margins need 25 + 25 = 50 pixels and only 30 are there, so both shrink to 15 and leave
    // no middle.
    fitMargins(30, left, right);
    EXPECT_EQ(left, 15);
    EXPECT_EQ(right, 15);
    int whole = 0;
    int partial = 0;
    // A 60 px picture with margins 25/25 has a 10 px middle; over 100 px the
    // middle is 50 px.
    tileCount(100 - 25 - 25, 60 - 25 - 25, whole, partial);
    EXPECT_EQ(whole, 5);
    EXPECT_EQ(partial, 0);
    // A picture whose margins take up its whole width has a middle of 0. The count must be 0 then,
    // with no division by that width.
    tileCount(10, 0, whole, partial);
    EXPECT_EQ(whole, 0);
    QImage image(100, 40, QImage::Format_ARGB32);
    QPainter painter(&image);
    QPixmap picture(60, 40);
    EXPECT_EQ(drawNinePatch(painter, image.rect(), picture, -1, 25, 10, 10), 0x80000000u);
}

TEST_F(PaintingTest, AMissingPictureDrawsThePlaceholder)
{
    QImage image(20, 20, QImage::Format_ARGB32);
    // Black is neither of the placeholder's colours, so a pixel left unpainted would fail the
    // checks. The painter lives in the inner block so that it has finished before the pixels are
    // read.
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        ASSERT_EQ(drawBackground(painter, image.rect(), 2, QStringLiteral(":/Nowhere/missing_picture")), 0u);
    }
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::darkYellow));
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(Qt::lightGray));
}

// Qt's message handler is a plain function pointer and cannot capture anything, so the messages it
// keeps go into this static list. A test has to empty the list before it starts.
QStringList& missingWarnings()
{
    static QStringList said;
    return said;
}

void catchMissingWarning(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.startsWith(QLatin1String("[W]"))) {
        missingWarnings().append(message);
    }
}

// A picture its folder lacks is said once in a "[W]" line and remembered as
// missing: no later paint tries to read it again (a file that turns up later
// is not read). One whose folder is not there yet is read again when asked
// (the pictures may be registered later), and clearing the cache forgets
// what was missing.
TEST_F(PaintingTest, AMissingPictureIsRememberedAndSaidOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missing = folder.filePath(QStringLiteral("absent.png"));
    const QString elsewhere = folder.filePath(QStringLiteral("later/picture.png"));
    QImage drawn(4, 3, QImage::Format_ARGB32);
    drawn.fill(qRgba(200, 10, 10, 255));
    GUIResourceCache& cache = GUIResourceCache::instance();
    QPixmap scratch;
    missingWarnings().clear();
    // The outcomes are stored and checked only after the previous handler is back: an ASSERT that
    // failed in between would leave the test with this handler still installed.
    const QtMessageHandler previous = qInstallMessageHandler(&catchMissingWarning);
    const bool firstNull = cache.pixmap(scratch, missing).isNull();
    const bool againNull = cache.pixmap(scratch, missing).isNull();
    const bool savedMissing = drawn.save(missing);
    // The file exists by now, but its folder was there at the first attempt, so the picture was
    // remembered as missing and is not looked for again.
    const bool stillNull = cache.pixmap(scratch, missing).isNull();
    const bool elsewhereNull = cache.pixmap(scratch, elsewhere).isNull();
    const bool madeFolder = QDir(folder.path()).mkdir(QStringLiteral("later"));
    const bool savedElsewhere = drawn.save(elsewhere);
    const QSize elsewhereSize = cache.pixmap(scratch, elsewhere).size();
    qInstallMessageHandler(previous);
    ASSERT_TRUE(savedMissing && madeFolder && savedElsewhere);
    EXPECT_TRUE(firstNull);
    EXPECT_TRUE(againNull);
    EXPECT_TRUE(stillNull);
    EXPECT_TRUE(elsewhereNull);
    EXPECT_EQ(elsewhereSize, QSize(4, 3));
    // Five requests were made, and only two of them warn: the first for the absent file and the
    // one made before the other folder existed.
    ASSERT_EQ(missingWarnings().size(), 2);
    EXPECT_TRUE(missingWarnings().at(0).contains(missing));
    EXPECT_TRUE(missingWarnings().at(1).contains(elsewhere));
    cache.clear();
    EXPECT_EQ(cache.pixmap(scratch, missing).size(), QSize(4, 3));
}

// A picture is decoded once: painted again it comes from the cache, even
// when its file has gone meanwhile, and it holds the same pixels as Qt's own
// loading gives (half-transparent pixels premultiplied alike).
TEST_F(PaintingTest, APictureIsDecodedOnceWithThePixelsOfItsFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage drawn(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            // The factors keep the colours within a byte without wrapping: 36 * 7 = 252, 22 * 11 =
            // 242 and (36 + 22) * 3 = 174. Only the alpha wraps, which mixes clear,
            // half-transparent and opaque pixels.
            drawn.setPixel(x, y, qRgba(x * 7, y * 11, (x + y) * 3, (x * 13 + y * 5) % 256));
        }
    }
    const QString path = folder.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(drawn.save(path));
    QPixmap expected;
    ASSERT_TRUE(expected.load(path));
    EXPECT_EQ(loadPicture(path).toImage(), expected.toImage());
    QPixmap scratch;
    const QPixmap& first = GUIResourceCache::instance().pixmap(scratch, path);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.toImage(), expected.toImage());
    ASSERT_TRUE(QFile::remove(path));
    QPixmap again;
    // Uses a second scratch pixmap, because the reference returned earlier may refer to the first
    // one and is still compared below.
    const QPixmap& second = GUIResourceCache::instance().pixmap(again, path);
    // Equal cache keys mean that both pixmaps share the same content, which a second decoding
    // would not give.
    EXPECT_EQ(second.cacheKey(), first.cacheKey());
    EXPECT_EQ(second.toImage(), expected.toImage());
    // A path that names nothing stays unknown.
    EXPECT_TRUE(loadPicture(folder.filePath(QStringLiteral("none.png"))).isNull());
    EXPECT_TRUE(GUIResourceCache::instance().pixmap(scratch, folder.filePath(QStringLiteral("none.png"))).isNull());
}

// A picture registered for a screen is read when it is first painted, not
// when registered: registering costs nothing for the looks a screen never
// takes.
TEST_F(PaintingTest, ARegisteredPictureIsReadWhenFirstPainted)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("later.png"));
    // Registering succeeds although no such file exists yet, which shows that the file is not
    // opened here. Registering the same path twice is refused.
    ASSERT_EQ(GUIResourceCache::instance().addPixmap(path, true), 0u);
    EXPECT_EQ(GUIResourceCache::instance().addPixmap(path, true), 0x80000000u);
    QImage drawn(5, 4, QImage::Format_ARGB32);
    drawn.fill(qRgba(10, 200, 30, 255));
    ASSERT_TRUE(drawn.save(path));  // only now the file is there
    QPixmap scratch;
    const QPixmap& picture = GUIResourceCache::instance().pixmap(scratch, path);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(5, 4));
    EXPECT_EQ(QColor(picture.toImage().pixel(2, 2)), QColor(10, 200, 30));
    // Registered and unreadable: stays registered, as no picture.
    const QString missing = folder.filePath(QStringLiteral("never.png"));
    ASSERT_EQ(GUIResourceCache::instance().addPixmap(missing, true), 0u);
    EXPECT_TRUE(GUIResourceCache::instance().pixmap(scratch, missing).isNull());
    // Being refused again shows that the failed read did not remove the registration.
    EXPECT_EQ(GUIResourceCache::instance().addPixmap(missing, true), 0x80000000u);
    // Registered and asked for before its folder is there (a picture tree
    // not registered yet): a paint after the folder came reads it.
    const QString early = folder.filePath(QStringLiteral("tree/early.png"));
    ASSERT_EQ(GUIResourceCache::instance().addPixmap(early, true), 0u);
    EXPECT_TRUE(GUIResourceCache::instance().pixmap(scratch, early).isNull());
    EXPECT_EQ(GUIResourceCache::instance().addPixmap(early, true), 0x80000000u);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("tree")));
    ASSERT_TRUE(drawn.save(early));
    EXPECT_EQ(GUIResourceCache::instance().pixmap(scratch, early).size(), QSize(5, 4));
}

// Pictures decoded ahead on a thread of their own: every picture under the
// folders given (sub-folders too) except those the cache holds already;
// the first paint takes one over without reading its file; a folder given
// again is not decoded again.
TEST_F(PaintingTest, PicturesDecodedAheadAreTakenOverWithoutReadingTheirFiles)
{
    GUIResourceCache& cache = GUIResourceCache::instance();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("deeper")));
    const struct {
        const char* name;
        QRgb colour;
    } pictures[] = {{"a.png", qRgba(200, 10, 10, 255)},
                    {"b.png", qRgba(10, 200, 10, 128)},
                    {"deeper/c.png", qRgba(10, 10, 200, 255)},
                    {"held.png", qRgba(90, 90, 90, 255)}};
    for (const auto& p : pictures) {
        QImage drawn(6, 3, QImage::Format_ARGB32);
        drawn.fill(p.colour);
        ASSERT_TRUE(drawn.save(folder.filePath(QLatin1String(p.name))));
    }
    // One picture named on its own, beside one of its folder left out.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    QImage lone(4, 4, QImage::Format_ARGB32);
    lone.fill(qRgba(1, 2, 3, 255));
    const QString lonePath = other.filePath(QStringLiteral("lone.png"));
    ASSERT_TRUE(lone.save(lonePath));
    ASSERT_TRUE(lone.save(other.filePath(QStringLiteral("left.png"))));
    QPixmap scratch;
    // Painting this one first puts it in the cache, so the decoding ahead has to leave it out.
    ASSERT_FALSE(cache.pixmap(scratch, folder.filePath(QStringLiteral("held.png"))).isNull());
    cache.decodeAhead({folder.path(), lonePath});
    cache.waitDecodedAhead();
    EXPECT_FALSE(cache.isDecodingAhead());
    // a.png, b.png and deeper/c.png make three, and the picture named on its own makes four.
    EXPECT_EQ(cache.decodedAheadCount(), 4);  // not the one held already, not the one left out
    ASSERT_TRUE(QFile::remove(lonePath));
    EXPECT_EQ(cache.pixmap(scratch, lonePath).size(), QSize(4, 4));
    // A paint takes the picture out of the waiting ones, so the count drops by one.
    EXPECT_EQ(cache.decodedAheadCount(), 3);
    // The files go: what paints now comes from the pictures decoded ahead.
    for (const auto& p : pictures) {
        ASSERT_TRUE(QFile::remove(folder.filePath(QLatin1String(p.name))));
    }
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        const QPixmap& picture = cache.pixmap(scratch, folder.filePath(QLatin1String(p.name)));
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(6, 3));
        const QColor seen = QColor::fromRgba(picture.toImage().convertToFormat(QImage::Format_ARGB32).pixel(3, 1));
        const QColor wanted = QColor::fromRgba(p.colour);
        // The stored pixels are premultiplied, which loses precision where alpha is below 255. For
        // b.png, 200 * 128 / 255 is stored as 100 and comes back as about 199, hence the tolerance
        // of 2.
        EXPECT_NEAR(seen.red(), wanted.red(), 2);
        EXPECT_NEAR(seen.green(), wanted.green(), 2);
        EXPECT_NEAR(seen.alpha(), wanted.alpha(), 2);
    }
    EXPECT_EQ(cache.decodedAheadCount(), 0);
    // Given again: nothing is decoded again (the files are gone anyway).
    cache.decodeAhead({folder.path()});
    cache.waitDecodedAhead();
    EXPECT_EQ(cache.decodedAheadCount(), 0);
}

// The cache cleared while the thread decodes: it stops, and nothing
// decoded ahead outlives the clearing.
TEST_F(PaintingTest, ClearingTheCacheStopsTheDecodingAhead)
{
    GUIResourceCache& cache = GUIResourceCache::instance();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (int i = 0; i < 40; ++i) {
        QImage drawn(64, 64, QImage::Format_ARGB32);
        drawn.fill(qRgba(i, 2 * i, 3 * i, 255));
        ASSERT_TRUE(drawn.save(folder.filePath(QStringLiteral("p%1.png").arg(i))));
    }
    cache.decodeAhead({folder.path()});
    // The thread may be anywhere in its 40 pictures, or even finished, when this runs. The two
    // checks below have to hold in any of these cases, so clear() must not return while the thread
    // is still adding pictures.
    cache.clear();
    EXPECT_FALSE(cache.isDecodingAhead());
    EXPECT_EQ(cache.decodedAheadCount(), 0);
    // Given after the clearing, the folder is decoded in full.
    cache.decodeAhead({folder.path()});
    cache.waitDecodedAhead();
    // The full count also shows that clearing forgets which folders were given; otherwise the
    // second call would have nothing to do.
    EXPECT_EQ(cache.decodedAheadCount(), 40);
}

TEST_F(PaintingTest, FontsRegisterOnceAndTextElides)
{
    QFont first(QStringLiteral("DejaVu Sans"), 12);
    ASSERT_EQ(GUIResourceCache::instance().addFont(9101, first), 0u);
    // An id keeps the font it was first given: the second call fails, and the size stays at 12.
    EXPECT_EQ(GUIResourceCache::instance().addFont(9101, QFont(QStringLiteral("DejaVu Sans"), 30)), 0x80000000u);
    EXPECT_EQ(GUIResourceCache::instance().font(9101).pointSize(), 12);
    const QFontMetrics metrics(first);
    // Just wide enough for two letters and the dots, measured with the font itself so that the
    // test does not depend on exact glyph widths.
    const int fitsAB = metrics.horizontalAdvance(QStringLiteral("AB...")) + 1;
    const QString elided = elideText(QStringLiteral("ABCDEF"), 9101, fitsAB, QStringLiteral("..."));
    EXPECT_EQ(elided, QStringLiteral("AB..."));
    EXPECT_TRUE(textFits(QStringLiteral("AB"), 9101, fitsAB));
    // Even with no room at all the dots are returned, so the result can be wider than the width
    // asked for.
    EXPECT_EQ(elideText(QStringLiteral("X"), 9101, 0, QStringLiteral("...")), QStringLiteral("..."));
}

// Lines broken between words: each fits the width, no word that fits a line
// is cut, a word wider than a line is cut (never hidden), the text's own
// line feeds end lines, and the words come back in order.
TEST_F(PaintingTest, WrappedTextBreaksBetweenWordsAndCutsOnlyAWordWiderThanALine)
{
    const QFont font(QStringLiteral("DejaVu Sans"), 12);
    const QFontMetrics metrics(font);
    // The width ends in the middle of "tails" in the first row. Breaking wherever the line is full
    // would cut that word, while breaking at words moves it down whole.
    const int width = metrics.horizontalAdvance(QStringLiteral("long reverb ta"));
    struct Row {
        const char* text;
        bool wordWiderThanALine;
    };
    const Row rows[] = {
        {"long reverb tails on the toms", false},
        {"vocal mic swapped to spares", false},
        {"one\ntwo three", false},
        {"a Supercalifragilisticexpialidocious word", true},
        {"short", false},
    };
    for (const Row& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        SCOPED_TRACE(row.text);
        const QStringList lines = wrapTextAtWords(text, font, width);
        ASSERT_FALSE(lines.isEmpty());
        for (const QString& line : lines) {
            EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
        }
        // Line feeds and wrapping both end a line, so with the feeds turned into spaces, joining
        // the lines with spaces has to give the text back.
        QString words = text;
        words.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (row.wordWiderThanALine) {
            // A cut word has no space at the cut, so joining with spaces would add some. Both
            // sides are compared without spaces, which still proves that no letter is lost or out
            // of order.
            EXPECT_EQ(lines.join(QString()).remove(QLatin1Char(' ')).toStdString(),
                      QString(words).remove(QLatin1Char(' ')).toStdString());
            EXPECT_GT(lines.size(), 2);
        } else {
            EXPECT_EQ(lines.join(QLatin1Char(' ')).toStdString(), words.toStdString()) << "a word broken across lines";
        }
    }
    // The text's own line feed ends the line, however much room is left after "one".
    EXPECT_EQ(wrapTextAtWords(QStringLiteral("one\ntwo three"), font, width).first(), QStringLiteral("one"));
    EXPECT_TRUE(wrapTextAtWords(QString(), font, width).isEmpty());
    // No word can fit a width of 0, so the text comes back as one unbroken line instead of being
    // cut without end.
    EXPECT_EQ(wrapTextAtWords(QStringLiteral("a b"), font, 0), QStringList{QStringLiteral("a b")});
}

}  // namespace
