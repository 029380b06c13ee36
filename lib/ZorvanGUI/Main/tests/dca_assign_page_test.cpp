// The DCA assign page over real QZ6 and QZ2 memory: the member plates of
// each model and where they stand, what a press on a plate toggles, the
// recall-safe switch of the DCA, Clear All with full and partial rights, a
// channel other than a DCA, and member codes that are no member; the title
// keys of this page and of the assign page, each one title, whole.

#include "model_pages_test_support.h"

#include "Main/View_SelChAssign.h"
#include "Main/View_SelChMember.h"
#include "Widget_ChNamePlate.h"
#include "gui_PALabel.h"

#include <QFile>
#include <QTextStream>

namespace {

using ModelPagesTest::ModelPages;
using ZORVAN::View_SelChMember;
using ZORVAN::Widget_ChNamePlate;
using ZORVAN::ZorvanChInfo;

// Tests drive the page end to end through this fixture. SetUp puts the real page on the screen,
// and open() opens it for one DCA and keeps it in page, which plate() and the tests then read. A
// test writes starting values by address, presses a key or calls a menu method, calls deliver()
// and reads the same addresses back. A second fixture further down compares titles over two pages,
// and a plain test asks for membership addresses with no page at all.
class DcaAssignPage : public ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<View_SelChMember>("LayerMain", "View_SelChMember");
        recordTheRest();
        show();
    }
    View_SelChMember* open(const ZorvanChInfo& dca)
    {
        page = openPage<View_SelChMember>("View_SelChMember", dca);
        return page;
    }
    // j counts plates from 0 in the order of memberPlates(). open() must have succeeded first,
    // since page is dereferenced here, and j must lie within the model's count because the tests
    // use the result without a null test.
    Widget_ChNamePlate* plate(int j) const
    {
        const QList<Widget_ChNamePlate*> plates = page->memberPlates();
        return j < plates.size() ? plates.at(j) : nullptr;
    }
    View_SelChMember* page = nullptr;
};

// Runs the same SetUp and helpers over the other model. The name and the code are separate
// overrides and have to stand for the same model.
class DcaAssignPageQZ2 : public DcaAssignPage {
protected:
    const char* modelName() const override { return "QZ2"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZ2; }
};

TEST_F(DcaAssignPage, FortyFourPlatesWithTheFirstStereoPairAtTheBottomLeftCorner)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kDCA, 0)), nullptr);
    ASSERT_EQ(page->memberPlates().size(), 44);
    // Each corner has its own bit: 1 top left, 2 top right, 4 bottom left. Rows hold eight plates,
    // so plate 7 ends the first row and plate 40 (5 * 8) starts the sixth.
    EXPECT_EQ(plate(0)->cornerMask(), 1);
    EXPECT_EQ(plate(7)->cornerMask(), 2);
    EXPECT_EQ(plate(40)->cornerMask(), 4);
    EXPECT_EQ(plate(40)->chInfo(), ZorvanChInfo(ZorvanChInfo::kStIn, 0));
    EXPECT_EQ(plate(40)->pos(), QPoint(2, 5 * 56));
    // Plate 9 is row 1, column 1: columns step by 81 and rows by 56 from a left margin of 2, which
    // gives (83, 56).
    EXPECT_EQ(plate(9)->pos(), QPoint(81 + 2, 56));
    // Pairs stand for their even channel.
    EXPECT_EQ(plate(42)->chInfo(), ZorvanChInfo(ZorvanChInfo::kFxRtn, 0));
    EXPECT_EQ(plate(43)->chInfo(), ZorvanChInfo(ZorvanChInfo::kFxRtn, 2));
    // The channel in the address is the plate's own, and the group is the DCA given to open(),
    // both counted from 0.
    EXPECT_EQ(bound(plate(43)), QStringLiteral("/Mixing/FxRtnChannel:2/DCAGroup:0/Assign:0"));
    EXPECT_EQ(bound(plate(33)), QStringLiteral("/Mixing/InputChannel:33/DCAGroup:0/Assign:0"));
}

