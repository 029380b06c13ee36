// The mute group name keyboard on the QZ6 memory: the step buttons through
// groups 3 to 6, a name written at every letter and at most eight, a name
// changed on the console shown without being written back, and the right
// to rename mute groups.
#include "keyboard_views_test_support.h"

#include "Keyboard/View_KeyboardMuteGroupName.h"
#include "Main/Widget_MuteGroupButton.h"

#include "ZorvanUserLevel.h"
#include "mmsf_UserLevel.h"
#include "mmsf_UserLevelImplForQZ.h"

namespace {

using ZORVAN::View_KeyboardMuteGroupName;

// Works on two kinds of address: one that holds the index of the group being edited, and one name
// per group. The step buttons write the index, the keyboard follows it and shows that group's
// name, and text typed in the box goes straight to the name without an OK. The cases therefore act
// on the screen and read the memory, or write the memory and read the screen, with deliver and
// settle between where notifications are needed. Indexes count from 0, so 2 to 5 are the groups
// shown as 3 to 6.
constexpr const char* kMgkGroup = View_KeyboardMuteGroupName::kGroupAddress;

class MuteGroupNameKeyboard : public KeyboardTest::KeyboardViewTest {
protected:
    void SetUp() override
    {
        KeyboardViewTest::SetUp();
        screen->add<View_KeyboardMuteGroupName>("LayerIncoming", "View_KeyboardMuteGroupName");
        show();
    }
    // The user level set-up is global, so it is undone here or later cases would run with the
    // right taken away. It is finalized before its makers are cleared, and both happen while the
    // base fixture's memory still exists.
    void TearDown() override
    {
        if (m_userLevel) {
            (void)ZORVAN::ZorvanUserLevel::finalize();
            MMSFUNC::setUserLevelImplMaker(nullptr);
            MMSFUNC::setUserLevelFilterImplMaker(nullptr);
        }
        KeyboardViewTest::TearDown();
    }
    QString nameOf(int group)
    {
        // The byte array is a named local because constData points into it and must stay valid
        // through the read.
        const QByteArray a = QStringLiteral("/Setup/MuteMaster:%1/Name:0").arg(group).toLatin1();
        return readText(a.constData());
    }
    void setNameOf(int group, const char* name)
    {
        const QByteArray a = QStringLiteral("/Setup/MuteMaster:%1/Name:0").arg(group).toLatin1();
        writeText(a.constData(), name);
    }
    void click(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, w->height() / 2));
        deliver();
        settle();
    }
    // Set by the one case that initializes the user level, so TearDown finalizes it just there.
    bool m_userLevel = false;
};

TEST_F(MuteGroupNameKeyboard, StepsCycleThroughGroupsThreeToSix)
{
    struct Row {
        int from;
        bool forward;
        int to;
    };
    // Covers both wraps (5 forward to 2, 2 back to 5) and plain steps inside the range. Index 0
    // lies outside 2 to 5, and either direction leads from it to 5.
    const Row rows[] = {{5, true, 2}, {2, false, 5}, {0, true, 5}, {0, false, 5}, {3, true, 4}, {4, false, 3}};
    for (const Row& r : rows) {
        EXPECT_EQ(View_KeyboardMuteGroupName::steppedGroup(r.from, r.forward), r.to) << r.from << r.forward;
    }
    // Starts outside the range on purpose, so the clicks trace 0 to 5, then 5 to 2 by wrapping,
    // then back to 5.
    write(kMgkGroup, HVariant(std::int32_t(0)));
    auto* kb = openKeyboard<View_KeyboardMuteGroupName>("View_KeyboardMuteGroupName");
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->buttonMode(), ZORVAN::View_AbstractIncoming::kCloseOnly);
    click(kb->stepButton(true));
    EXPECT_EQ(read(kMgkGroup), 5);
    click(kb->stepButton(true));
    EXPECT_EQ(read(kMgkGroup), 2);
    click(kb->stepButton(false));
    EXPECT_EQ(read(kMgkGroup), 5);
    // The name box follows the group.
    setNameOf(3, "Band");
    // The name was written while group 5 was still selected; only this change of index brings it
    // into the box.
    write(kMgkGroup, HVariant(std::int32_t(3)));
    settle();
    EXPECT_EQ(kb->nameEdit()->text(), QStringLiteral("Band"));
    // So does the group's own mute-group button.
    ASSERT_NE(kb->groupButton(), nullptr);
    EXPECT_EQ(kb->groupButton()->muteGroup(), 3);
}

TEST_F(MuteGroupNameKeyboard, EveryLetterRenamesTheGroupAndANinthIsRefused)
{
    setNameOf(4, "");
    write(kMgkGroup, HVariant(std::int32_t(4)));
    auto* kb = openKeyboard<View_KeyboardMuteGroupName>("View_KeyboardMuteGroupName");
    ASSERT_NE(kb, nullptr);
    kb->nameEdit()->setFocus(Qt::OtherFocusReason);
    const QString word = QStringLiteral("drums");
    // The memory is checked after each tap: "d", then "dr", and so on to "drums". A write held
    // back until closing would fail at the first letter.
    for (int i = 0; i < word.size(); ++i) {
        tap(kb->keyboard(), KeyboardTest::keyOf(word.at(i)));
        deliver();
        EXPECT_EQ(nameOf(4).toLower(), word.left(i + 1)) << i;
    }
    // Five letters and four more make nine. The first eight, "drumsabc" apart from case, stay and
    // the last is refused, in the box and in the memory alike.
    type(kb->keyboard(), QStringLiteral("abcd"));
    deliver();
    EXPECT_EQ(nameOf(4).size(), 8);
    EXPECT_EQ(kb->nameEdit()->text().size(), 8);

    // Renamed on the console: shown, not written back.
    setNameOf(4, "Horns");
    EXPECT_EQ(kb->nameEdit()->text(), QStringLiteral("Horns"));
    EXPECT_EQ(nameOf(4), QStringLiteral("Horns"));
}

TEST_F(MuteGroupNameKeyboard, WithoutTheRightNothingIsWrittenAndTheNameComesBack)
{
    setNameOf(2, "Keep");
    write(kMgkGroup, HVariant(std::int32_t(2)));
    // The makers must be installed before initialize, and the right is set to 0 in the memory
    // before it too, so the user level starts out without it. The facade is then asked directly,
    // which shows that the refusal below comes from the missing right.
    MMSFUNC::installUserLevelImplsForQZ();
    ASSERT_EQ(memory.set(5, "UserAccount/QZ/UserLevel/General/MuteGroupName", HVariant(std::int32_t(0)),
                         {0, 0, 0, 0, 0}),
              0u);
    ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
    m_userLevel = true;
    ZORVAN::ZorvanUserLevelFacade level;
    ASSERT_FALSE(level.isFunctionPermitted(7, 0));
    auto* kb = openKeyboard<View_KeyboardMuteGroupName>("View_KeyboardMuteGroupName");
    ASSERT_NE(kb, nullptr);
    // The box itself accepts the text and answers 0. The refusal follows when the name would be
    // written: the memory keeps "Keep", the box returns to it and one warning is shown.
    ASSERT_EQ(kb->nameEdit()->setText(QStringLiteral("Other")), 0u);
    deliver();
    EXPECT_EQ(nameOf(2), QStringLiteral("Keep"));
    EXPECT_EQ(kb->nameEdit()->text(), QStringLiteral("Keep"));
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 1);
    // The steps need no right.
    click(kb->stepButton(true));
    EXPECT_EQ(read(kMgkGroup), 3);
}

}  // namespace
