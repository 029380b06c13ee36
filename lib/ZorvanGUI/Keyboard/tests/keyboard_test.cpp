// The text boxes of the keyboard screens and the connection dialog: the
// line edit box with CLEAR, its touch edit pop-up and the IPv4 address box.

#include "Keyboard/Widget_LineEdit.h"
#include "Keyboard/Widget_LineEditIPAddress.h"
#include "Keyboard/Widget_PopupEditMenu.h"
#include "Keyboard/Widget_ZorvanLineEdit.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PALineEdit.h"
#include "zorvangui_app.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ZORVAN::Widget_LineEdit;
using ZORVAN::Widget_LineEditIPAddress;

// A shown, active top-level window so that focus moves as on the desktop.
class KeyboardBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        window = std::make_unique<QWidget>();
        window->resize(800, 480);
        info = std::make_unique<UIWidgets::ViewInfo>(QStringLiteral("LayerMain"), QStringLiteral("View_Test"));
        view = new UIWidgets::View(info.get(), window.get());
        view->setGeometry(0, 0, 800, 480);
        view->show();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        info.reset();
    }
    // Types text as key presses into whatever has the focus, as the
    // on-screen keyboard does.
    static void typeIntoFocus(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, c.toLatin1());
        }
    }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<UIWidgets::ViewInfo> info;
    UIWidgets::View* view = nullptr;
};

TEST_F(KeyboardBoxes, LayoutOfTheBoxesWithAndWithoutClear)
{
    auto* box = new Widget_LineEdit(view, QRect(10, 10, 350, 48), 13, true);
    ASSERT_NE(box->clearButton(), nullptr);
    EXPECT_EQ(box->clearButton()->geometry(), QRect(313, 7, 28, 32));
    EXPECT_EQ(box->lineEdit()->geometry(), QRect(20, 10, 284, 28));
    auto* plain = new Widget_LineEdit(view, QRect(10, 100, 420, 48), 13, false);
    EXPECT_EQ(plain->clearButton(), nullptr);
    EXPECT_EQ(plain->lineEdit()->geometry(), QRect(20, 10, 390, 28));

    auto* ip = new Widget_LineEditIPAddress(view, QRect(250, 170, 250, 48), 13, true);
    ASSERT_NE(ip->clearButton(), nullptr);
    EXPECT_EQ(ip->clearButton()->geometry().topLeft(), QPoint(213, 7));
    const int xs[4] = {23, 68, 113, 158};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(ip->octet(i), nullptr);
        EXPECT_EQ(ip->octet(i)->geometry(), QRect(xs[i], 10, 40, 25));
        EXPECT_EQ(ip->octet(i)->tag(), static_cast<std::uint32_t>(101 + i));
    }
    EXPECT_EQ(ip->text(), QStringLiteral("0.0.0.0"));  // a new entry
}

