// The editor shell's parts of the console GUI: the opening splash, the line
// edit's desktop edit menu, the text box with its touch edit pop-up and the
// confirmation base.

#include "Confirmation/View_AbstractConfirmation.h"
#include "Main/View_OpeningSplash.h"
#include "Keyboard/Widget_LineEdit.h"
#include "Keyboard/Widget_PopupEditMenu.h"
#include "Main/Widget_ZorvanLineEdit.h"

#include "gui_test_support.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(OpeningSplash, SlideListFollowsTheModelSuffix)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The files stay empty, as only their names matter. Two must never be listed: "x5.png" lacks
    // the two digits, and "05_QZ6.jpg" has a model's suffix but is no .png.
    for (const char* name : {"01.png", "02_QZ6.png", "03_QZ4.png", "04_QZRACK.png", "x5.png", "05_QZ6.jpg"}) {
        QFile f(QDir(dir.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Joining the bare file names into one string checks the order of the slides along with their
    // choice.
    auto names = [&](std::uint32_t model) {
        QStringList out;
        for (const QString& p : ZORVAN::View_OpeningSplash::openingImages(dir.path(), model)) {
            out << QFileInfo(p).fileName();
        }
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(names(1).toStdString(), "01.png 02_QZ6.png");
    EXPECT_EQ(names(2).toStdString(), "01.png 03_QZ4.png");
    // Model 4 differs from 1 and 2: the plain "01.png" is left out and only its own suffix counts.
    EXPECT_EQ(names(4).toStdString(), "04_QZRACK.png");
    // No model: only the plain two-digit names.
    EXPECT_EQ(names(0).toStdString(), "01.png");
}

// A menu runner that stands in for the user: the action it returns is the one chosen, and null
// means nothing was chosen. The text is matched by its start because a shortcut may follow after a
// tab.
QAction* chooseSelectAll(QMenu* menu, const QPoint&)
{
    for (QAction* a : menu->actions()) {
        if (a->text().startsWith(QLatin1String("Select All"))) {
            return a;
        }
    }
    return nullptr;
}

// The runner is a free function, so what it saw reaches the test through this global. It is
// cleared at each run and holds the last menu only.
QStringList g_seen;
QAction* recordOnly(QMenu* menu, const QPoint&)
{
    g_seen.clear();
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator()) {
            // The shortcut after the tab is cut off and the state added, so a disabled "&Undo"
            // with any shortcut becomes "&Undo-".
            g_seen << a->text().section(QLatin1Char('\t'), 0, 0) + (a->isEnabled() ? "+" : "-");
        }
    }
    return nullptr;
}

TEST(LineEdit, EditMenuEntriesFollowTheState)
{
    (void)GuiTest::app();
    ZORVAN::Widget_ZorvanLineEdit edit;
    edit.editor()->setText(QStringLiteral("abc"));
    ZORVAN::Widget_ZorvanLineEdit::setMenuRunner(&recordOnly);
    EXPECT_TRUE(edit.showEditMenu(QPoint(0, 0), nullptr));
    // Whether Paste is enabled depends on the clipboard, which this test does not set, so its sign
    // is taken from the fifth entry seen. The size check keeps a shorter menu from being read past
    // its end.
    EXPECT_EQ(g_seen.join(' ').toStdString(), "&Undo- &Redo- &Cut- &Copy- &Paste" +
                                                  std::string(g_seen.size() > 4 && g_seen.at(4).endsWith('+') ? "+" : "-") +
                                                  " Delete- Select All+");
    // Read-only drops the entries that would change the text instead of disabling them.
    edit.editor()->setReadOnly(true);
    (void)edit.showEditMenu(QPoint(0, 0), nullptr);
    EXPECT_EQ(g_seen.join(' ').toStdString(), "&Copy- Select All+");

    // Choosing an entry acts on the line edit; then all is selected.
    edit.editor()->setReadOnly(false);
    ZORVAN::Widget_ZorvanLineEdit::setMenuRunner(&chooseSelectAll);
    (void)edit.showEditMenu(QPoint(0, 0), nullptr);
    EXPECT_EQ(edit.editor()->selectedText().toStdString(), "abc");
    // This relies on the selection the menu choice has just made: with all of "abc" selected,
    // nothing is left.
    edit.deleteSelectedText();
    EXPECT_TRUE(edit.editor()->text().isEmpty());
    EXPECT_FALSE(edit.isEditMenuVisible());
    // The runner is static, shared by every line edit of the class, so it is put back for the
    // tests that follow.
    ZORVAN::Widget_ZorvanLineEdit::setMenuRunner(nullptr);
}

// A confirmation that counts what the base asks of it.
class ProbeConfirmation : public ZORVAN::View_AbstractConfirmation {
public:
    using ZORVAN::View_AbstractConfirmation::View_AbstractConfirmation;
    // These four overrides count and return 0 without calling the base's own versions, so a test
    // sees just when the base calls them.
    HResult onOpened() override
    {
        ++opened;
        return 0;
    }
    HResult onClosed() override
    {
        ++closed;
        return 0;
    }
    HResult onDone() override
    {
        ++doneCount;
        return 0;
    }
    HResult onCancel() override
    {
        ++cancelCount;
        return 0;
    }
    int opened = 0;
    int closed = 0;
    int doneCount = 0;
    int cancelCount = 0;
};

class ConfirmationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)GuiTest::app();
        screen = std::make_unique<QWidget>();
        screen->resize(800, 480);
        // The view gets the screen as its parent, and the fixture does not delete it itself.
        view = new ProbeConfirmation(&info, screen.get());
    }
    HResult open()
    {
        QVariantMap args;
        return view->openView(QRect(0, 0, 800, 480), args);
    }
    QPoint panelPos() const { return view->panel()->pos(); }

    // Declared before the screen, so it is destroyed after it: the view was given a pointer to
    // this info.
    UIWidgets::ViewInfo info{QStringLiteral("LayerConfirmation"), QStringLiteral("View_ConfirmWarning")};
    std::unique_ptr<QWidget> screen;
    ProbeConfirmation* view = nullptr;
};

