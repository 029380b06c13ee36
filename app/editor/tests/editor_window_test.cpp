// The editor GUI system and its main window, offscreen: layers, registry,
// canvas geometry, zoom against the screen, the place it opens at, the close
// question, the notice of the memory's origin and the marks of the
// connection list in the window.

#include "ZorvanClientGUI.h"
#include "ZorvanClientViewRegistry.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorWindow.h"
#include "ZorvanEditorWindowPlacement.h"
#include "Views/widget_EditorPopupConnectCell.h"

#include "devctrl_test_support.h"
#include "editor_test_support.h"

#include "Keyboard/Widget_ZorvanLineEdit.h"
#include "Views/view_EditorPanels.h"
#include "ZorvanProductInfo.h"
#include "ZorvanResources.h"

#include "Confirmation/View_ConfirmProgressBarSaveLoad.h"
#include "gui_PASlider2.h"
#include "gui_ResourceCache.h"
#include "gui_View.h"
#include "gui_PAButton.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGraphicsProxyWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QSet>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// Gives each test a session and a client GUI on top of it. A session that did not start fails
// SetUp, so the test body does not run against it.
class EditorGUI : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(session.result, 0u);
        gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
    }
    void TearDown() override
    {
        // The GUI goes before the session, which is a member and is destroyed after TearDown. The
        // seams are shared by the whole process, so the replacements a test installs are taken out
        // here and do not reach the next test.
        gui.reset();
        ZORVAN::ZorvanEditorSeams::reset();
    }
    EdTest::Session session;
    std::unique_ptr<ZORVAN::ZorvanClientGUI> gui;
};

// Pins the size and make-up of the view table. Adding, removing or reclassifying a row means
// changing the counts here as well.
TEST(ViewRegistry, OneRowPerViewWithTheRegistryLayers)
{
    std::size_t count = 0;
    const ZORVAN::ZorvanViewRow* rows = ZORVAN::editorViewRows(&count);
    ASSERT_EQ(count, 81u);
    // The set drops repeated names, so 81 names out of 81 rows proves that no view is listed
    // twice.
    QSet<QString> names;
    int nonPersistent = 0;
    int editor = 0;
    for (std::size_t i = 0; i < count; ++i) {
        names.insert(QLatin1String(rows[i].view));
        nonPersistent += rows[i].persistent ? 0 : 1;
        editor += rows[i].editorCourse ? 1 : 0;
    }
    EXPECT_EQ(names.size(), 81);
    EXPECT_TRUE(names.contains(QStringLiteral("View_ConfrimStartupHelp")));
    EXPECT_EQ(nonPersistent, 16);
    EXPECT_EQ(editor, 10);
}

// Checks that course 0 lives in the editor area and course 1 in the console area, then the two
// lifetimes a view can have: made anew for each opening, or kept between openings.
TEST_F(EditorGUI, CoursesLayersAndTheSplash)
{
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gui->courseAt(0)->name(), QStringLiteral("EditorCourse"));
    EXPECT_EQ(gui->courseAt(1)->name(), QStringLiteral("MainCourse"));
    EXPECT_EQ(gui->courseAt(0)->containerWidget(), w->editorArea());
    EXPECT_EQ(gui->courseAt(1)->containerWidget(), w->consoleArea());
    EXPECT_EQ(w->consoleArea()->geometry(), QRect(122, 0, 800, 480));
    // layer() gives an object to ask even for a name without a usable layer, so the test looks at
    // isNull() and not at the pointer.
    EXPECT_FALSE(gui->layer(QStringLiteral("LayerEditorPopup"))->isNull());
    EXPECT_TRUE(gui->layer(QStringLiteral("LayerDiagUpper"))->isNull());
    // The splash is open from the start and is a new object each opening.
    UIWidgets::View* first = gui->currentViewOfLayer(QStringLiteral("LayerLogin"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), QStringLiteral("View_OpeningSplash"));
    // The QPointer turns null when the view is destroyed. Comparing addresses would prove nothing
    // here, because a new view may be placed where the old one was.
    QPointer<UIWidgets::View> gone(first);
    EXPECT_EQ(gui->closeView(QStringLiteral("LayerLogin"), QString(), false), 0u);
    EXPECT_EQ(gui->openView(QStringLiteral("View_OpeningSplash"), QVariantMap(), false), 0u);
    // Deferred deletions wait for an event loop, which this test body does not run, so they are
    // carried out here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_NE(gui->currentViewOfLayer(QStringLiteral("LayerLogin")), nullptr);
    // The persistent strip is the same object every time.
    ASSERT_EQ(gui->openView(QStringLiteral("View_SystemMessage"), QVariantMap(), false), 0u);
    // Kept to be compared after the strip is closed and opened again. The plain address is enough
    // here, since the object is expected to live on.
    UIWidgets::View* strip = gui->currentViewOfLayer(QStringLiteral("LayerSysMessage"));
    ASSERT_EQ(gui->closeView(QStringLiteral("LayerSysMessage"), QString(), false), 0u);
    ASSERT_EQ(gui->openView(QStringLiteral("View_SystemMessage"), QVariantMap(), false), 0u);
    EXPECT_EQ(gui->currentViewOfLayer(QStringLiteral("LayerSysMessage")), strip);
}

