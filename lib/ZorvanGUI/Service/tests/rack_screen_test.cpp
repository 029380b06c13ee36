// The rack screen's handlers and the effect page: which page a thumbnail
// shows, the effect bound and the type shown over the real FX memory, the
// page rebuilt when the plug-in name names another type, the effect type
// chooser opened for the page, and the navigation bar's blinking.
#include "Service/View_ServiceRack.h"
#include "Service/Widget_RackNavigationBar.h"
#include "Service/Widget_ServiceRackFX.h"

#include "FX/Widget_Fx.h"
#include "Main/tests/model_pages_test_support.h"
#include "Widget_AbstractModuleThumb.h"
#include "Widget_Meter.h"
#include "ZorvanEffectType.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAScrollArea.h"

#include <gtest/gtest.h>

namespace {

using ZORVAN::View_ServiceRack;
using ZORVAN::Widget_ServiceRackFX;

// The rack screen with its widget table built, as a screen's owner would.
class RackView : public View_ServiceRack {
public:
    // The base constructor only gets the view info and the parent. The child widgets come from the
    // body, where the factory walks widgetTable() with this as their owner, so the tests can find
    // them by object name.
    RackView(UIWidgets::ViewInfo* info, QWidget* parent) : View_ServiceRack(info, parent)
    {
        ZORVAN::ZorvanWidgetFactory factory;
        (void)factory.create(this, widgetTable());
    }
};

// Every test starts with the rack screen open and no thumbnail picked. The base fixture's SetUp
// has to run first, because screen and gui are used right after it.
class RackScreenTest : public ModelPagesTest::ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<RackView>("LayerService", "View_ServiceRack");
        // The effect type chooser is recorded, not built: its openings and their arguments land in
        // log("View_FxSelectType"), where a test reads them back.
        screen->record("LayerIncoming", "View_FxSelectType");
        show();
        // The views must be registered before this call, since openView finds them by name. The
        // view pointer is fetched after settle(), once the opening has been worked off.
        ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_ServiceRack"), QVariantMap(), false)));
        settle();
        rack = screen->view<RackView>("View_ServiceRack");
        ASSERT_NE(rack, nullptr);
    }
    // Gives null both when no page is shown and when the content is of another type, so each test
    // checks it before use.
    Widget_ServiceRackFX* page() const { return qobject_cast<Widget_ServiceRackFX*>(rack->contentWidget()); }
    RackView* rack = nullptr;
};

TEST_F(RackScreenTest, AThumbnailShowsThePageOfItsEffect)
{
    struct Case {
        const char* name;
        std::int32_t id, index;
        // When false, the module has no effect page and the fields after it are not looked at.
        bool page;
        std::int32_t kind;
        const char* bound;
        std::int32_t type;  // -1: the type of the effect's plug-in name in memory
    };
    // Id 8 leads to kind 3 and id 11 to kind 2, and the index goes into the path: 8 with index 1
    // binds "/FX/FX:1/...". Index 2 of id 8 still gets a page, but with an empty bound and type
    // 21. Id 4 gets no page at all.
    const Case cases[] = {
        {"rack effect 2", 8, 1, true, 3, "/FX/FX:1/Param:0/PluginName:0", -1},
        {"insert effect 2", 11, 1, true, 2, "/FX/InsFX:1/Param:0/PluginName:0", -1},
        {"a rack the memory has not", 8, 2, true, 3, "", 21},
        {"another module", 4, 0, false, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rack->changeView(c.id, c.index);
        // Looked up for each case, because the base must stay enabled and shown whether or not a
        // page stands in it.
        auto* base = rack->findChild<UIWidgets::PAWidget*>(QStringLiteral("BaseChangeView"));
        ASSERT_NE(base, nullptr);
        EXPECT_TRUE(base->isEnabled());
        EXPECT_FALSE(base->isHidden());
        if (!c.page) {
            EXPECT_EQ(rack->contentWidget(), nullptr);
            continue;
        }
        Widget_ServiceRackFX* fx = page();
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->parentWidget(), base);
        EXPECT_EQ(fx->fxKind(), c.kind);
        EXPECT_EQ(fx->fxIndex(), c.index);
        EXPECT_EQ(bound(fx), QLatin1String(c.bound));
        if (c.type >= 0) {
            EXPECT_EQ(fx->effectType(), c.type);
        } else {
            // The expected type is worked out from the name read at the page's own bound, so the
            // case does not depend on which effect the memory starts with. It only has to be a
            // type below 20, unlike the 21 of the missing rack.
            const QString name = QString::fromUtf8(gui->readParameter(c.bound).toString());
            EXPECT_EQ(fx->effectType(), ZORVAN::EffectType::kindFromName(name));
            EXPECT_LT(fx->effectType(), 20);
        }
        ASSERT_NE(fx->effectPage(), nullptr);
        EXPECT_EQ(fx->effectPage()->parentWidget(), fx->findChild<UIWidgets::PAWidget*>(QStringLiteral("BaseFX")));
        auto* meters = fx->findChild<UIWidgets::PAWidget*>(QStringLiteral("BaseMeter"));
        ASSERT_NE(meters, nullptr);
        EXPECT_EQ(meters->findChildren<ZORVAN::Widget_Meter*>().size(), 2);
    }
}

