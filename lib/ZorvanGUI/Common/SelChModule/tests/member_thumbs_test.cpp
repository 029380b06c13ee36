// The member, member-list, output, send-from, leveler and library
// thumbnails over the QZ6 memory: recall-safe faces, patched ports, the
// member list and the pages they open.
#include "thumb_test_support.h"

#include "SelChModule/Widget_ModuleThumbAUX.h"
#include "SelChModule/Widget_ModuleThumbDynamics.h"
#include "SelChModule/Widget_ModuleThumbFader.h"
#include "SelChModule/Widget_ModuleThumbMember.h"
#include "Widget_ChBar.h"
#include "Widget_Meter.h"
#include "Widget_Slider.h"
#include "ZorvanGUIResources.h"

#include "ZorvanChInfo.h"
#include "ZorvanChStripCollection.h"
#include "ZorvanMeterPool.h"
#include "ZorvanResources.h"
#include "gui_PALabel.h"
#include "gui_PanelEvents.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <cstdlib>

namespace {

using namespace ZORVAN;
using ZgTest::viewLogs;

using MemberThumbs = ThumbsTest::BarThumbTest;

TEST_F(MemberThumbs, RecallSafeFacesAndTheMemberButtonOnlyBindsForADca)
{
    // The first argument decides between face 0 and the two others; once it is true, the second
    // one chooses 1 or 2.
    EXPECT_EQ(recallSafeFace(false, true), 0);
    EXPECT_EQ(recallSafeFace(true, true), 1);
    EXPECT_EQ(recallSafeFace(true, false), 2);

    show();
    auto dca = bar(ZorvanChInfo::kDCA, 2);
    dca->show();
    auto* member = thumb<Widget_ModuleThumbMember>(*dca, kModuleMember);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(member->recallSafeButton(), nullptr);
    // The height depends on the constructor's flag: 79 with the recall-safe button, 62 for the
    // plain thumbnail checked at the end.
    EXPECT_EQ(member->height(), 79);
    EXPECT_EQ(member->recallSafeButton()->slot(0)->resolvedAddress(),
              QStringLiteral("/Setup/RecallSafe:0/QZ:0/DCA:2/SafeOn:0"));
    write("/Setup/RecallSafe:0/QZ:0/DCA:2/SafeOn:0", HVariant(std::int32_t(1)));
    EXPECT_FALSE(member->recallSafeButton()->grab().isNull());

    // A press on the button reaches the thumbnail: the module is selected.
    QTest::mouseClick(member->recallSafeButton(), Qt::LeftButton);
    EXPECT_EQ(read(kThbModule), kModuleMember);
    // The 1 written above is still there: the click selects the module and does not toggle the
    // recall-safe state.
    EXPECT_EQ(read("/Setup/RecallSafe:0/QZ:0/DCA:2/SafeOn:0"), 1);

    Widget_ModuleThumbMember other(screen->window.rootWidget(), true);
    // The button exists because the flag asks for it, but for an input channel it must stay
    // without model data, since this module's address is meant for a DCA.
    ASSERT_EQ(other.setChInfo(ZorvanChInfo(ZorvanChInfo::kInput, 0)), 0u);
    EXPECT_EQ(other.recallSafeButton()->modelData(0), nullptr);
    Widget_ModuleThumbMember plain(screen->window.rootWidget(), false);
    EXPECT_EQ(plain.recallSafeButton(), nullptr);
    EXPECT_EQ(plain.height(), 62);
}

TEST_F(MemberThumbs, OutputListsTwoPatchedPortsAndShowsStAndSubOnlyForAStereoMix)
{
    show();
    auto mix = bar(ZorvanChInfo::kMix, 1);
    mix->show();
    auto* out = thumb<Widget_ModuleThumbOutput>(*mix, kModuleOutput);
    ASSERT_NE(out, nullptr);
    EXPECT_FALSE(out->stButton()->isVisible());
    EXPECT_FALSE(out->subButton()->isVisible());
    EXPECT_EQ(out->recallSafeButton()->slot(0)->resolvedAddress(),
              QStringLiteral("/Setup/RecallSafe:0/QZ:0/Mix:1/SafeOn:0"));
    // With no port patched, the text is the bare prefix with its trailing space.
    EXPECT_EQ(out->patchText(), QStringLiteral("OMNI "));
    EXPECT_FALSE(out->grab().isNull());

    // Output ports store their source as one encoded number, so the mix has to be encoded in the
    // same way for the thumbnail to find itself.
    const std::uint32_t code = ZorvanChInfo(ZorvanChInfo::kMix, 1).encode();
    // Writes straight to the memory and then delivers the change to the GUI, without which the
    // label would keep its old text. An assertion that fails in here leaves only the lambda, not
    // the test.
    auto patch = [&](std::uint32_t port, std::uint32_t source) {
        ASSERT_EQ(memory.set(1, "BuiltIn/OutputPort/Patch/Source", HVariant(source), {0, port, 0, 0}), 0u);
        (void)gui->onMemoryChangedEvent();
    };
    patch(2, code);
    patch(6, code);
    // Ports 2 and 6 count from 0 and are shown from 1, hence 3 and 7.
    EXPECT_EQ(out->patchText(), QStringLiteral("OMNI 3.7"));
    EXPECT_TRUE(out->isBackgroundDirty() || out->grab().width() == 97);
    patch(0, code);
    patch(1, code);
    patch(4, code);
    // Ports 0, 1, 2, 4 and 6 now carry the mix. The first two in port order are shown, not the
    // first two patched, and the plus stands for the remaining three.
    EXPECT_EQ(out->patchText(), QStringLiteral("OMNI 1.2 +"));

    auto stMix = bar(ZorvanChInfo::kStMix, 0);
    stMix->show();
    auto* st = thumb<Widget_ModuleThumbOutput>(*stMix, kModuleOutput);
    ASSERT_NE(st, nullptr);
    // A widget counts as visible only when its parents are shown as well, so the bar had to be
    // shown before this check.
    EXPECT_TRUE(st->stButton()->isVisible());
    EXPECT_TRUE(st->subButton()->isVisible());
    EXPECT_EQ(st->stButton()->slot(0)->resolvedAddress(), QStringLiteral("/Mixing/StMix:0/ToStereo:0/Assign:0"));
    EXPECT_EQ(st->subButton()->slot(0)->resolvedAddress(), QStringLiteral("/Mixing/StMix:0/ToMono:0/On:0"));

    // Their keys carry their words, lit amber while the mix is sent there
    // and dim grey while not.
    ASSERT_FALSE(hlib_failed(ZORVAN::registerResources()));
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "sent" : "not sent");
        write("/Mixing/StMix:0/ToStereo:0/Assign:0", HVariant(std::int32_t(on ? 1 : 0)));
        write("/Mixing/StMix:0/ToMono:0/On:0", HVariant(std::int32_t(on ? 1 : 0)));
        settle();
        for (UIWidgets::PAButton* key : {st->stButton(), st->subButton()}) {
            SCOPED_TRACE(key->objectName().toStdString());
            const QImage image = key->grab().toImage();
            ThumbsTest::expectFaceWords(image, image.rect(), on);
        }
    }

    Widget_ModuleThumbOutput none(screen->window.rootWidget(), false);
    // This thumbnail is never shown, so isVisible() would be false in any case. Asking relative to
    // the thumbnail tells whether the button itself is hidden.
    EXPECT_FALSE(none.recallSafeButton()->isVisibleTo(&none));
    QString text = QStringLiteral("#SEL_CH/ToStereo:0/Assign:0");
    // The expansion reports success and empties the address, so no binding is attempted with the
    // macro still in it.
    EXPECT_TRUE(none.expandAddress(nullptr, text));
    EXPECT_TRUE(text.isEmpty()) << "without a channel it names nothing";
}