// Only the two ends of the title are compared, so the part between them may vary with the
// session's model.
TEST_F(EditorGUI, TitleNamesProjectModelAndProgram)
{
    const QString title = gui->mainWindow()->windowTitle();
    EXPECT_TRUE(title.startsWith(QStringLiteral("Untitled - "))) << title.toStdString();
    EXPECT_TRUE(title.endsWith(QStringLiteral(" - QZ Editor"))) << title.toStdString();
}

TEST_F(EditorGUI, WideContentCentresTheConsoleArea)
{
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    // A fixed screen keeps the result independent of the display the test runs on.
    w->setScreenGeometryOverride(QRect(0, 0, 1920, 1080));
    (void)w->resizeWindow(true);
    // The menu bar takes its height from the window, so it is added to leave 700 for the content.
    w->resize(1480, 700 + w->menuBar()->height());
    EXPECT_EQ(w->consoleArea()->x(), 222);
    // The console area sits at 122 in content 1280 wide and moves by half of any extra width: 122
    // + (1480 - 1280) / 2 = 222.
    EXPECT_EQ(ZORVAN::ZorvanEditorWindow::consoleX(1480), 222);
    EXPECT_EQ(ZORVAN::ZorvanEditorWindow::consoleX(1280), 122);
}

// The argument of setScale() is a step, not a factor: step 2 makes the 1280 wide canvas 2560 and
// step 1 makes it 1920. Choosing the step already in use and a step out of range are both refused
// with the same code.
TEST_F(EditorGUI, ZoomAgainstTheScreen)
{
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    w->setScreenGeometryOverride(QRect(0, 0, 1920, 1080));
    EXPECT_EQ(w->setScale(0), 0x80000000u);  // the current factor
    EXPECT_EQ(w->setScale(3), 0x80000000u);
    // setScale() comes first and resizeWindow() then applies it to the window, so the widths are
    // read after both calls.
    ASSERT_EQ(w->setScale(2), 0u);
    ASSERT_EQ(w->resizeWindow(true), 0u);
    // At 2560 on a screen 1920 wide the least and the greatest width are the same, so the user
    // cannot resize the window sideways.
    EXPECT_EQ(w->minimumWidth(), 2560);
    EXPECT_EQ(w->maximumWidth(), 2560);
    EXPECT_FALSE(w->fitsScreen());
    // Called directly, so that the state of the maximize item can be read at once without waiting
    // for a timer or an event loop.
    w->resizeWindowDelay();
    QAction* maximize = w->action(QStringLiteral("actionMaximize"));
    ASSERT_NE(maximize, nullptr);
    EXPECT_FALSE(maximize->isEnabled());
    ASSERT_EQ(w->setScale(1), 0u);
    ASSERT_EQ(w->resizeWindow(true), 0u);
    w->resizeWindowDelay();
    // 1920 is exactly the width of the screen, which still counts as fitting, so maximizing is
    // offered again.
    EXPECT_EQ(w->minimumWidth(), 1920);
    EXPECT_TRUE(maximize->isEnabled());
}

