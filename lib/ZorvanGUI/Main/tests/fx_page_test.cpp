// The selected channel's effect page on the QZ6 memory with the editor's
// layers: what each effect kind binds and shows, the send, bypass and type
// picker driven with the mouse, the editor rebuilt on a type change, the
// focus memory per effect slot, the menu, and arguments and names the page
// cannot use.
#include "selch_pages_test_support.h"

#include "FX/Widget_Fx.h"
#include "FX/ZorvanEffectType.h"
#include "Main/View_SelChFx.h"
#include "Popup/Widget_FocusableLabel.h"
#include "Widget_Meter.h"

#include "ZorvanCopyBuffer.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PAScrollArea.h"
#include "gui_PASlider2.h"

namespace {

using namespace ZORVAN;

// Opens the effect page on a chosen channel and effect kind, then checks it from both sides: what
// it binds and shows, and what reaches the memory when it is used. A test normally starts with
// openOn, which selects the channel, opens the page and stores it in the shared page pointer;
// bound, boundSlot and shown read through that pointer and so need it set first. loadType changes
// the effect from the memory side and click from the screen side, and both settle so that the page
// has reacted before the next expectation. The views the page launches are recorded, so a test
// inspects the arguments they were opened with.
class FxPage : public SelChPagesTest::PagesFixture {
protected:
    // The base SetUp has to run first because it provides the screen used right after it.
    // View_SelChFx is left out of the recorded pages since it is the one under test, and show()
    // comes last, when every view is registered.
    void SetUp() override
    {
        SelChPagesTest::PagesFixture::SetUp();
        screen->add<View_SelChFx>("LayerMain", "View_SelChFx");
        recordPagesBut({"View_SelChFx"});
        screen->record("LayerIncoming", "View_FxSelectType");
        screen->record("LayerService", "View_SettingRecallSafe");
        show();
    }
    // The copy buffer is reached through static calls and outlives a test, so an effect copied in
    // one test would otherwise make enablePaste() true at the start of the next.
    void TearDown() override
    {
        (void)ZorvanCopyBuffer::clear();
        SelChPagesTest::PagesFixture::TearDown();
    }
    // Expects with EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns
    // a value. After a failed opening the pointer is still handed back, so callers check it for
    // null themselves.
    View_SelChFx* openOn(const ZorvanChInfo& ch, int kind)
    {
        select(ch);
        EXPECT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SelChFx"),
                                               {{QStringLiteral("_FxKind"), kind}}, false)));
        settle();
        page = screen->view<View_SelChFx>("View_SelChFx");
        return page;
    }
    // Gives the model address behind a child's data slot 0. A missing widget and an unbound one
    // both give an empty string.
    QString bound(const char* widget) const
    {
        auto* w = page->findChild<UIWidgets::PAWidget*>(QLatin1String(widget));
        return w != nullptr && w->modelData(0) != nullptr ? QLatin1String(w->modelData(0)->getAddress()) : QString();
    }
    // Like bound, but for the data the page itself holds in its slots, such as the plug-in name
    // and recall safe, which are not looked up through a child widget.
    QString boundSlot(std::uint32_t slot) const
    {
        return page->modelData(slot) != nullptr ? QLatin1String(page->modelData(slot)->getAddress()) : QString();
    }
    // isVisibleTo(page) tells whether the control would show with the page, whatever covers or
    // hides the page itself. A name that finds no widget also reads as not shown.
    bool shown(const char* widget) const
    {
        auto* w = page->findChild<QWidget*>(QLatin1String(widget));
        return w != nullptr && w->isVisibleTo(page);
    }
    // Takes the full address of a PluginName entry and writes the type's name there directly, past
    // the page, so the page has to notice the change by itself.
    void loadType(const char* effect, int type)
    {
        const QByteArray name = EffectType::pluginName(static_cast<unsigned>(type)).toLatin1();
        writeText(effect, name.constData());
        settle();
    }
    // The ASSERTs leave only this helper: the calling test goes on after a failed click, with the
    // failure recorded.
    void click(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() / 2, w->height() / 2));
        settle();
    }

    View_SelChFx* page = nullptr;
};