TEST_F(MemberThumbs, LibraryShowsThePlaceholderCutsLongTitlesAndPressesTheLibraryKey)
{
    auto b = bar(ZorvanChInfo::kInput, 0);
    Widget_ModuleThumbLibrary lib(b.get());
    // The title is cut to the width of the thumbnail, so the size is fixed before any title is
    // checked.
    lib.resize(97, 62);
    EXPECT_EQ(lib.shownTitle(), QStringLiteral("- - - - - - - -"));
    setText("InputChannel/Library/LastRecallPreset/Title", "Vocal", {0, 0, 0, 0});
    EXPECT_EQ(lib.shownTitle(), QStringLiteral("Vocal"));
    setText("InputChannel/Library/LastRecallPreset/Title", "Acoustic Guitar Bright 2", {0, 0, 0, 0});
    const QString cut = lib.shownTitle();
    // Only the closing ellipsis character is checked, not how many letters remain before it.
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_FALSE(lib.grab().isNull());

    // Earlier key presses are dropped, so the count of one below belongs to this call alone.
    gui->presses.clear();
    // Unlike the thumbnails that put a view on the main layer, this one opens its page by pressing
    // a panel key, which is why the recorded presses are examined.
    ASSERT_EQ(lib.openModuleView(), 0u);
    settle();
    ASSERT_EQ(gui->presses.size(), 1u);
    EXPECT_EQ(gui->presses[0], Widget_ModuleThumbLibrary::kLibraryKey);
}

TEST_F(MemberThumbs, SendFromAndLevelerOpenTheirPagesAndDrawTheBaseOnly)
{
    Widget_ModuleThumbSendFrom from(screen->window.rootWidget());
    Widget_ModuleThumbLeveler leveler(screen->window.rootWidget());
    Widget_ModuleThumbDucker ducker(screen->window.rootWidget());
    EXPECT_EQ(from.viewName(), QStringLiteral("View_SelChSendFrom"));
    EXPECT_EQ(leveler.viewName(), QStringLiteral("View_SelChLeveler"));
    EXPECT_EQ(ducker.viewName(), QStringLiteral("View_SelChDucker"));
    EXPECT_EQ(from.size(), QSize(97, 62));
    EXPECT_EQ(leveler.size(), QSize(97, 45));
    EXPECT_EQ(ducker.size(), QSize(97, 45));
    EXPECT_FALSE(ducker.isFocusable());
    ASSERT_EQ(from.openModuleView(), 0u);
    settle();
    EXPECT_EQ(layerView("LayerMain"), QStringLiteral("View_SelChSendFrom"));
}

