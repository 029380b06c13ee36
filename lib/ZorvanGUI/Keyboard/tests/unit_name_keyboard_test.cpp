// The unit-name keyboard: the stored name on opening, sixteen characters at
// most, one write per Enter, and an emptied field that keeps the name.
#include "keyboard_views_test_support.h"

#include "Keyboard/View_KeyboardUnitname.h"

#include "gui_PALabel.h"

namespace {

using ZORVAN::View_KeyboardUnitname;

// Each test writes a stored name first, opens the view that SetUp has put on LayerIncoming, works
// it through its field, buttons or soft keyboard, and waits for it to close before reading the
// stored name back. kName is the address the view itself uses, so test and view share one
// parameter.
class UnitNameKeyboard : public KeyboardTest::KeyboardViewTest {
protected:
    void SetUp() override
    {
        KeyboardViewTest::SetUp();
        screen->add<View_KeyboardUnitname>("LayerIncoming", "View_KeyboardUnitname");
        show();
    }
    static constexpr const char* kName = View_KeyboardUnitname::kDeviceNameAddress;
};

TEST_F(UnitNameKeyboard, ShowsTheStoredNameAndRefusesASeventeenthCharacter)
{
    writeText(kName, "StageLeft");
    auto* kb = openKeyboard<View_KeyboardUnitname>("View_KeyboardUnitname");
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->nameEdit()->text(), QStringLiteral("StageLeft"));
    EXPECT_EQ(kb->titleLabel()->text(), QStringLiteral(":/Setting/Background/stt_ttl_network"));
    EXPECT_EQ(kb->keyboard()->geometry(), QRect(0, 178, 800, 256));
    kb->nameEdit()->setFocus(Qt::OtherFocusReason);
    // The selection makes the first typed letter replace StageLeft. Without it the nine stored
    // characters would stay and leave room for only seven of the sixteen.
    kb->nameEdit()->lineEdit()->editor()->selectAll();
    // Seventeen letters, a to q. The first sixteen fill the field and q is refused, so the stored
    // text must end in p.
    type(kb->keyboard(), QStringLiteral("abcdefghijklmnopq"));
    EXPECT_EQ(kb->nameEdit()->text().size(), 16);
    EXPECT_EQ(readText(kName), QStringLiteral("StageLeft"));  // nothing until OK

    // One Enter on the keyboard is one OK: written once, closed.
    const std::uint32_t before = kb->doneCount();
    // The count was taken just before, so the checks measure this one tap, whatever the view
    // counted earlier. It is compared right after the tap and again after closing, so that a
    // second OK raised while the view closes would show.
    tap(kb->keyboard(), Qt::Key_Enter);
    EXPECT_EQ(kb->doneCount(), before + 1);
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    EXPECT_EQ(kb->doneCount(), before + 1);
    // Compared in lower case because the case the soft keyboard types is not the point here, only
    // which letters were kept.
    EXPECT_EQ(readText(kName).toLower(), QStringLiteral("abcdefghijklmnop"));
}

TEST_F(UnitNameKeyboard, OkWithAnEmptiedFieldKeepsTheStoredName)
{
    writeText(kName, "FOH");
    auto* kb = openKeyboard<View_KeyboardUnitname>("View_KeyboardUnitname");
    ASSERT_NE(kb, nullptr);
    // setText must answer 0 before the test goes on. Had the field kept FOH, OK would store FOH
    // again and the last check would pass without testing an empty field.
    ASSERT_EQ(kb->nameEdit()->setText(QString()), 0u);
    QTest::mouseClick(kb->okButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    EXPECT_EQ(readText(kName), QStringLiteral("FOH"));

    // Return in the field is OK too; Cancel writes nothing.
    kb = openKeyboard<View_KeyboardUnitname>("View_KeyboardUnitname");
    ASSERT_NE(kb, nullptr);
    ASSERT_EQ(kb->nameEdit()->setText(QStringLiteral("Monitor")), 0u);
    // The field holds Monitor while the store still holds FOH, so a write made by Cancel would
    // show in the next check.
    QTest::mouseClick(kb->cancelButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    EXPECT_EQ(readText(kName), QStringLiteral("FOH"));
    kb = openKeyboard<View_KeyboardUnitname>("View_KeyboardUnitname");
    ASSERT_NE(kb, nullptr);
    ASSERT_EQ(kb->nameEdit()->setText(QStringLiteral("Monitor")), 0u);
    kb->nameEdit()->setFocus(Qt::OtherFocusReason);
    // The key goes to the inner editor, which was given the focus just before, and not to the soft
    // keyboard, so this covers a hardware Return.
    QTest::keyClick(kb->nameEdit()->lineEdit()->editor(), Qt::Key_Return);
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    EXPECT_EQ(readText(kName), QStringLiteral("Monitor"));
}

}  // namespace