// Walks one page through the kinds: 0 and 1 name FX1 and FX2 as seen from a sending channel, while
// 3 and 2 take the effect from the channel. FX return 0 gives FX:0 and return 2 gives FX:1, and
// StMix 6 gives InsFX:3. Indexes in addresses count from zero, so input 12 is InputChannel:11.
TEST_F(FxPage, EachKindBindsItsEffectItsSendAndItsRecallSafe)
{
    // Input 12 sending to FX1.
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 11), 0), nullptr);
    EXPECT_EQ(page->fxKind(), 0);
    EXPECT_EQ(page->moduleId(), 9);
    EXPECT_EQ(bound("SliderToFxLevel"), QStringLiteral("/Mixing/InputChannel:11/ToFX:0/Level:0"));
    EXPECT_EQ(bound("ButtonToFxOn"), QStringLiteral("/Mixing/InputChannel:11/ToFX:0/On:0"));
    EXPECT_EQ(bound("ButtonFxOn"), QStringLiteral("/FX/FX:0/Bypass:0"));
    EXPECT_EQ(bound("ButtonCue"), QStringLiteral("/Volatile/Cue:0/FX:0/On:0"));
    EXPECT_EQ(boundSlot(View_SelChFx::kSlotPluginName), QStringLiteral("/FX/FX:0/Param:0/PluginName:0"));
    // Recall safe belongs to the effect, so it is bound to FX return 0 although input 11 is
    // selected.
    EXPECT_EQ(boundSlot(View_SelChFx::kSlotSafeOn), QStringLiteral("/Setup/RecallSafe:0/QZ:0/FxRtnChannel:0/SafeOn:0"));
    EXPECT_TRUE(shown("SliderToFxLevel"));
    EXPECT_TRUE(shown("LabelSend"));
    QString title;
    ASSERT_EQ(page->title(title), 0u);
    EXPECT_EQ(title, QStringLiteral("FX1"));
    EXPECT_STREQ(page->titleImage(), ":/FX/Fx_bg_ttl_FX1");
    auto* meterL = page->findChild<Widget_Meter*>(QStringLiteral("MeterL"));
    ASSERT_NE(meterL, nullptr);
    EXPECT_EQ(meterL->accessor().meterType, 2);
    EXPECT_EQ(meterL->accessor().meterPoint, 4);
    EXPECT_EQ(meterL->accessor().element, 0u);
    // Opening the page also leaves its module number, the 9 of moduleId(), as the last module for
    // input channels.
    EXPECT_EQ(gui->getLastModule(ZorvanChInfo::kInput), 9);

    // FX2 from input 6.
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 5), 1), nullptr);
    EXPECT_EQ(bound("LabelToFxLevel"), QStringLiteral("/Mixing/InputChannel:5/ToFX:1/Level:0"));
    EXPECT_EQ(bound("ButtonFxOn"), QStringLiteral("/FX/FX:1/Bypass:0"));
    // The prefix carries the effect's number, so FX1, FX2 and each insert effect remember their
    // focus apart from one another.
    EXPECT_EQ(page->focusMemoryPrefix(), QStringLiteral("_FXSnd1_"));

    // The first FX return: its own rack effect, no send.
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kFxRtn, 0), 3), nullptr);
    ASSERT_EQ(page->title(title), 0u);
    EXPECT_EQ(title, QStringLiteral("FX1"));
    EXPECT_EQ(bound("ButtonFxOn"), QStringLiteral("/FX/FX:0/Bypass:0"));
    for (const char* send : {"ButtonToFxOn", "LabelToFxLevel", "SliderToFxLevel", "ButtonToFxPre", "LabelSend"}) {
        EXPECT_FALSE(shown(send)) << send;
    }
    ASSERT_NE(page->editor(), nullptr);
    EXPECT_EQ(page->editor()->fxKind(), 3);

    // The FX return of index 2 edits FX2.
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kFxRtn, 2), 3), nullptr);
    ASSERT_EQ(page->title(title), 0u);
    EXPECT_EQ(title, QStringLiteral("FX2"));
    EXPECT_EQ(bound("ButtonFxOn"), QStringLiteral("/FX/FX:1/Bypass:0"));

    // StMix 6: the fourth insert effect.
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kStMix, 6), 2), nullptr);
    EXPECT_EQ(page->moduleId(), 11);
    EXPECT_EQ(bound("ButtonFxOn"), QStringLiteral("/FX/InsFX:3/Bypass:0"));
    EXPECT_EQ(boundSlot(View_SelChFx::kSlotPluginName), QStringLiteral("/FX/InsFX:3/Param:0/PluginName:0"));
    EXPECT_EQ(boundSlot(View_SelChFx::kSlotSafeOn), QStringLiteral("/Setup/RecallSafe:0/QZ:0/StMix:6/SafeOn:0"));
    EXPECT_EQ(boundSlot(View_SelChFx::kSlotSafeTarget), QStringLiteral("/Setup/RecallSafe:0/QZ:0/StMix:6/Target:0"));
    auto* base = page->findChild<UIWidgets::PAWidget*>(QStringLiteral("BaseFXType"));
    ASSERT_NE(base, nullptr);
    // The picture counts from one and the address from zero, so InsFX:3 has the picture of INSFX4,
    // while the focus prefix keeps the 3.
    EXPECT_STREQ(page->titleImage(), ":/FX/Fx_bg_ttl_INSFX4");
    EXPECT_EQ(page->focusMemoryPrefix(), QStringLiteral("_FXIns3_"));
    EXPECT_FALSE(shown("SliderToFxLevel"));
    // meterL was found at the first opening, so this also relies on the page keeping its meter
    // widget and pointing it at a new source. The element is now 6, the StMix index.
    EXPECT_EQ(meterL->accessor().meterType, 6);
    EXPECT_EQ(meterL->accessor().meterPoint, 23);
    EXPECT_EQ(meterL->accessor().element, 6u);
    ASSERT_EQ(page->title(title), 0u);
    EXPECT_EQ(title, QStringLiteral("INS FX"));
}