// The window shown at a saved place keeps it where the screen holds the
// whole window, frame included, and comes within the screen's available
// area where it does not; on a screen smaller than the canvas it starts at
// the area's corner, at the canvas's size.
TEST_F(EditorGUI, TheWindowOpensWithinTheScreen)
{
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    const QRect screen(0, 27, 1600, 973);  // under a panel
    const QRect small(0, 27, 1024, 573);
    // saved is where the window is moved before it is shown, and kept says whether it must still
    // be there afterwards. At (200, 100) a canvas 1280 wide ends near 1480, inside 1600; at (900,
    // 600) it would end near 2180.
    const struct {
        const char* what;
        QRect area;
        QPoint saved;
        bool kept;
    } cases[] = {
        {"where it fits", screen, QPoint(200, 100), true},
        {"its foot and side off the screen", screen, QPoint(900, 600), false},
        {"above the screen", screen, QPoint(50, 0), false},
        {"a screen smaller than the canvas", small, QPoint(500, 300), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZORVAN::ZorvanEditorWindowPlacement::setAreasOverride({c.area});
        // The window is already visible from the GUI's start, and showing a visible window does
        // nothing. It is hidden first so that each case goes through a real opening.
        w->hide();
        w->move(c.saved);
        const QRect before = w->frameGeometry();
        w->show();
        const QRect frame = w->frameGeometry();
        // The canvas is never squeezed to suit the screen, so this holds for the 1024 x 573 area
        // as well.
        EXPECT_GE(w->width(), 1280);
        EXPECT_GE(w->height(), 700);
        if (c.kept) {
            EXPECT_EQ(frame.topLeft(), before.topLeft());
        }
        // A frame wider than the area cannot lie inside it. For the small screen the test
        // therefore asks that the top left corner is inside and no more than 8 pixels from the
        // left edge.
        if (c.area.width() >= frame.width()) {
            EXPECT_TRUE(c.area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                                << frame.height();
        } else {
            EXPECT_TRUE(c.area.contains(frame.topLeft())) << frame.x() << "," << frame.y();
            EXPECT_LE(frame.x() - c.area.x(), 8);
        }
    }
    ZORVAN::ZorvanEditorWindowPlacement::setAreasOverride({});
}

// A close the user does not confirm must leave the window open and nothing pending. The seams
// answer in place of the dialogs, so no test waits for a user.
TEST_F(EditorGUI, CancelInTheCloseQuestionKeepsTheWindow)
{
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    QStringList asked;
    // The answer is the index of a button in the order given, here 0 for Save, 1 for Don't Save
    // and 2 for Cancel. The test returns the index it was handed for Escape.
    ZORVAN::ZorvanEditorSeams::instance().question = [&](QWidget*, const QString&, const QString& text,
                                                        const QStringList& buttons, int escape) {
        asked << text;
        EXPECT_EQ(buttons.join(',').toStdString(), "Save,Don't Save,Cancel");
        return escape;
    };
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    // One close puts the question once; a second entry here would mean the user is asked twice.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).toStdString(), "Save to a File before Exiting QZ Editor ?");
    // "Save" with no file chosen arms nothing and closes nothing.
    ZORVAN::ZorvanEditorSeams::instance().question = [](QWidget*, const QString&, const QString&, const QStringList&,
                                                       int) { return 0; };
    // An empty path is what a file dialog gives when it is cancelled.
    ZORVAN::ZorvanEditorSeams::instance().saveFile = [](QWidget*, const QString&, const QString&, const QString&) {
        return QString();
    };
    EXPECT_FALSE(w->close());
    // 0 means no action waits for a save to end. A leftover action would close the window after
    // some later, unrelated save.
    EXPECT_EQ(w->followUpAction(), 0);
}

// Control with 2 is taken as a command, but Shift held as well turns a digit key away. A wheel
// event without any movement is reported as handled, yet stays unaccepted.
TEST_F(EditorGUI, KeysAndWheel)
{
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(gui->handleKeyCommand(&shifted));
    QKeyEvent bank(QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier);
    EXPECT_TRUE(gui->handleKeyCommand(&bank));
    QWheelEvent still(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    EXPECT_TRUE(gui->handleWheel(&still));
    EXPECT_FALSE(still.isAccepted());
}

// Follows the progress box through its notifications: halfway, incomplete, finished and aborted.
// Finishing leaves the box up for a while with a closing message, whereas an abort takes it down
// within the call.
TEST_F(EditorGUI, SaveProgressBarAndDone)
{
    QVariantMap open{{QStringLiteral("_Message"), QStringLiteral("Saving...")}};
    ASSERT_EQ(gui->openView(QStringLiteral("View_ConfirmProgressBarSaveLoad"), open, false), 0u);
    auto* view = qobject_cast<ZORVAN::View_ConfirmProgressBarSaveLoad*>(
        gui->currentViewOfLayer(QStringLiteral("LayerConfirmation")));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->closeButton()->text(), QStringLiteral("Abort"));
    // Builds one progress notification with all the fields the box is sent; the cases differ in
    // the counts and in whether the operation has stopped.
    auto progress = [](std::uint32_t current, std::uint32_t max, bool stopped, std::int64_t result = 0) {
        return QVariantMap{{QStringLiteral("_NotificationType"), QStringLiteral("_ProgressSaveLoad")},
                           {QStringLiteral("_Type"), 1},
                           {QStringLiteral("_FileName"), QStringLiteral("/tmp/a.qzf")},
                           {QStringLiteral("_Result"), static_cast<qlonglong>(result)},
                           {QStringLiteral("_IsStopped"), stopped},
                           {QStringLiteral("_Current"), current},
                           {QStringLiteral("_Max"), max}};
    };
    UIWidgets::PASlider2* bar = view->progressBar();
    QVariantMap half = progress(5, 10, false);
    EXPECT_EQ(view->onNotify(half), 0u);
    // 5 of 10 is 50 %, so the bar stands at half of its travel.
    EXPECT_EQ(bar->position(), bar->travelLength() / 2);
    // Totals of 0 and counts beyond 32 bits of percent stay sound.
    EXPECT_EQ(ZORVAN::View_ConfirmProgressBar::percentOf(5, 0), 0u);
    EXPECT_EQ(ZORVAN::View_ConfirmProgressBar::percentOf(0xFFFFFFFFu, 0xFFFFFFFFu), 100u);
    EXPECT_EQ(ZORVAN::View_ConfirmProgressBar::percentOf(12, 10), 100u);
    // A notification of the right type but without its other fields is turned down with code 8,
    // and the box goes on working afterwards.
    QVariantMap missing{{QStringLiteral("_NotificationType"), QStringLiteral("_ProgressSaveLoad")}};
    EXPECT_EQ(view->onNotify(missing), 8u);
    // Stopped with 10 of 10 counts as finished, unlike the 3 of 10 further down, which counts as
    // aborted.
    QVariantMap end = progress(10, 10, true);
    EXPECT_EQ(view->onNotify(end), 0u);
    EXPECT_EQ(view->message(), QStringLiteral("Saving... Done."));
    // Right after the last notification the box must still be there, so that its closing message
    // can be read; the next check waits for it to leave by itself.
    EXPECT_NE(gui->currentViewOfLayer(QStringLiteral("LayerConfirmation")), nullptr);
    EXPECT_TRUE(EdTest::waitFor([&] { return gui->currentViewOfLayer(QStringLiteral("LayerConfirmation")) == nullptr; },
                                20000));
    // Slid out and deleted: the next opening makes a new object.
    QPointer<UIWidgets::View> first(view);
    EXPECT_TRUE(EdTest::waitFor([&] { return first.isNull(); }, 20000));

    // Stopped below 100 % (aborted): closes at once.
    ASSERT_EQ(gui->openView(QStringLiteral("View_ConfirmProgressBarSaveLoad"), open, false), 0u);
    auto* second = qobject_cast<ZORVAN::View_ConfirmProgressBarSaveLoad*>(
        gui->currentViewOfLayer(QStringLiteral("LayerConfirmation")));
    ASSERT_NE(second, nullptr);
    QVariantMap aborted = progress(3, 10, true);
    EXPECT_EQ(second->onNotify(aborted), 0u);
    // Checked without any waiting, since the layer must be empty as soon as onNotify() returns.
    EXPECT_EQ(gui->currentViewOfLayer(QStringLiteral("LayerConfirmation")), nullptr);
}

// Choosing Save does not close the window. It arms a follow-up that runs when the save ends, so
// the test plays the end of the save by calling onSaveLoadFinished() itself: first argument 1 for
// a save and 0 for a load, then the file, then the result with 0 for success.
TEST_F(EditorGUI, ExitWithSaveClosesOnlyAfterAGoodSave)
{
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    ZORVAN::ZorvanEditorSeams::instance().question = [](QWidget*, const QString&, const QString&, const QStringList&,
                                                       int) { return 0; };
    const QString path = QDir::temp().filePath(QStringLiteral("zv_exit_save.qzf"));
    ZORVAN::ZorvanEditorSeams::instance().saveFile = [&](QWidget*, const QString&, const QString&, const QString&) {
        return path;
    };
    EXPECT_FALSE(w->close());
    // close() returned false because the window has to outlive the save; the close is remembered
    // here instead.
    EXPECT_EQ(w->followUpAction(), ZORVAN::ZorvanClientWindow::kFollowClose);
    // A failed save drops the close.
    w->onSaveLoadFinished(1, path, 0x80000001u);
    EXPECT_TRUE(w->isVisible());
    // The follow-up is cleared, so a later good save does not close a window whose data was not
    // written the first time.
    EXPECT_EQ(w->followUpAction(), 0);
    // A load that ends runs nothing either.
    EXPECT_FALSE(w->close());
    w->onSaveLoadFinished(0, path, 0);
    EXPECT_TRUE(w->isVisible());
    // Closing again armed the follow-up anew, and the end of a load leaves it armed, still waiting
    // for its save.
    EXPECT_EQ(w->followUpAction(), ZORVAN::ZorvanClientWindow::kFollowClose);
    // Initialise items follow the link state.
    EXPECT_EQ(w->setSynchronized(true), 0u);
    // While the editor is synchronized with a console both initialise items are off, and they come
    // back when the link is gone.
    EXPECT_FALSE(w->action(QStringLiteral("actionInitAll"))->isEnabled());
    EXPECT_FALSE(w->action(QStringLiteral("actionInitCurrent"))->isEnabled());
    EXPECT_EQ(w->setSynchronized(false), 0u);
    EXPECT_TRUE(w->action(QStringLiteral("actionInitAll"))->isEnabled());
    // The good save of that file closes the window.
    w->onSaveLoadFinished(1, QFileInfo(path).absoluteFilePath(), 0);
    EXPECT_FALSE(w->isVisible());
}

// One adapter is offered, eth7. A name outside that list is refused and the chosen name stays
// empty, so a failed choice leaves no trace.
TEST_F(EditorGUI, AdapterChoiceRefusesUnlistedNames)
{
    ZORVAN::ZorvanEditorSeams::instance().networkInterfaces = [] {
        return QVector<ZORVAN::EditorNetworkInterface>{{QStringLiteral("eth7"), QStringLiteral("Wired 7")}};
    };
    EXPECT_EQ(gui->changeNetworkInterface(QStringLiteral("wlan9")), 0x80000000u);
    EXPECT_TRUE(gui->networkInterfaceName().isEmpty());
    EXPECT_EQ(gui->interfaceDisplayName(QStringLiteral("eth7")), QStringLiteral("Wired 7"));
    // The spy is set before the first poll, which finds eth7 as new and signals. The second poll
    // finds the same list and must stay silent, hence one signal for two polls.
    QSignalSpy changed(gui.get(), &ZORVAN::ZorvanClientGUI::changedNetworkInterfaces);
    EXPECT_EQ(gui->pollNetworkInterfaces(), 0u);
    EXPECT_EQ(gui->pollNetworkInterfaces(), 0u);
    EXPECT_EQ(changed.count(), 1);
}

// The menu runner is a plain function without captures, so it leaves what it saw in these two
// globals. true is the failing value, so a runner that never ran cannot pass for one that found
// the input held.
bool g_inputWhileMenu = true;
int g_menusRun = 0;
// Runs in place of the edit menu and notes whether the GUI takes input at that moment. A GUI that
// cannot be found counts as taking input, which fails the test. Returning null means that no item
// was chosen.
QAction* recordMenu(QMenu*, const QPoint&)
{
    ++g_menusRun;
    auto* gui = qobject_cast<ZORVAN::ZorvanClientGUI*>(qApp->findChild<QObject*>(QStringLiteral("GUISystem")));
    g_inputWhileMenu = gui == nullptr || gui->inputEnabled();
    return nullptr;
}

TEST_F(EditorGUI, RightClicksOnALineEditOpenItsEditMenu)
{
    // The edit menu is tested for the editor application, so the product is set up first and its
    // application type is checked before anything else.
    dctest::ProductSetup setup(true);
    ASSERT_EQ(setup.loadResult, 0u);
    ASSERT_EQ(ZORVAN::ZorvanProductInfo::getInstance().getApplicationType(), ZORVAN::ZorvanProductInfo::kAppEditor);
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    auto* edit = new ZORVAN::Widget_ZorvanLineEdit(w->consoleArea());
    edit->setGeometry(100, 100, 200, 30);
    edit->show();
    // Raised above its siblings, because the context menu further down finds its widget by
    // position.
    edit->raise();
    QLineEdit* e = edit->editor();

    // The line edit itself takes no right press.
    QSignalSpy pressed(edit, &UIWidgets::PALineEdit::pressed);
    QTest::mousePress(e, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(e, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(pressed.count(), 0);
    QTest::mousePress(e, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(e, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(pressed.count(), 1);
    // A pop-up taking the focus does not end the editing; anything else does.
    QSignalSpy out(edit, &UIWidgets::PALineEdit::focusOut);
    // The focus events are made by hand and sent straight to the inner editor, so the reason is
    // the one thing that differs between them.
    QFocusEvent popupOut(QEvent::FocusOut, Qt::PopupFocusReason);
    (void)QApplication::sendEvent(e, &popupOut);
    EXPECT_EQ(out.count(), 0);
    QFocusEvent otherOut(QEvent::FocusOut, Qt::OtherFocusReason);
    (void)QApplication::sendEvent(e, &otherOut);
    EXPECT_EQ(out.count(), 1);

    // A context menu over it in the window: the edit menu runs with the GUI's
    // input held, and the input comes back.
    ZORVAN::ZorvanGraphicsView* view = w->view();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->target(), nullptr);
    // The canvas is drawn by a graphics view, so the point is carried from the line edit to the
    // canvas, then to the scene and last to the viewport. This keeps it over the line edit
    // whatever the zoom.
    const QPoint onCanvas = e->mapTo(w->canvas(), QPoint(10, 10));
    const QPoint atViewport = view->mapFromScene(view->target()->mapToScene(QPointF(onCanvas)));
    // Both globals are set back just before the event, so that they tell about this menu alone.
    g_menusRun = 0;
    g_inputWhileMenu = true;
    ZORVAN::Widget_ZorvanLineEdit::setMenuRunner(&recordMenu);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, atViewport, view->viewport()->mapToGlobal(atViewport));
    (void)QApplication::sendEvent(view->viewport(), &menu);
    // The runner is set for the whole class, so it is removed before the checks, which may end the
    // test early.
    ZORVAN::Widget_ZorvanLineEdit::setMenuRunner(nullptr);
    EXPECT_EQ(g_menusRun, 1);
    EXPECT_FALSE(g_inputWhileMenu);
    EXPECT_TRUE(gui->inputEnabled());
    // Deleted here while its parent still exists; the parent then drops it from its children and
    // does not delete it again.
    delete edit;
}

// The notice that the memory came from another model's session names both
// models; a name with a hyphen ("QZ-RACK") is never split at the end of a
// line, however narrow the box lays the text out.
TEST(MemoryOriginNotice, AModelNameIsNeverSplitAcrossLines)
{
    (void)EdTest::app();
    using Window = ZORVAN::ZorvanClientWindow;
    // Model 4 is in each row, once as the last model and once as the present one, since its name
    // is the one with a hyphen.
    const struct {
        std::int32_t last;
        std::int32_t now;
    } rows[] = {{4, 1}, {1, 4}, {4, 2}};
    // U+2011 is the non-breaking hyphen. It looks like a plain one, but a line may not be broken
    // after it.
    const QChar hyphen(0x2011);
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.last) + " to " + std::to_string(row.now));
        const QString text = Window::memoryOriginNotice(row.last, row.now, true);
        const QString shown = Window::keepModelNamesWhole(text);
        ASSERT_TRUE(text.contains(QStringLiteral("QZ-RACK")));
        // The same words, the name's hyphen one that holds its parts.
        EXPECT_EQ(QString(shown).replace(hyphen, QLatin1Char('-')), text);
        EXPECT_TRUE(shown.contains(QStringLiteral("QZ") + hyphen + QStringLiteral("RACK")));
        int splits = 0;
        // Trying widths from 40 to 700 in steps of 3 moves the line ends through the whole text,
        // so the name comes to lie at the end of a line in some of them.
        for (int width = 40; width <= 700; width += 3) {
            QTextLayout layout(shown, QApplication::font());
            QTextOption option;
            // With this mode a word wider than the line runs over its edge and is not cut, so even
            // the narrowest widths must keep the name whole.
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // The width decides how much text the line takes, so its start and length can be
                // read only after this call.
                line.setLineWidth(width);
                const QString part = shown.mid(line.textStart(), line.textLength()).trimmed();
                // A split shows at either side of the break: a line that ends with the first part
                // and its hyphen, or one that starts with the second part. The line is trimmed
                // first because it may carry the space it was broken at.
                splits += part.endsWith(QStringLiteral("QZ") + hyphen) || part.endsWith(QStringLiteral("QZ-")) ||
                                  part.startsWith(QStringLiteral("RACK"))
                              ? 1
                              : 0;
            }
            layout.endLayout();
        }
        EXPECT_EQ(splits, 0);
    }
    // Names without a hyphen stay as they are.
    EXPECT_EQ(Window::keepModelNamesWhole(Window::memoryOriginNotice(1, 3, true)),
              Window::memoryOriginNotice(1, 3, true));
}