TEST_F(DcaAssignPageQZ2, ThirtySixPlatesAndNoBottomLeftCorner)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kDCA, 1)), nullptr);
    ASSERT_EQ(page->memberPlates().size(), 36);
    EXPECT_EQ(plate(32)->chInfo(), ZorvanChInfo(ZorvanChInfo::kStIn, 0));
    // Stereo inputs start at plate 32 here, not 40, so their row is 32 / 8 = 4 and y is 224.
    EXPECT_EQ(plate(32)->pos(), QPoint(2, 4 * 56));
    for (Widget_ChNamePlate* p : page->memberPlates()) {
        // Only bit 4 is tested, so plates that carry another corner's bit still pass.
        EXPECT_EQ(p->cornerMask() & 4, 0);
    }
    EXPECT_EQ(bound(plate(32)), QStringLiteral("/Mixing/StInChannel:0/DCAGroup:1/Assign:0"));
}

TEST_F(DcaAssignPage, PressingAPlateTogglesTheMembershipOfTheSelectedDCA)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kDCA, 3)), nullptr);
    const QString member = QStringLiteral("/Mixing/InputChannel:5/DCAGroup:3/Assign:0");
    // A known 0 makes the first press go to 1 and the second back to 0; a toggle from an unset
    // value would prove less.
    writeInt(member, 0);
    click(plate(5));
    deliver();
    EXPECT_EQ(read(member), 1);
    // The plate's state is checked beside the memory, so a press that wrote the value but left the
    // plate unlit would fail.
    EXPECT_EQ(plate(5)->state(), 1);
    click(plate(5));
    deliver();
    EXPECT_EQ(read(member), 0);
    // The recall safe of the DCA itself.
    auto* safe = page->findChild<UIWidgets::PAButton*>(QStringLiteral("assign_recallsafe_button"));
    EXPECT_EQ(bound(safe), QStringLiteral("/Setup/RecallSafe:0/QZ:0/DCA:3/SafeOn:0"));
    writeInt(QStringLiteral("/Setup/RecallSafe:0/QZ:0/DCA:3/SafeOn:0"), 0);
    click(safe);
    deliver();
    EXPECT_EQ(read(QStringLiteral("/Setup/RecallSafe:0/QZ:0/DCA:3/SafeOn:0")), 1);
    click(page->findChild<UIWidgets::PAButton*>(QStringLiteral("assign_setting_recallsafe_button")));
    settle();
    // ASSERT, not EXPECT: the next check indexes the first entry, which must exist.
    ASSERT_EQ(log("View_SettingRecallSafe").opened.size(), 1u);
    // The settings view has to receive the selected DCA, here 3, or it would open for another
    // channel.
    EXPECT_EQ(log("View_SettingRecallSafe").opened[0].value(QStringLiteral("_ChInfo")).value<ZorvanChInfo>(),
              ZorvanChInfo(ZorvanChInfo::kDCA, 3));
}

TEST_F(DcaAssignPage, ClearAllClearsWhatTheUserMayOperate)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kDCA, 0)), nullptr);
    for (int i : {0, 1, 2}) {
        writeInt(QStringLiteral("/Mixing/InputChannel:%1/DCAGroup:0/Assign:0").arg(i), 1);
    }
    // A stereo member is set as well, so a clear that reached only the mono inputs would fail.
    writeInt(QStringLiteral("/Mixing/StInChannel:0/DCAGroup:0/Assign:0"), 1);
    // Only input 1 is refused. Of inputs 0, 1 and 2 and stereo input 0, all set to 1, just input 1
    // keeps its 1.
    deny("InputChannel", 1, 8);
    page->menuClearAll();
    deliver();
    EXPECT_EQ(read(QStringLiteral("/Mixing/InputChannel:0/DCAGroup:0/Assign:0")), 0);
    EXPECT_EQ(read(QStringLiteral("/Mixing/InputChannel:1/DCAGroup:0/Assign:0")), 1);
    EXPECT_EQ(read(QStringLiteral("/Mixing/InputChannel:2/DCAGroup:0/Assign:0")), 0);
    EXPECT_EQ(read(QStringLiteral("/Mixing/StInChannel:0/DCAGroup:0/Assign:0")), 0);
    // A partly refused clear gives one denial message and not the usual clear message as well.
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 1);
    EXPECT_EQ(warnings->count("WMID_MENU_GENERIC_CLEAR"), 0);
}

TEST_F(DcaAssignPage, ClearAllOnADCATheUserMayNotOperateWritesNothing)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kDCA, 2)), nullptr);
    writeInt(QStringLiteral("/Mixing/InputChannel:0/DCAGroup:2/Assign:0"), 1);
    // The refusal is on the DCA and not on input 0. The member must stay at 1 although nothing was
    // denied on the input itself.
    deny("DCA", 2, 8);
    page->menuClearAll();
    deliver();
    EXPECT_EQ(read(QStringLiteral("/Mixing/InputChannel:0/DCAGroup:2/Assign:0")), 1);
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 1);
}

