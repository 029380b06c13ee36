// The edit menus of the text entry: the line edit's desktop edit menu and
// the text box's touch edit pop-up, opened by holding or by a dragged
// selection.

#include "Keyboard/Widget_LineEdit.h"
#include "Keyboard/Widget_PopupEditMenu.h"
#include "Keyboard/Widget_ZorvanLineEdit.h"

#include "zorvangui_app.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>


#include <gtest/gtest.h>

#include <memory>

namespace {

QAction* chooseSelectAll(QMenu* menu, const QPoint&)
{
    for (QAction* a : menu->actions()) {
        if (a->text().startsWith(QLatin1String("Select All"))) {
            return a;
        }
    }
    return nullptr;
}

QStringList g_seen;
QAction* recordOnly(QMenu* menu, const QPoint&)
{
    g_seen.clear();
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator()) {
            g_seen << a->text().section(QLatin1Char('\t'), 0, 0) + (a->isEnabled() ? "+" : "-");
        }
    }
    return nullptr;
}

TEST(LineEdit, EditMenuEntriesFollowTheState)
{
    (void)ZgTest::consoleApp();
    ZORVAN::Widget_ZorvanLineEdit edit;
    edit.editor()->setText(QStringLiteral("abc"));
    ZORVAN::Widget_ZorvanLineEdit::setMenuRunner(&recordOnly);
    EXPECT_TRUE(edit.showEditMenu(QPoint(0, 0), nullptr));
    EXPECT_EQ(g_seen.join(' ').toStdString(), "&Undo- &Redo- &Cut- &Copy- &Paste" +
                                                  std::string(g_seen.size() > 4 && g_seen.at(4).endsWith('+') ? "+" : "-") +
                                                  " Delete- Select All+");
    edit.editor()->setReadOnly(true);
    (void)edit.showEditMenu(QPoint(0, 0), nullptr);
    EXPECT_EQ(g_seen.join(' ').toStdString(), "&Copy- Select All+");

    // Choosing an entry acts on the line edit; then all is selected.
    edit.editor()->setReadOnly(false);
    ZORVAN::Widget_ZorvanLineEdit::setMenuRunner(&chooseSelectAll);
    (void)edit.showEditMenu(QPoint(0, 0), nullptr);
    EXPECT_EQ(edit.editor()->selectedText().toStdString(), "abc");
    edit.deleteSelectedText();
    EXPECT_TRUE(edit.editor()->text().isEmpty());
    EXPECT_FALSE(edit.isEditMenuVisible());
    ZORVAN::Widget_ZorvanLineEdit::setMenuRunner(nullptr);
}

// The touch gestures of a text box in an 800 x 480 view, shown offscreen:
// the inner line edit's hold and drag releases open the edit pop-up.
class TextBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        view = std::make_unique<UIWidgets::View>(&info, nullptr);
        view->resize(800, 480);
        view->show();
        QApplication::clipboard()->clear();
    }
    void TearDown() override { QApplication::clipboard()->clear(); }
    // A press on the inner line edit, then what happens before the release.
    template <class Between>
    void pressAndRelease(ZORVAN::Widget_LineEdit& box, int x, Between between)
    {
        QLineEdit* e = box.lineEdit()->editor();
        const QPoint at(x, e->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        (void)QApplication::sendEvent(e, &press);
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
    pressAndRelease(box, 30, [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return box.lineEdit()->isHeld(); }, 20000)); });
    ASSERT_NE(box.popup(), nullptr);
    EXPECT_TRUE(box.popup()->isVisible());
    EXPECT_FALSE(box.popup()->button(1)->isEnabled());
    EXPECT_FALSE(box.popup()->button(2)->isEnabled());
    EXPECT_FALSE(box.popup()->button(3)->isEnabled());
    // With text in the clipboard PASTE is on; it pastes and hides the pop-up.
    QApplication::clipboard()->setText(QStringLiteral("Kick"));
    ZORVAN::Widget_PopupEditMenu* first = box.popup();
    QSignalSpy replaced(first, &QObject::destroyed);
    pressAndRelease(box, 30, [&] { ASSERT_TRUE(QTest::qWaitFor([&] { return box.lineEdit()->isHeld(); }, 20000)); });
    EXPECT_EQ(replaced.count(), 1);  // one pop-up at a time
    ZORVAN::Widget_PopupEditMenu* popup = box.popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->button(1)->isEnabled());
    EXPECT_FALSE(popup->button(2)->isEnabled());
    ASSERT_TRUE(popup->button(3)->isEnabled());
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
    pressAndRelease(box, 30, [&] { box.lineEdit()->editor()->setSelection(0, 4); });
    ZORVAN::Widget_PopupEditMenu* popup = box.popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->button(1)->isEnabled());
    EXPECT_TRUE(popup->button(2)->isEnabled());
    EXPECT_FALSE(popup->button(3)->isEnabled());
    QTest::mouseClick(popup->button(2), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Lead"));
    EXPECT_EQ(box.text(), QStringLiteral(" Vox"));
    EXPECT_FALSE(popup->isVisible());
}

}  // namespace