// Send and bypass are set to 0 before the page opens, so one click on each has a known result of
// 1. Values are read back only after deliver().
TEST_F(FxPage, SendBypassAndTypePickerDrivenWithTheMouse)
{
    const char* on = "/Mixing/InputChannel:11/ToFX:0/On:0";
    const char* bypass = "/FX/FX:0/Bypass:0";
    write(on, HVariant(std::int32_t(0)));
    write(bypass, HVariant(std::int32_t(0)));
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 11), 0), nullptr);
    click(page->findChild<QWidget*>(QStringLiteral("ButtonToFxOn")));
    deliver();
    EXPECT_EQ(read(on), 1);
    click(page->findChild<QWidget*>(QStringLiteral("ButtonFxOn")));
    deliver();
    EXPECT_EQ(read(bypass), 1);

    // The send level follows the slider's keys.
    const char* level = "/Mixing/InputChannel:11/ToFX:0/Level:0";
    const std::int32_t before = read(level);
    auto* slider = page->findChild<UIWidgets::PASlider2*>(QStringLiteral("SliderToFxLevel"));
    ASSERT_NE(slider, nullptr);
    slider->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(slider, Qt::Key_Up);
    deliver();
    // Only a difference is asked for, so the size of the slider's step doesn't matter, but the
    // starting level must leave Key_Up room to change it.
    EXPECT_NE(read(level), before);

    // The type picker opens for the effect with its kind, type and number.
    ASSERT_NE(page->editor(), nullptr);
    click(page->editor()->findChild<QWidget*>(QStringLiteral("ButtonEffectType")));
    ZgTest::ViewLog& picker = ZgTest::viewLogs()[QStringLiteral("View_FxSelectType")];
    ASSERT_EQ(picker.opened.size(), 1u);
    // The picker gets an EffectType kind, not the page's own number: page kind 0 becomes kRackFx1.
    // Its channel is FX return 0, the effect's own, and not the input the page was opened from.
    EXPECT_EQ(picker.opened[0].value(QStringLiteral("_FxKind")).value<EffectType::KindEnum>(), EffectType::kRackFx1);
    EXPECT_EQ(picker.opened[0].value(QStringLiteral("_FxType")).value<EffectType::TypeEnum>(), page->typeShown());
    EXPECT_EQ(picker.opened[0].value(QStringLiteral("_FxId")).toUInt(), 0u);
    EXPECT_EQ(picker.opened[0].value(QStringLiteral("_ChInfo")).value<ZorvanChInfo>().encode(),
              ZorvanChInfo(ZorvanChInfo::kFxRtn, 0).encode());
    // While the picker stands in front the page still counts as current.
    EXPECT_TRUE(page->isCurrentView());

    // What the picker writes rebuilds the editor for the new type.
    const int rebuilds = page->rebuildCount();
    loadType("/FX/FX:0/Param:0/PluginName:0", EffectType::kChorus);
    EXPECT_EQ(page->typeShown(), EffectType::kChorus);
    EXPECT_GT(page->rebuildCount(), rebuilds);
    // The editor is fetched again after the change, since a rebuild may have put another object in
    // place of the earlier one.
    ASSERT_NE(page->editor(), nullptr);
    EXPECT_EQ(page->editor()->effectType(), EffectType::kChorus);
    auto* typeName = page->editor()->findChild<UIWidgets::PALabel*>(QStringLiteral("TypeName"));
    ASSERT_NE(typeName, nullptr);
    EXPECT_EQ(typeName->text(), QStringLiteral("CHORUS"));

    // Recall safe opens on the effect channel.
    click(page->findChild<QWidget*>(QStringLiteral("ButtonLaunchRSafe")));
    ZgTest::ViewLog& safe = ZgTest::viewLogs()[QStringLiteral("View_SettingRecallSafe")];
    ASSERT_EQ(safe.opened.size(), 1u);
    EXPECT_EQ(safe.opened[0].value(QStringLiteral("_ChInfo")).value<ZorvanChInfo>().encode(),
              ZorvanChInfo(ZorvanChInfo::kFxRtn, 0).encode());
}