// The member list needs the GUI system's channel-strip collection.
class MemberListStripGUI : public ZvTest::ConsoleGUI {
public:
    // The one difference from the plain console GUI. The factory is a temporary, so the collection
    // it creates must not depend on it afterwards.
    FaderBank::IChStripCollection* createChStripCollection() override
    {
        return ZorvanChStripCollectionFactory().create();
    }
};

TEST_F(MemberThumbs, MemberListWithoutAChannelStripCollectionKeepsItsList)
{
    Widget_ModuleThumbMemberList list(screen->window.rootWidget());
    ASSERT_EQ(list.setChInfo(ZorvanChInfo(ZorvanChInfo::kDCA, 0)), 0u);
    // Setting the channel succeeds without a collection, but a forced refresh reports failure, and
    // the list then stays empty and cannot be clicked.
    EXPECT_EQ(list.refreshMembers(true), 0x80000000u);
    EXPECT_TRUE(list.members().empty());
    EXPECT_FALSE(list.clickable());
    EXPECT_EQ(list.size(), QSize(97, 539));
}

class MemberListThumb : public ThumbsTest::BarThumbTest {
protected:
    void SetUp() override
    {
        ThumbsTest::BarThumbTest::SetUp();
        // The same screen over a GUI system that makes the channel strips.
        screen.reset();
        // The screen was built on this GUI system, so it is released first. The list of DCA
        // members is a shared object and is reset before the new system exists, which keeps
        // members of earlier tests out.
        gui.reset();
        FaderBank::DCAChList::getInstance().resetForTest();
        gui = std::make_unique<MemberListStripGUI>();
        screen = std::make_unique<ZvTest::ConsoleScreen>(gui.get());
        ASSERT_EQ(gui->attachModel(nullptr, bridge.get()), 0u);
        setInfo({{"MMSState", 0}});
        setInfo({{"MMSState", 1}});
        ASSERT_NE(gui->getChStripCollection(), nullptr);
    }
    // The middle index, 1, is the DCA group that the test's bar shows; input is the channel that
    // joins or leaves it.
    void assign(std::uint32_t input, std::int32_t on)
    {
        set("InputChannel/DCAGroup/Assign", on, {input, 1, 0});
    }
};

TEST_F(MemberListThumb, ListsEveryMemberUpToTwentyNineThenTwentyEightAndDots)
{
    show();
    auto dca = bar(ZorvanChInfo::kDCA, 1);
    dca->show();
    auto* list = thumb<Widget_ModuleThumbMemberList>(*dca, kModuleMemberList);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->members().empty());
    assign(3, 1);
    setText("InputChannel/Label/Name", "Kick", {3, 0, 0});
    // An assignment alone does not change the thumbnail's list; the shared DCA list has to be
    // updated first, and it then informs the thumbnail.
    ASSERT_EQ(FaderBank::DCAChList::getInstance().update(), 0u);
    ASSERT_EQ(list->members().size(), 1u);
    EXPECT_EQ(list->members()[0], ZorvanChInfo(ZorvanChInfo::kInput, 3));
    EXPECT_TRUE(list->isBackgroundDirty());
    (void)list->grab();
    EXPECT_EQ(list->paintedRows(), 1);
    EXPECT_FALSE(list->paintedEllipsis());

    // A name change of any input redraws the list.
    setText("InputChannel/Label/Name", "Snare", {3, 0, 0});
    EXPECT_TRUE(list->isBackgroundDirty());

    // Input 3 is already a member and is assigned again here, so the inputs 0 to 28 make 29
    // members and not 30.
    for (std::uint32_t i = 0; i < 29; ++i) {
        assign(i, 1);
    }
    ASSERT_EQ(FaderBank::DCAChList::getInstance().update(), 0u);
    ASSERT_EQ(list->members().size(), 29u);
    (void)list->grab();
    EXPECT_EQ(list->paintedRows(), 29);
    EXPECT_FALSE(list->paintedEllipsis());
    assign(29, 1);
    ASSERT_EQ(FaderBank::DCAChList::getInstance().update(), 0u);
    ASSERT_EQ(list->members().size(), 30u);
    (void)list->grab();
    // With 30 members the last row gives way to the dots: 28 names are painted, while members()
    // still holds all 30.
    EXPECT_EQ(list->paintedRows(), 28);
    EXPECT_TRUE(list->paintedEllipsis());

    // Unchanged members and no force: nothing is redrawn.
    (void)list->grab();
    ASSERT_EQ(list->onDCAMembersChanged(), 0u);
    // The grab just before cleared the dirty mark, so finding it still clear shows that the
    // notification found the same members and asked for no repaint.
    EXPECT_FALSE(list->isBackgroundDirty());
}

}  // namespace