TEST_F(KeyboardBoxes, AddressTextIsReadBackAsFourOctets)
{
    Widget_LineEditIPAddress ip(view, QRect(0, 0, 250, 48), 13, true);
    struct Row {
        const char* in;
        const char* out;
    };
    const Row rows[] = {
        {"192.168.0.10", "192.168.0.10"}, {"10.0.0", "0.0.0.0"},   {"1.2.3.256", "1.2.3.0"},
        {"1..3.4", "1.0.3.4"},            {"a.b.c.d", "0.0.0.0"},  {"1.2.3.4.5", "0.0.0.0"},
        {"", "0.0.0.0"},                  {"-1.2.3.4", "0.2.3.4"}, {"255.255.255.255", "255.255.255.255"},
        {"010.001.0.9", "10.1.0.9"},      {" 1.2.3.4", "1.2.3.4"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(ip.setText(QLatin1String(r.in)), 0u);
        EXPECT_EQ(ip.text().toStdString(), r.out);
        EXPECT_TRUE(ip.isComplete());
    }
    (void)ip.octet(1)->setText(QString());
    (void)ip.octet(0)->setText(QStringLiteral("192"));
    (void)ip.octet(2)->setText(QStringLiteral("1"));
    (void)ip.octet(3)->setText(QStringLiteral("1"));
    EXPECT_EQ(ip.text(), QStringLiteral("192.0.1.1"));
    EXPECT_FALSE(ip.isComplete());
}

TEST_F(KeyboardBoxes, OctetsRefuseWhatIsNoByteAndDotsMoveOn)
{
    auto* ip = new Widget_LineEditIPAddress(view, QRect(0, 0, 250, 48), 13, true);
    QSignalSpy changed(ip, &Widget_LineEditIPAddress::textChanged);
    ip->releaseButtonClear(nullptr);
    ASSERT_TRUE(ip->octet(0)->editor()->hasFocus());
    typeIntoFocus(QStringLiteral("256"));
    EXPECT_EQ(ip->octet(0)->text(), QStringLiteral("25"));
    ip->releaseButtonClear(nullptr);
    // A digit after a lone "0" takes its place: a leading zero never stands.
    typeIntoFocus(QStringLiteral("01"));
    EXPECT_EQ(ip->octet(0)->text(), QStringLiteral("1"));
    ip->releaseButtonClear(nullptr);
    EXPECT_EQ(ip->octet(0)->text(), QString());
    EXPECT_TRUE(ip->octet(0)->editor()->hasFocus());
    EXPECT_FALSE(ip->isComplete());

    // The on-screen keyboard types the whole address into the first octet.
    typeIntoFocus(QStringLiteral("192.168.1.10"));
    EXPECT_EQ(ip->text(), QStringLiteral("192.168.1.10"));
    EXPECT_TRUE(ip->isComplete());
    EXPECT_TRUE(ip->octet(3)->editor()->hasFocus());
    EXPECT_GT(changed.count(), 0);
    // Left at the start of an octet goes back to the end of the previous.
    ip->octet(3)->editor()->setCursorPosition(0);
    QTest::keyClick(ip->octet(3)->editor(), Qt::Key_Left);
    EXPECT_TRUE(ip->octet(2)->editor()->hasFocus());
    EXPECT_EQ(ip->octet(2)->editor()->cursorPosition(), 1);
    // Backspace at the start does not move back.
    ip->octet(2)->editor()->setCursorPosition(0);
    QTest::keyClick(ip->octet(2)->editor(), Qt::Key_Backspace);
    EXPECT_TRUE(ip->octet(2)->editor()->hasFocus());
    // Right at the end moves on; in the middle it does not.
    ip->octet(1)->editor()->setFocus();
    ip->octet(1)->editor()->setCursorPosition(1);
    QTest::keyClick(ip->octet(1)->editor(), Qt::Key_Right);
    EXPECT_TRUE(ip->octet(1)->editor()->hasFocus());
    QTest::keyClick(ip->octet(1)->editor(), Qt::Key_End);
    QTest::keyClick(ip->octet(1)->editor(), Qt::Key_Right);
    EXPECT_TRUE(ip->octet(2)->editor()->hasFocus());
    EXPECT_TRUE(ZORVAN::hasFocusWithin(ip));
    EXPECT_FALSE(ZORVAN::hasFocusWithin(view->parentWidget() == nullptr ? nullptr : ip->clearButton()));
}

// The address shown is typed over, octet by octet, wherever the user put
// the cursor in the first one: clicked before or after its "0", or come in
// by Tab with it selected.
TEST_F(KeyboardBoxes, TypingAnAddressReplacesThePrefilledOne)
{
    struct Row {
        const char* name;
        const char* shown;
        int clickX;  // -1: the box takes the focus by Tab
    };
    const Row rows[] = {
        {"clicked after the zero", "0.0.0.0", 38},
        {"clicked before the zero", "0.0.0.0", 2},
        {"tabbed in", "0.0.0.0", -1},
        {"tabbed into another address", "10.20.30.40", -1},
        {"clicked into another address", "10.20.30.40", 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* ip = new Widget_LineEditIPAddress(view, QRect(0, 0, 250, 48), 13, true);
        ip->show();
        (void)ip->setText(QLatin1String(row.shown));
        (void)ip->setSelection(0, 0);
        if (row.clickX >= 0) {
            QTest::mouseClick(ip->octet(0)->editor(), Qt::LeftButton, Qt::NoModifier, QPoint(row.clickX, 12));
        } else {
            ip->setFocus(Qt::TabFocusReason);
        }
        ASSERT_TRUE(ip->octet(0)->editor()->hasFocus());
        typeIntoFocus(QStringLiteral("192.168.0.10"));
        EXPECT_EQ(ip->text(), QStringLiteral("192.168.0.10"));
        delete ip;
    }
}

TEST_F(KeyboardBoxes, ClearEmptiesTheBoxAndKeepsTheFocus)
{
    auto* box = new Widget_LineEdit(view, QRect(10, 10, 350, 48), 13, true);
    QSignalSpy typed(box, &Widget_LineEdit::textChanged);
    (void)box->setText(QStringLiteral("abc"));
    QTest::mouseClick(box->clearButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(box->text(), QString());
    EXPECT_TRUE(box->isFocused());
    EXPECT_TRUE(box->lineEdit()->editor()->hasFocus());
    EXPECT_GE(typed.count(), 1);
}

TEST_F(KeyboardBoxes, EditPopupStaysInTheViewAndFollowsTheClipboard)
{
    auto* box = new Widget_LineEdit(view, QRect(0, 300, 800, 48), 13, false);
    QApplication::clipboard()->setText(QString());
    struct Row {
        const char* name;
        int x;
        bool hold;
        int panelX;
        int pointer;
    };
    // The line edit starts at x 20 of the box.
    const Row rows[] = {
        {"left edge", 0, true, 0, 1},
        {"middle", 380, false, 400 - 114, 2},
        {"right edge", 760, true, 571, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(box->showEditPopup(box->lineEdit(), r.x, 5, r.hold), 0u);
        ZORVAN::Widget_PopupEditMenu* popup = box->popup();
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(popup->base(), nullptr);
        EXPECT_EQ(popup->base()->x(), r.panelX);
        EXPECT_EQ(popup->base()->y(), 300 - 54);
        EXPECT_EQ(popup->base()->size(), QSize(228, 62));
        EXPECT_EQ(popup->pointerButton(), r.pointer);
        EXPECT_EQ(popup->button(1)->isEnabled(), !r.hold);  // COPY
        EXPECT_EQ(popup->button(2)->isEnabled(), !r.hold);  // CUT
        EXPECT_FALSE(popup->button(3)->isEnabled());       // empty clipboard
        EXPECT_TRUE(popup->isVisible());
    }
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    ASSERT_EQ(box->showEditPopup(box->lineEdit(), 10, 5, true), 0u);
    UIWidgets::PAButton* paste = box->popup()->button(3);
    ASSERT_TRUE(paste->isEnabled());
    box->popup()->releaseButton(paste);
    EXPECT_EQ(box->text(), QStringLiteral("pasted"));
    EXPECT_FALSE(box->popup()->isVisible());

    // A password box opens nothing; a box that forbids pop-ups refuses.
    box->setEditMenuEnabled(false);
    QPointer<ZORVAN::Widget_PopupEditMenu> before = box->popup();
    EXPECT_EQ(box->showEditPopup(box->lineEdit(), 10, 5, true), 0u);
    EXPECT_EQ(box->popup(), before.data());
    box->setEditMenuEnabled(true);
    box->setEditPopupAllowed(false);
    EXPECT_EQ(box->showEditPopup(box->lineEdit(), 10, 5, true), 0x80000000u);
    // Inside a panel that is no view: nothing shown.
    auto* panel = new UIWidgets::PABase(view);
    auto* inner = new Widget_LineEdit(panel, QRect(0, 0, 200, 48), 13, false);
    EXPECT_EQ(inner->showEditPopup(inner->lineEdit(), 10, 5, true), 0u);
    EXPECT_EQ(inner->popup(), nullptr);
    QApplication::clipboard()->clear();
}

}  // namespace