TEST_F(ConfirmationTest, PanelSlidesUpIntoTheCentreAndDownAgainAtEveryOpening)
{
    // The second round shows that a closed view starts again from below. The counters run on over
    // both rounds, hence round - 1 before each completion.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(open(), 0u);
        // Shown at once, opened only when the panel has arrived.
        EXPECT_FALSE(view->isHidden());
        EXPECT_EQ(view->opened, round - 1);
        // The panel is still under its resting place, as no event loop has run since the opening
        // to move it.
        EXPECT_GT(panelPos().y(), 134);
        // Waiting runs the event loop, which the slide needs to advance.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->opened == round; }, 3000));
        // Centred in 800 x 480, this position fits a panel of 432 x 212: (800 - 432) / 2 = 184 and
        // (480 - 212) / 2 = 134.
        EXPECT_EQ(panelPos(), QPoint(184, 134));
        EXPECT_EQ(view->message(), QStringLiteral("Message....."));

        // Closing waits for the panel to leave the screen.
        ASSERT_EQ(view->closeView(), 0u);
        EXPECT_EQ(view->closed, round - 1);
        EXPECT_FALSE(view->isHidden());
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->closed == round; }, 3000));
        // At y = 480, the height of the screen, the panel's top edge is just past the last visible
        // row.
        EXPECT_EQ(panelPos(), QPoint(184, 480));
        EXPECT_TRUE(view->isHidden());
    }
}

TEST_F(ConfirmationTest, ClosedWhileComingUpTheSlideTurnsRound)
{
    ASSERT_EQ(open(), 0u);
    // The slide must be under way but not yet finished, so that closing meets it halfway.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->slideAnimation()->currentTime() > 40; }, 3000));
    ASSERT_EQ(view->closeView(), 0u);
    // The same animation runs backwards, so the panel returns from where it is and does not jump.
    EXPECT_EQ(view->slideAnimation()->direction(), QAbstractAnimation::Backward);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->closed == 1; }, 3000));
    // The interrupted opening never completes.
    EXPECT_EQ(view->opened, 0);
    EXPECT_EQ(panelPos().y(), 480);
    // Closing what is closed completes at once.
    EXPECT_EQ(view->closeView(), 0u);
    // No event loop runs between the call and this check, so the second completion came from
    // within closeView().
    EXPECT_EQ(view->closed, 2);
    // And opened again it comes up.
    ASSERT_EQ(open(), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->opened == 1; }, 3000));
    EXPECT_EQ(panelPos(), QPoint(184, 134));
}

TEST_F(ConfirmationTest, ButtonsRestForASecondAfterAPressAndCloseActsAsOK)
{
    ASSERT_EQ(open(), 0u);
    screen->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->opened == 1; }, 3000));
    // Mode 0: only Close.
    EXPECT_FALSE(view->closeButton()->isHidden());
    EXPECT_TRUE(view->okButton()->isHidden());
    // Close has no handler of its own: it arrives at onDone(), just as OK would.
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    EXPECT_EQ(view->doneCount, 1);
    // One press disables all three buttons, the hidden ones too, so the second click below leaves
    // the count at 1.
    EXPECT_FALSE(view->closeButton()->isEnabled());
    EXPECT_FALSE(view->okButton()->isEnabled());
    EXPECT_FALSE(view->cancelButton()->isEnabled());
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    EXPECT_EQ(view->doneCount, 1);
    // The buttons come back by themselves while the event loop runs. Cancel could not be clicked
    // below before that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->closeButton()->isEnabled(); }, 3000));
    // Mode 1: Cancel and OK.
    EXPECT_EQ(view->setButtonMode(1), 0u);
    EXPECT_TRUE(view->closeButton()->isHidden());
    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(view->cancelCount, 1);
    EXPECT_EQ(view->doneCount, 1);
}