// The notice is news, not a failure: it comes in the information box (the
// notice seam), never the error box, with the models' names kept whole.
TEST_F(EditorGUI, TheMemoryOriginNoticeComesInTheInformationBox)
{
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    ASSERT_NE(w, nullptr);
    QStringList notices;
    QStringList errors;
    ZORVAN::ZorvanEditorSeams& seams = ZORVAN::ZorvanEditorSeams::instance();
    // Both boxes are replaced, so a notice sent to the wrong one is recorded and reported, and no
    // dialog opens.
    seams.notice = [&notices](QWidget*, const QString&, const QString& text) { notices << text; };
    seams.message = [&errors](QWidget*, const QString&, const QString& text) { errors << text; };
    const QString text = ZORVAN::ZorvanClientWindow::memoryOriginNotice(4, 1, true);
    ASSERT_FALSE(text.isEmpty());
    // The text goes in with plain hyphens; the window itself has to exchange them before it shows
    // the notice.
    w->showMemoryOrigin(text);
    // Lets a box that was posted for later come up before the lists are read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first(), ZORVAN::ZorvanClientWindow::keepModelNamesWhole(text));
    EXPECT_TRUE(notices.first().contains(QStringLiteral("QZ") + QChar(0x2011) + QStringLiteral("RACK")));
}

