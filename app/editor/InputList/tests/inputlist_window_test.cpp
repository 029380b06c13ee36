// The input-list window opened through the main window's File menu: its
// first place and tool bar, what it restores from the settings (screens
// given through the seam), the clipboard it empties once, the consent it
// asks, and its tables across a release and a new start of the memory.

#include "inputlist_window_fixture.h"

#include "InputList/ZorvanEditorInputListTables.h"

#include <QLineEdit>

#include "ZorvanChInfo.h"
#include <QTabWidget>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using InputListTest::kMixing;
using InputListTest::WindowFixture;
using ZORVAN::ZorvanEditorInputListWnd;

QByteArray savedGeometry(const QRect& geometry)
{
    QWidget widget;
    widget.setGeometry(geometry);
    return widget.saveGeometry();
}

TEST(InputListWindow, FirstOpeningSitsBelowTheMainWindowWithItsToolBarOff)
{
    WindowFixture f;
    ASSERT_EQ(f.editor->result, 0u);
    ASSERT_NE(f.main, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("from another program"));
    ZorvanEditorInputListWnd* window = f.open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Input List"));
    EXPECT_EQ(window->geometry(), QRect(200, 170, 1312, 787));
    EXPECT_EQ(window->tabs()->geometry(), QRect(20, 56, 1272, 711));
    EXPECT_EQ(window->toolBar()->geometry(), QRect(0, 0, 1312, 36));
    ASSERT_EQ(window->tabs()->count(), 3);
    EXPECT_EQ(window->tabs()->tabText(0), QStringLiteral("Input"));
    EXPECT_EQ(window->tabs()->tabText(1), QStringLiteral("Output"));
    EXPECT_EQ(window->tabs()->tabText(2), QStringLiteral("DCA"));
    EXPECT_TRUE(window->windowAction(ZorvanEditorInputListWnd::kConfirm)->isChecked());
    for (auto a : {ZorvanEditorInputListWnd::kCopy, ZorvanEditorInputListWnd::kPaste,
                   ZorvanEditorInputListWnd::kDefault}) {
        EXPECT_FALSE(window->windowAction(a)->isEnabled()) << a;
    }
    // Creating the window emptied the clipboard.
    EXPECT_TRUE(WindowFixture::clipboardFormats().isEmpty());

    // Closed with the switch off and opened again: the same window, the
    // switch kept, the clipboard left alone.
    window->windowAction(ZorvanEditorInputListWnd::kConfirm)->setChecked(false);
    window->close();
    EXPECT_FALSE(window->isVisible());
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    EXPECT_EQ(f.open(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->windowAction(ZorvanEditorInputListWnd::kConfirm)->isChecked());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_FALSE(ZORVAN::ZorvanEditorSetting::instance().inputListConfirmActState);
}

// The window opens next to the main window; with the main window low on a
// 1600 x 1000 screen that place would leave its foot and side off the
// screen: it moves the least into the screen, at its own size.
TEST(InputListWindow, OpensWithinTheScreenWhenItsPlaceBesideTheMainWindowWouldNot)
{
    WindowFixture f;
    ASSERT_EQ(f.editor->result, 0u);
    ASSERT_NE(f.main, nullptr);
    f.screens = {QRect(0, 0, 1600, 1000)};
    f.main->move(300, 400);
    ZorvanEditorInputListWnd* window = f.open();
    ASSERT_NE(window, nullptr);
    // Beside the main window it would stand at 400, 490; it moves no
    // further than its frame needs.
    const QRect frame = window->frameGeometry();
    EXPECT_EQ(window->size(), QSize(1312, 787));
    EXPECT_TRUE(f.screens.first().contains(frame));
    EXPECT_GE(frame.right(), f.screens.first().right() - 8);
    EXPECT_GE(frame.bottom(), f.screens.first().bottom() - 8);
}

TEST(InputListWindow, OpensOnlyWhileTheMemoryIsReady)
{
    WindowFixture f;
    ASSERT_EQ(f.editor->result, 0u);
    f.editor->setMMSState(0);
    EXPECT_EQ(f.open(), nullptr);
    f.editor->setMMSState(1);
    f.editor->settle();
    EXPECT_NE(f.open(), nullptr);
}

TEST(InputListWindow, RestoresItsPlaceWithinTheScreensThereAreNow)
{
    (void)EdTest::app();  // the saved geometries below are made by widgets
    struct Case {
        const char* what;
        QVector<QRect> screens;
        QByteArray geometry;
        int screenCount;
        int screenNum;
        QRect expected;  // the window's geometry, or where its frame stands and its size (moved)
        bool moved;
        HResult result;
    };
    const QRect one(0, 0, 1920, 1080);
    const QRect two(1920, 0, 1920, 1080);
    const Case cases[] = {
        {"unchanged set-up", {one}, savedGeometry(QRect(300, 200, 900, 700)), 1, 0, QRect(300, 200, 900, 700), false, 0},
        {"second of two screens, one left", {one}, savedGeometry(QRect(2100, 100, 900, 700)), 2, 1,
         QRect(80, 50, 900, 700), true, 0},
        {"second of two screens, both there", {one, two}, savedGeometry(QRect(2100, 100, 900, 700)), 2, 1,
         QRect(2100, 100, 900, 700), false, 0},
        // A single screen saved: the position is kept unless the title bar
        // is out of reach.
        {"beside a single screen", {one}, savedGeometry(QRect(3000, 100, 900, 700)), 1, 0, QRect(80, 50, 900, 700),
         true, 0},
        {"larger than the desktop", {one}, savedGeometry(QRect(10, 10, 2500, 1400)), 1, 0,
         QRect(10, 10, 1840, 1030), false, 0},
        {"negative screen number", {one, two}, savedGeometry(QRect(300, 200, 900, 700)), 2, -7,
         QRect(300, 200, 900, 700), false, 0},
        {"corrupt bytes", {one}, QByteArray("\x01\xd9\xd0\xcb\x00\x03garbage", 14), 1, 0,
         QRect(200, 170, 1312, 787), false, 0x80000000u},
        {"nothing saved", {one}, QByteArray(), 0, 0, QRect(200, 170, 1312, 787), false, 0x80000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowFixture f;
        ASSERT_EQ(f.editor->result, 0u);
        f.screens = c.screens;
        ZORVAN::ZorvanEditorSetting& settings = ZORVAN::ZorvanEditorSetting::instance();
        settings.inputListGeometry = c.geometry;
        settings.inputListScreenCount = c.screenCount;
        settings.inputListScreenNum = c.screenNum;
        settings.inputListConfirmActState = false;
        ZorvanEditorInputListWnd* window = f.open();
        ASSERT_NE(window, nullptr);
        if (c.moved) {
            EXPECT_EQ(window->pos(), c.expected.topLeft());
            EXPECT_EQ(window->size(), c.expected.size());
        } else {
            EXPECT_EQ(window->geometry(), c.expected);
        }
        // Restored settings bring the switch; nothing restored keeps it on.
        EXPECT_EQ(window->windowAction(ZorvanEditorInputListWnd::kConfirm)->isChecked(), c.result != 0u);
        EXPECT_EQ(window->restoreWindowSettings(), c.result);
    }
}

TEST(InputListWindow, AsksConsentOnlyWithTheSwitchOnAndKeepsThePatchOnCancel)
{
    WindowFixture f;
    ASSERT_EQ(f.editor->result, 0u);
    ZorvanEditorInputListWnd* window = f.open();
    ASSERT_NE(window, nullptr);
    ZORVAN::ZorvanEditorInputListPage* input = f.page(0);
    ASSERT_NE(input, nullptr);
    const char* patch = "InputChannel/Patch/Select";
    constexpr int kSlot = 14;
    // Switch on, the box answered Cancel (Escape): CH 10 stays on USB.
    ASSERT_EQ(f.editor->setNumber(kMixing, patch, 1, {9}), 0u);
    f.answer = false;
    WindowFixture::press(*input, 9, kSlot);
    EXPECT_EQ(f.questions, QStringList{QStringLiteral("Change Input Source ?\nUSB 10 -> SLOT 10")});
    EXPECT_EQ(f.editor->number(kMixing, patch, {9}), 1);
    // Switch off: no question, the source changes.
    f.questions.clear();
    window->windowAction(ZorvanEditorInputListWnd::kConfirm)->setChecked(false);
    WindowFixture::press(*input, 9, kSlot);
    EXPECT_TRUE(f.questions.isEmpty());
    EXPECT_EQ(f.editor->number(kMixing, patch, {9}), 2);
}

TEST(InputListWindow, DefaultAsksForRowsAndTheWholeTableAndSparesOmniOut)
{
    WindowFixture f;
    ASSERT_EQ(f.editor->result, 0u);
    ZorvanEditorInputListWnd* window = f.open();
    ASSERT_NE(window, nullptr);
    ZORVAN::ZorvanEditorInputListPage* input = f.page(0);
    ASSERT_NE(input, nullptr);
    for (std::uint32_t ch = 0; ch < 4; ++ch) {
        ASSERT_EQ(f.editor->setText(kMixing, "InputChannel/Label/Name", "Vox", {ch}), 0u);
    }
    // Rows CH 1 to CH 3: a press on CH 1's CH cell, Shift and a press on
    // CH 3's.
    WindowFixture::press(*input, 0, 0);
    WindowFixture::press(*input, 2, 0, Qt::ShiftModifier);
    EXPECT_TRUE(window->windowAction(ZorvanEditorInputListWnd::kDefault)->isEnabled());
    f.answer = false;
    window->windowAction(ZorvanEditorInputListWnd::kDefault)->trigger();
    EXPECT_EQ(f.questions, QStringList{QStringLiteral("Reset CH 1, CH 2 and CH 3 to Default ?")});
    EXPECT_EQ(f.editor->text(kMixing, "InputChannel/Label/Name", {0}), "Vox");
    f.answer = true;
    window->windowAction(ZorvanEditorInputListWnd::kDefault)->trigger();
    for (std::uint32_t ch = 0; ch < 3; ++ch) {
        EXPECT_NE(f.editor->text(kMixing, "InputChannel/Label/Name", {ch}), "Vox") << ch;
    }
    EXPECT_EQ(f.editor->text(kMixing, "InputChannel/Label/Name", {3}), "Vox");

    // The whole output table through its CH title: OMNI OUT stays patched.
    ZORVAN::ZorvanEditorInputListPage* output = f.page(1);
    ASSERT_NE(output, nullptr);
    const std::uint32_t wedge = ZORVAN::ZorvanChInfo(ZORVAN::ZorvanChInfo::kMix, 0).encode();
    ASSERT_EQ(f.editor->setNumber(InputListTest::kProcessing, "BuiltIn/OutputPort/Patch/Source", wedge, {0, 3}), 0u);
    const std::int64_t before = wedge;
    ASSERT_EQ(f.editor->setText(kMixing, "Mix/Label/Name", "Wedge", {0}), 0u);
    f.editor->settle();
    QVector<ZORVAN::ZorvanEditorInputListTableLabel*> labels = output->frozenView()->titleLabels();
    ASSERT_FALSE(labels.isEmpty());
    QTest::mouseClick(labels.first(), Qt::LeftButton);
    f.questions.clear();
    window->windowAction(ZorvanEditorInputListWnd::kDefault)->trigger();
    EXPECT_EQ(f.questions, QStringList{QStringLiteral("Set All Parameters to Default ?")});
    EXPECT_NE(f.editor->text(kMixing, "Mix/Label/Name", {0}), "Wedge");
    EXPECT_EQ(f.editor->number(InputListTest::kProcessing, "BuiltIn/OutputPort/Patch/Source", {0, 3}), before);
}

TEST(InputListWindow, TablesTakeNoInputWhileTheMemoryIsGoneAndShowTheNewOne)
{
    WindowFixture f;
    ASSERT_EQ(f.editor->result, 0u);
    ZorvanEditorInputListWnd* window = f.open();
    ASSERT_NE(window, nullptr);
    ZORVAN::ZorvanEditorInputListPage* input = f.page(0);
    ASSERT_NE(input, nullptr);
    WindowFixture::press(*input, 0, 2);
    EXPECT_TRUE(window->windowAction(ZorvanEditorInputListWnd::kCopy)->isEnabled());

    f.editor->setMMSState(2);
    EXPECT_FALSE(input->mainView()->isEnabled());
    EXPECT_FALSE(input->frozenView()->isEnabled());
    EXPECT_FALSE(window->windowAction(ZorvanEditorInputListWnd::kCopy)->isEnabled());
    EXPECT_FALSE(window->windowAction(ZorvanEditorInputListWnd::kDefault)->isEnabled());
    // A press on the NAME cell opens no editor over released memory.
    WindowFixture::press(*input, 0, 2);
    EXPECT_FALSE(input->frozenView()->isEditing());

    ASSERT_EQ(f.editor->setText(kMixing, "InputChannel/Label/Name", "Fresh", {0}), 0u);
    f.editor->setMMSState(1);
    f.editor->settle();
    EXPECT_TRUE(input->mainView()->isEnabled());
    EXPECT_EQ(input->model()->index(0, 2).data().toString(), QStringLiteral("Fresh"));
    // The new memory takes edits again.
    WindowFixture::press(*input, 0, 2);
    WindowFixture::press(*input, 0, 2);
    ZORVAN::ZorvanEditorInputListTableView* frozen = input->frozenView();
    auto* edit = qobject_cast<QLineEdit*>(frozen->indexWidget(frozen->currentIndex()));
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("Again"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Return commits through the event queue.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.editor->text(kMixing, "InputChannel/Label/Name", {0}) == "Again"; },
                                10000));
}

}  // namespace