// The touch gestures of a text box in an 800 x 480 view, shown offscreen:
// the inner line edit's hold and drag releases open the edit pop-up.
class TextBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)GuiTest::app();
        view = std::make_unique<UIWidgets::View>(&info, nullptr);
        view->resize(800, 480);
        view->show();
        // The clipboard belongs to the whole application. It is emptied before and after each
        // test, since text left in it would turn the paste button on.
        QApplication::clipboard()->clear();
    }
    void TearDown() override { QApplication::clipboard()->clear(); }
    // A press on the inner line edit, then what happens before the release.
    template <class Between>
    void pressAndRelease(ZORVAN::Widget_LineEdit& box, int x, Between between)
    {
        QLineEdit* e = box.lineEdit()->editor();
        const QPoint at(x, e->height() / 2);
        // The events are sent straight to the inner editor and handled before sendEvent() returns,
        // so the press has taken effect when between() runs.
        QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        (void)QApplication::sendEvent(e, &press);
        // The button counts as held during this call. A failed ASSERT inside the callable leaves
        // only the callable: the release is still sent and the test goes on.
        between();
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        (void)QApplication::sendEvent(e, &release);
    }

    UIWidgets::ViewInfo info{QStringLiteral("LayerMain"), QStringLiteral("View_Keyboard")};
    std::unique_ptr<UIWidgets::View> view;
};

TEST_F(TextBoxTest, HoldingOpensThePopupWithOnlyPaste)
{
    ZORVAN::Widget_LineEdit box(view.get(), QRect(100, 200, 420, 48), 12, false);
    ASSERT_EQ(box.setText(QStringLiteral("Snare")), 0u);
    // Nothing to paste yet: every button off.
    pressAndRelease(box, 30, [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return box.lineEdit()->isHeld(); }, 3000)); });
    ASSERT_NE(box.popup(), nullptr);
    EXPECT_TRUE(box.popup()->isVisible());
    // Button 2 cuts and button 3 pastes, as the clicks in these two tests show; button 1 is the
    // copy button.
    EXPECT_FALSE(box.popup()->button(1)->isEnabled());
    EXPECT_FALSE(box.popup()->button(2)->isEnabled());
    EXPECT_FALSE(box.popup()->button(3)->isEnabled());
    // With text in the clipboard PASTE is on; it pastes and hides the pop-up.
    QApplication::clipboard()->setText(QStringLiteral("Kick"));
    ZORVAN::Widget_PopupEditMenu* first = box.popup();
    // The spy is set before the second hold, because that hold destroys the first pop-up. The
    // pointer must not be used afterwards, and the new pop-up is fetched from the box again.
    QSignalSpy replaced(first, &QObject::destroyed);
    pressAndRelease(box, 30, [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return box.lineEdit()->isHeld(); }, 3000)); });
    EXPECT_EQ(replaced.count(), 1);  // one pop-up at a time
    ZORVAN::Widget_PopupEditMenu* popup = box.popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->button(1)->isEnabled());
    EXPECT_FALSE(popup->button(2)->isEnabled());
    ASSERT_TRUE(popup->button(3)->isEnabled());
    // The press at x = 30 may have put the cursor inside the word. Position 5 is the end of
    // "Snare", so the paste appends.
    box.lineEdit()->editor()->setCursorPosition(5);
    QTest::mouseClick(popup->button(3), Qt::LeftButton);
    EXPECT_EQ(box.text(), QStringLiteral("SnareKick"));
    EXPECT_FALSE(popup->isVisible());
    // The panel stands above the touch line, over the box's top.
    EXPECT_EQ(popup->base()->geometry().bottom(), 200 + 7);
    EXPECT_EQ(popup->base()->geometry().height(), 62);
}

TEST_F(TextBoxTest, DraggedSelectionOffersCopyAndCut)
{
    ZORVAN::Widget_LineEdit box(view.get(), QRect(100, 200, 420, 48), 12, false);
    ASSERT_EQ(box.setText(QStringLiteral("Lead Vox")), 0u);
    // The selection is made after the press, as a press on a line edit drops an existing one. The
    // release then finds "Lead" selected, with no hold needed.
    pressAndRelease(box, 30, [&] { box.lineEdit()->editor()->setSelection(0, 4); });
    ZORVAN::Widget_PopupEditMenu* popup = box.popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->button(1)->isEnabled());
    EXPECT_TRUE(popup->button(2)->isEnabled());
    // Text is selected, but the clipboard is still empty, so there is nothing to paste.
    EXPECT_FALSE(popup->button(3)->isEnabled());
    QTest::mouseClick(popup->button(2), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Lead"));
    // Just the four selected characters go; the space after them stays at the front.
    EXPECT_EQ(box.text(), QStringLiteral(" Vox"));
    EXPECT_FALSE(popup->isVisible());
}

}  // namespace