// The mark of a console that takes no further connection is its picture
// (the selected row's own on a selected row) at (0, 10) of the row's status
// column, drawn whole: the row differs from a row without the mark exactly
// where the picture is, and the picture's sign keeps a pixel of air inside
// its edges while filling it.
TEST(ConnectList, TheMarkOfAConsoleThatTakesNoMoreConnectionsIsItsPictureDrawnWhole)
{
    (void)EdTest::app();
    // The picture tree is process-wide: registered here only for this test
    // when nothing else has registered it.
    struct Pictures {
        // Declared before result, which reads it: members are initialised in the order of
        // declaration. One known picture stands for the whole tree.
        bool own = !QFile::exists(QStringLiteral(":/Editor/SelectQZ/selectqz_list_cell"));
        HResult result = own ? ZORVAN::registerResources() : H_OK;
        ~Pictures()
        {
            // Runs on an early return from a failed assertion too, and leaves a tree alone that
            // was registered elsewhere.
            if (own) {
                ZORVAN::unregisterResources();
            }
        }
    } tree;
    ASSERT_EQ(tree.result, H_OK);
    const QRect column(250, 0, 20, 39);  // the status column of a row
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        const QString path = selected ? QStringLiteral(":/Editor/SelectQZ/icon_unconnectable_sel")
                                      : QStringLiteral(":/Editor/SelectQZ/icon_unconnectable");
        QPixmap scratch;
        const QImage picture =
            UIWidgets::GUIResourceCache::instance().pixmap(scratch, path).toImage().convertToFormat(
                QImage::Format_ARGB32);
        ASSERT_FALSE(picture.isNull()) << path.toStdString();
        // The picture's top left corner is at (250, 10) of the row. Its own size gives the rest,
        // so the next check fails if a picture is too large for the column.
        const QRect at(column.topLeft() + QPoint(0, 10), picture.size());
        ASSERT_TRUE(column.contains(at));
        // Draws a fresh row and returns its image. The entries are the same except for full, so
        // two shots can differ through the mark alone.
        const auto shot = [selected](bool full) {
            ZORVAN::Widget_EditorPopupConnectCell cell(QSize(416, 39), nullptr);
            ZORVAN::EditorConsoleEntry entry;
            entry.name = QStringLiteral("FOH");
            entry.ipAddress = QStringLiteral("192.168.0.10");
            entry.sameModel = true;
            entry.full = full;
            EXPECT_EQ(cell.setEntry(entry), 0u);
            (void)cell.setSelected(selected);
            return cell.grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage plain = shot(false);
        const QImage marked = shot(true);
        ASSERT_EQ(plain.size(), marked.size());
        // The expected row is the plain one with the picture painted over it. Comparing all pixels
        // then catches a clipped or shifted mark as well as a stray change elsewhere.
        QImage expected = plain;
        {
            // The painter has a block of its own so that painting has ended before the pixels of
            // the image are read.
            QPainter painter(&expected);
            painter.drawImage(at.topLeft(), picture);
        }
        int differ = 0;
        for (int y = 0; y < marked.height(); ++y) {
            for (int x = 0; x < marked.width(); ++x) {
                differ += marked.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differ, 0) << "pixels of the row that are not the picture over the plain row";
        // The sign in its picture: nothing on the picture's edges, and it
        // reaches within two pixels of each of them.
        QRect sign;
        // Grows a rectangle around the pixels with an alpha above 64 of 255, so that faint
        // smoothing at the rim does not count as part of the sign.
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (qAlpha(picture.pixel(x, y)) > 64) {
                    sign |= QRect(x, y, 1, 1);
                }
            }
        }
        ASSERT_FALSE(sign.isEmpty());
        // One pixel is kept free on each side, while at most four may be lost in each direction.
        // In a picture 20 wide the sign lies within columns 1 to 18 and is at least 16 wide.
        EXPECT_TRUE(picture.rect().adjusted(1, 1, -1, -1).contains(sign))
            << "sign " << sign.x() << "," << sign.y() << " " << sign.width() << "x" << sign.height();
        EXPECT_GE(sign.width(), picture.width() - 4);
        EXPECT_GE(sign.height(), picture.height() - 4);
    }
}