TEST_F(DcaAssignPage, AnotherKindHidesTheMemberArea)
{
    ASSERT_NE(open(ZorvanChInfo(ZorvanChInfo::kDCA, 0)), nullptr);
    // Seen visible first, so the later check proves a change. isVisibleTo(page) leaves out whether
    // the page's own parents are shown.
    EXPECT_TRUE(page->memberArea()->isVisibleTo(page));
    // The selection changes while the page stays open, so the page itself has to follow it.
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    deliver();
    EXPECT_FALSE(page->memberArea()->isVisibleTo(page));
}

// The words a generated picture carries (the list the picture generator
// writes beside the pictures), empty for none.
QString dcaPictureWords(const QString& path)
{
    QFile list(QStringLiteral(ZV_PICTURE_WORDS));
    // A list that can't be opened gives the same empty result as a picture without words, which is
    // why the title test first asserts that the file exists.
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return QString();
    }
    QTextStream in(&list);
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char('\t'));
        // A line counts only with exactly three tab-separated fields: the first is matched against
        // the path, the third is returned, and the first match wins.
        if (f.size() == 3 && f[0] == path) {
            return f[2];
        }
    }
    return QString();
}

class SelChTitles : public ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<View_SelChMember>("LayerMain", "View_SelChMember");
        screen->add<ZORVAN::View_SelChAssign>("LayerMain", "View_SelChAssign");
        recordTheRest();
        show();
    }
};

// A title key is its picture and the label over it: together they read the
// page's title once. A label that writes a title over a picture that
// carries one garbles both.
TEST_F(SelChTitles, EachTitleKeyReadsThePagesTitleOnce)
{
    ASSERT_TRUE(QFile::exists(QStringLiteral(ZV_PICTURE_WORDS))) << ZV_PICTURE_WORDS;
    const struct {
        const char* view;
        ZorvanChInfo channel;
        const char* label;
        const char* picture;
    } rows[] = {
        {"View_SelChMember", ZorvanChInfo(ZorvanChInfo::kDCA, 0), "member_title", ":/Member/mbr_title"},
        {"View_SelChAssign", ZorvanChInfo(ZorvanChInfo::kInput, 0), "assign_title", ":/Assign/assign_title"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.view);
        // Opened through the common base class because the two pages differ in type and the test
        // needs only title() and the child label.
        auto* view = openPage<ZORVAN::View_AbstractSelCh>(r.view, r.channel);
        ASSERT_NE(view, nullptr);
        QString title;
        ASSERT_EQ(view->title(title), 0u);
        auto* label = view->findChild<UIWidgets::PALabel*>(QLatin1String(r.label));
        ASSERT_NE(label, nullptr);
        QStringList shown;
        // Picture words and label text are gathered when not empty, and the list must equal the
        // title alone. Words in both give two entries and words in neither give none; either
        // fails.
        for (const QString& words : {dcaPictureWords(QLatin1String(r.picture)), label->displayText()}) {
            if (!words.isEmpty()) {
                shown << words;
            }
        }
        EXPECT_EQ(shown, QStringList{title});
    }
}

TEST(DcaMembership, CodesThatAreNoMemberGetNoAddress)
{
    struct Row {
        const char* name;
        ZorvanChInfo member;
        const char* expected;
    };
    // The kind sits from bit 26 upwards, so 63 fills all the top six bits of the 32-bit code. Such
    // raw values test kinds that may have no name in the enum.
    const Row rows[] = {
        {"input", ZorvanChInfo(ZorvanChInfo::kInput, 4), "/Mixing/InputChannel:4/DCAGroup:6/Assign:0"},
        {"mix", ZorvanChInfo(ZorvanChInfo::kMix, 0), ""},
        {"kind 15", ZorvanChInfo(std::uint32_t{15} << 26), ""},
        {"kind 63", ZorvanChInfo(std::uint32_t{63} << 26 | 3u << 20), ""},
        {"none", ZorvanChInfo(), ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // For input 4 and DCA 6 the member gives the channel part of the address and the second
        // argument the group, so swapping them would show.
        EXPECT_EQ(View_SelChMember::membershipAddress(r.member, 6), QLatin1String(r.expected));
    }
}

}  // namespace
