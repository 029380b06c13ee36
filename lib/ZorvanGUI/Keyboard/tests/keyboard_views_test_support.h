#pragma once

// Set-up of the keyboard view tests: the main-screen fixture (QZ6 memory,
// the editor's console layers) with the keyboard views registered by their
// names, and helpers that open a keyboard, wait until it stands in place
// with the focus in its box, and tap the on-screen keys.

#include "Main/tests/main_screens_test_support.h"

#include "Popup/View_AbstractIncoming.h"

#include "Keyboard/View_AbstractKeyboardNumeric.h"
#include "Keyboard/View_KeyboardAddressValue.h"
#include "Keyboard/View_KeyboardGain.h"
#include "Keyboard/Widget_LineEdit.h"
#include "Keyboard/Widget_SoftKeyboard.h"
#include "Keyboard/Widget_ZorvanLineEdit.h"

#include "gui_PAButton.h"

#include <QLineEdit>
#include <QTest>

namespace KeyboardTest {

// The key code that types a character on the on-screen keyboards.
inline std::int32_t keyOf(QChar c)
{
    const char l = c.toLatin1();
    if (l >= 'a' && l <= 'z') {
        return l - 'a' + 'A';
    }
    return static_cast<unsigned char>(l);
}

class KeyboardViewTest : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        // Every case waits for many slides in and out and for the lock
        // after OK; none of them times those, so they run short here.
        ZORVAN::View_AbstractIncoming::setTimesForTests(kTestSlideMs, kTestLockMs);
        MainScreenTest::SetUp();
        screen->add<ZORVAN::View_KeyboardInputGain>("LayerIncoming", "View_KeyboardInputGain");
        screen->add<ZORVAN::View_KeyboardOutGain>("LayerIncoming", "View_KeyboardOutGain");
        screen->add<ZORVAN::View_KeyboardPFLTrim>("LayerIncoming", "View_KeyboardPFLTrim");
        screen->add<ZORVAN::View_KeyboardRTAOffset>("LayerIncoming", "View_KeyboardRTAOffset");
        screen->add<ZORVAN::View_KeyboardAutoMixerWeight>("LayerLibrarySub", "View_KeyboardAutoMixerWeight");
    }
    void TearDown() override
    {
        MainScreenTest::TearDown();
        ZORVAN::View_AbstractIncoming::setTimesForTests(0, 0);
    }
    static constexpr int kTestSlideMs = 10;
    static constexpr int kTestLockMs = 10;
    // Opens the view and waits until its slide has ended; the view, or null
    // when it did not open.
    template <class T>
    T* openKeyboard(const char* name, const QVariantMap& args = QVariantMap())
    {
        const HResult r = open(name, args);
        EXPECT_FALSE(hlib_failed(r)) << name;
        T* view = screen->view<T>(name);
        if (view == nullptr || hlib_failed(r)) {
            return nullptr;
        }
        EXPECT_TRUE(QTest::qWaitFor(
            [view] { return view->slideAnimation().state() == QAbstractAnimation::Stopped && view->isVisible(); },
            20000));
        return view;
    }
    // Waits until the view's layer has let it go and its slide has ended.
    bool waitClosed(ZORVAN::View_AbstractIncoming* view, const char* layer)
    {
        return QTest::qWaitFor(
            [this, view, layer] {
                return layerView(layer).isEmpty() &&
                       view->slideAnimation().state() == QAbstractAnimation::Stopped && !view->isVisible();
            },
            20000);
    }
    static void tap(ZORVAN::Widget_SoftKeyboard* keyboard, std::int32_t key)
    {
        ASSERT_NE(keyboard, nullptr);
        UIWidgets::PAButton* b = keyboard->keyButton(key);
        ASSERT_NE(b, nullptr) << key;
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    }
    static void type(ZORVAN::Widget_SoftKeyboard* keyboard, const QString& text)
    {
        for (QChar c : text) {
            tap(keyboard, keyOf(c));
        }
    }
};

}  // namespace KeyboardTest