// The button is first seen grey, so that its lighting up afterwards can be put down to
// onLibraryAvailable() and not to the state it started in.
TEST_F(EditorGUI, LibraryButtonLightsWhileTheLibraryCanOpen)
{
    ASSERT_EQ(gui->openView(QStringLiteral("View_EditorLibraryHome"), QVariantMap(), false), 0u);
    auto* home = qobject_cast<ZORVAN::View_EditorLibraryHome*>(
        gui->currentViewOfLayer(QStringLiteral("LayerEditorLibraryHome")));
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home->libraryButton(), nullptr);
    // No console screen is open: the GUI's own check greys it out.
    ASSERT_TRUE(EdTest::waitFor([&] { return !home->libraryButton()->isEnabled(); }, 20000));
    // Told posted, both ways.
    ASSERT_EQ(gui->onLibraryAvailable(true), 0u);
    // The call returns before the button changes, so the test runs events until it does, for 20
    // seconds at most.
    EXPECT_TRUE(EdTest::waitFor([&] { return home->libraryButton()->isEnabled(); }, 20000));
    ASSERT_EQ(gui->onLibraryAvailable(false), 0u);
    EXPECT_TRUE(EdTest::waitFor([&] { return !home->libraryButton()->isEnabled(); }, 20000));
}

}  // namespace