// A control of the editor on its third page: a slider or focusable label
// whose place in the scrolling content lies on page 2.
QWidget* fxpControlOnPage(Widget_Fx& editor, int pageIndex)
{
    // Returns the first match in findChildren order, or null when the editor has no scrolling
    // content or no usable control on that page.
    UIWidgets::PAScrollArea* area = editor.contentArea();
    if (area == nullptr || area->content() == nullptr) {
        return nullptr;
    }
    QWidget* content = area->content();
    for (UIWidgets::PAWidget* w : editor.findChildren<UIWidgets::PAWidget*>()) {
        // Controls without a name or that refuse focus are passed over, because the caller focuses
        // the result and later recognises it by its object name.
        if ((qobject_cast<UIWidgets::PASlider2*>(w) == nullptr && qobject_cast<Widget_FocusableLabel*>(w) == nullptr) ||
            w->objectName().isEmpty() || w->focusPolicy() == Qt::NoFocus) {
            continue;
        }
        // mapTo needs an ancestor of the widget, so controls outside the content, such as those of
        // the header, are dropped before their place is computed.
        if (!content->isAncestorOf(w)) {
            continue;
        }
        const int x = w->mapTo(content, QPoint(0, 0)).x();
        // Pages lie side by side, 500 pixels wide: page 2 takes x from 1000 to 1499, and a control
        // at 1500 already belongs to page 3.
        if (x >= pageIndex * 500 && x < (pageIndex + 1) * 500) {
            return w;
        }
    }
    return nullptr;
}

TEST_F(FxPage, FocusComesBackOnItsPageUntilTheTypeChanges)
{
    const char* plugin = "/FX/FX:0/Param:0/PluginName:0";
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 2), 0), nullptr);
    int type = -1;
    // Tries the types in order and stops at the first with three pages and a usable control on the
    // third. That type is still loaded after the loop, and the rest of the test works on it.
    for (int t = 0; t < EffectType::kTypeCount && type < 0; ++t) {
        loadType(plugin, t);
        if (page->editor() != nullptr && page->editor()->pageCount() >= 3 &&
            fxpControlOnPage(*page->editor(), 2) != nullptr) {
            type = t;
        }
    }
    ASSERT_GE(type, 0) << "no effect type with a control on a third page";
    ASSERT_EQ(page->editor()->setPage(2), 0u);
    QWidget* knob = fxpControlOnPage(*page->editor(), 2);
    ASSERT_NE(knob, nullptr);
    const QString knobName = knob->objectName();
    knob->setFocus(Qt::OtherFocusReason);
    settle();
    // The focus memory is kept in the view's info under the prefix of the effect, not in the
    // editor, which lets it outlast the closing below.
    UIWidgets::ViewInfo* info = infoOf("View_SelChFx");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->property(QStringLiteral("_FXSnd0_FocusName")).toString(), knobName);
    EXPECT_EQ(info->property(QStringLiteral("_FXSnd0_Page")).toInt(), 2);

    // Closed and reopened: page 2 and the knob again.
    ASSERT_EQ(open("View_SelChEQ"), 0u);
    settle();
    ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SelChFx"), {{QStringLiteral("_FxKind"), 0}}, false)));
    settle();
    ASSERT_NE(page->editor(), nullptr);
    EXPECT_EQ(page->editor()->currentPage(), 2);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Compared by name, because the knob found earlier may have been replaced along with its
    // editor.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), knobName);

    // Another type starts on page 0.
    loadType(plugin, type == EffectType::kReverbHall ? EffectType::kReverbRoom : EffectType::kReverbHall);
    ASSERT_NE(page->editor(), nullptr);
    EXPECT_EQ(page->editor()->currentPage(), 0);
}