TEST_F(RackScreenTest, TheThumbnailShownAlreadyChangesNothing)
{
    // Asking for the same id and index twice must keep the very same widget. With index 0 the page
    // is checked by its index, as a pointer alone could not tell a new page from a reused address.
    rack->changeView(8, 1);
    QWidget* first = rack->contentWidget();
    ASSERT_NE(first, nullptr);
    rack->changeView(8, 1);
    EXPECT_EQ(rack->contentWidget(), first);
    rack->changeView(8, 0);
    EXPECT_NE(page(), nullptr);
    EXPECT_EQ(page()->fxIndex(), 0);
}

TEST_F(RackScreenTest, ThePageFollowsThePluginNameAndIsRebuiltOnlyForAnotherType)
{
    rack->changeView(8, 1);
    Widget_ServiceRackFX* fx = page();
    ASSERT_NE(fx, nullptr);
    // Builds are counted from here, so the number made while opening the page does not matter.
    const int builds = fx->pageBuilds();
    writeText(QStringLiteral("/FX/FX:1/Param:0/PluginName:0"), "NoSuchEffect");
    settle();
    // A name that matches no effect is a type of its own: the page is rebuilt once for it, giving
    // builds + 1.
    EXPECT_EQ(fx->effectType(), Widget_ServiceRackFX::kTypeUnknown);
    EXPECT_EQ(fx->pageBuilds(), builds + 1);
    // Kept in a variable so that the bytes behind constData() live until the write is done.
    const QByteArray chorus = ZORVAN::EffectType::pluginName(ZORVAN::EffectType::kChorus).toUtf8();
    writeText(QStringLiteral("/FX/FX:1/Param:0/PluginName:0"), chorus.constData());
    settle();
    EXPECT_EQ(fx->effectType(), ZORVAN::EffectType::kChorus);
    EXPECT_EQ(fx->pageBuilds(), builds + 2);
    // The same type under another spelling builds nothing.
    writeText(QStringLiteral("/FX/FX:1/Param:0/PluginName:0"), chorus.toUpper().constData());
    settle();
    EXPECT_EQ(fx->pageBuilds(), builds + 2);
}

TEST_F(RackScreenTest, TheEffectTypeChooserOpensForTheEffectPageOnly)
{
    // With no page shown yet there is no effect to choose a type for, so the request opens
    // nothing.
    rack->selectedEffectType(nullptr);
    settle();
    EXPECT_TRUE(log("View_FxSelectType").opened.empty());
    rack->changeView(8, 1);
    ASSERT_NE(page(), nullptr);
    const std::int32_t type = page()->effectType();
    // The page's own signal is sent here, without any connect in the test: the rack must have
    // joined it to its handler when it made the page.
    Q_EMIT page()->selectedEffectType(nullptr);
    settle();
    ASSERT_EQ(log("View_FxSelectType").opened.size(), 1u);
    const QVariantMap& args = log("View_FxSelectType").opened.back();
    EXPECT_EQ(args.value(QStringLiteral("_FxKind")).toInt(), 3);
    EXPECT_EQ(args.value(QStringLiteral("_FxId")).toUInt(), 1u);
    // toUInt() would also convert a signed number, so the stored type is checked on its own.
    EXPECT_EQ(args.value(QStringLiteral("_FxId")).type(), QVariant::UInt);
    EXPECT_EQ(args.value(QStringLiteral("_FxType")).toInt(), type);
    // Id 4 takes the effect page away, after which the request is dropped again and the count
    // stays at 1.
    rack->changeView(4, 0);
    rack->selectedEffectType(nullptr);
    settle();
    EXPECT_EQ(log("View_FxSelectType").opened.size(), 1u);
}

TEST_F(RackScreenTest, APressedThumbnailBlinksAloneAndPicksItsPage)
{
    ZORVAN::Widget_RackNavigationBar bar(rack);
    QWidget* content = bar.thumbArea()->content();
    ASSERT_NE(content, nullptr);
    // The tag names the module and the number the index: 1 with tag 8, 0 with tag 11. Both thumbs
    // belong to the content widget, which deletes them with the bar.
    auto* rackThumb = new ZORVAN::Widget_AbstractModuleThumb(content, 1);
    rackThumb->setTag(8);
    auto* insertThumb = new ZORVAN::Widget_AbstractModuleThumb(content, 0);
    insertThumb->setTag(11);
    // Joins the press to the rack in the same thread, so the page is already there when
    // pressedThumb() returns and no settle() is needed.
    QObject::connect(&bar, &ZORVAN::Widget_RackNavigationBar::selectedThumb, rack, &View_ServiceRack::selectedThumb);
    bar.pressedThumb(rackThumb);
    EXPECT_TRUE(rackThumb->isBlinking());
    EXPECT_FALSE(insertThumb->isBlinking());
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->fxKind(), 3);
    bar.pressedThumb(insertThumb);
    EXPECT_FALSE(rackThumb->isBlinking());
    EXPECT_TRUE(insertThumb->isBlinking());
    EXPECT_EQ(page()->fxKind(), 2);
    EXPECT_EQ(page()->fxIndex(), 0);
    // A plain button is no thumbnail.
    UIWidgets::PAButton plain(content);
    // The press must leave the blinking of the last thumb alone. The button lives on the stack and
    // is declared after the bar, so it is gone before its parent would delete it.
    bar.pressedThumb(&plain);
    EXPECT_TRUE(insertThumb->isBlinking());
}

}  // namespace