TEST_F(FxPage, MenuCopiesPastesAndAsksForTheEffectChannel)
{
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 0), 0), nullptr);
    EXPECT_TRUE(page->enableCopy());
    // Paste is off at the start because the buffer holds no effect; TearDown empties it after each
    // test here.
    EXPECT_FALSE(page->enablePaste());
    // Paste without an effect in the buffer does nothing at all.
    page->menuPaste();
    EXPECT_EQ(warnings->count("WMID_MENU_PASTE") + warnings->count("WMID_OPERATION_FAILED") +
                  warnings->count("WMID_MENU_NO_COPY_BUFFER"),
              0);
    page->menuCopy();
    EXPECT_EQ(warnings->texts["WMID_MENU_COPY"], "FX Parameters Copied");
    EXPECT_EQ(ZorvanCopyBuffer::getContent(), View_SelChFx::kCopyKindFx);
    // menuDefault only asks: it opens the confirmation view with what that needs to act later. The
    // channel travels as its encoded number under _ChInfoData and is the effect's return, not
    // input 0.
    page->menuDefault();
    settle();
    ZgTest::ViewLog& ask = ZgTest::viewLogs()[QStringLiteral("View_ConfirmReturnDefaultChSetting")];
    ASSERT_EQ(ask.opened.size(), 1u);
    EXPECT_EQ(ask.opened[0].value(QStringLiteral("_ChInfoData")).toUInt(), ZorvanChInfo(ZorvanChInfo::kFxRtn, 0).encode());
    EXPECT_EQ(ask.opened[0].value(QStringLiteral("_CopyType")).toInt(), 10);
    EXPECT_EQ(ask.opened[0].value(QStringLiteral("_ViewName")).toString(), QStringLiteral("View_SelChFx"));
    (void)close("LayerConfirmation");
    settle();

    // FX2 takes the copy of FX1.
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 0), 1), nullptr);
    // Pasting is tried only if the page offers it. A full paste, a partial one and a failure are
    // all accepted, but exactly one of the three messages must appear.
    if (page->enablePaste()) {
        page->menuPaste();
        EXPECT_EQ(warnings->count("WMID_MENU_NO_COPY_BUFFER"), 0);
        EXPECT_EQ(warnings->count("WMID_MENU_PASTE") + warnings->count("WMID_MENU_CH_PASTE_PARTIALLY") +
                      warnings->count("WMID_OPERATION_FAILED"),
                  1);
    }
}

// Valid kinds run from 0 to 3, so the loop tries one above, one below, a text and none at all; the
// invalid QVariant stands for leaving the argument out.
TEST_F(FxPage, KindsAndNamesThePageCannotUse)
{
    select(ZorvanChInfo(ZorvanChInfo::kInput, 0));
    for (const QVariant& kind : {QVariant(4), QVariant(-1), QVariant(QStringLiteral("FX1")), QVariant()}) {
        SCOPED_TRACE(kind.toString().toStdString());
        QVariantMap args;
        if (kind.isValid()) {
            args.insert(QStringLiteral("_FxKind"), kind);
        }
        const HResult r = gui->openView(QStringLiteral("View_SelChFx"), args, false);
        EXPECT_TRUE(hlib_failed(r));
        auto* v = screen->view<View_SelChFx>("View_SelChFx");
        ASSERT_NE(v, nullptr);
        // openView is only checked for failure, so onOpen is called directly to see that the
        // reason is kBadKind.
        EXPECT_EQ(v->onOpen(QRect(0, 46, 800, 434), args), View_SelChFx::kBadKind);
        settle();
    }

    // An unknown plug-in name builds the header only, with no type name.
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kInput, 0), 0), nullptr);
    // Written by hand because loadType can only write names of known types.
    writeText("/FX/FX:0/Param:0/PluginName:0", "NoSuchEffect");
    settle();
    EXPECT_EQ(page->typeShown(), EffectType::kNoEffect);
    ASSERT_NE(page->editor(), nullptr);
    EXPECT_EQ(page->editor()->pageCount(), 0);
    // A library name "SingleDelay" reads "OutputDelay".
    EXPECT_EQ(View_SelChFx::libraryText(QStringLiteral("SingleDelay")), QStringLiteral("OutputDelay"));
    EXPECT_EQ(View_SelChFx::libraryText(QStringLiteral("MyHall")), QStringLiteral("MyHall"));

    // A channel without the module: nothing available, nothing shown.
    ASSERT_NE(openOn(ZorvanChInfo(ZorvanChInfo::kDCA, 0), 0), nullptr);
    // Kind 0 is valid and the opening succeeds; it is the DCA channel that has no such module. The
    // two menu calls that follow have no expectation and only have to return.
    EXPECT_FALSE(page->isAvailable());
    EXPECT_TRUE(hlib_failed(page->refreshEffect(true)));
    page->menuCopy();
    page->menuDefault();
}

}  // namespace
