// The fade-time screen on the console screen over the QZ6 memory and scene
// lists in a temporary folder: where the plates stand on each model, the
// flags that a press writes for the channel and its stereo partner (the
// live pairs in store mode, the pairs stored in the scene in edit mode),
// All ON and All OFF, the stored names of edit mode, and the closing on a
// new pair while a scene is being stored.

#include "Keyboard/tests/keyboard_views_test_support.h"
#include "Main/tests/main_screens_test_support.h"
#include "Main/tests/model_pages_test_support.h"
#include "Service/tests/scene_lists_test_support.h"

#include "Keyboard/View_KeyboardScene.h"
#include "Service/SceneItemCacheList.h"
#include "Service/View_ServiceFadeTime.h"

#include "Widget_ScrollBar.h"

#include "ZorvanMMSLinkControl.h"
#include "gui_PAScrollArea.h"
#include "mmsf_FieldCollection.h"

#include <QTest>

namespace {

using ZORVAN::SceneItemCacheList;
using ZORVAN::View_ServiceFadeTime;
using ZORVAN::Widget_ChNamePlate;
using ZORVAN::Widget_ChNamePlateFadeTime;
using ZORVAN::ZorvanChInfo;
using ZORVAN::ZorvanProductInfo;

class FadeTimeScreen : public MainTest::MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        lists = std::make_unique<SceneTest::SceneLists>();
        ASSERT_TRUE(lists->ready);
        ASSERT_EQ(link.init(&fields), 0u);
        screen->add<View_ServiceFadeTime>("LayerLibrary", "View_ServiceFadeTime");
        screen->record("LayerIncoming", "View_KeyboardScene");
        show();
    }
    void TearDown() override
    {
        lists.reset();
        MainScreenTest::TearDown();
    }
    View_ServiceFadeTime* openStore()
    {
        return openWith({{QStringLiteral("_StoreMode"), true},
                         {QStringLiteral("_Bank"), QVariant::fromValue(SceneItemCacheList::toBank(0))}});
    }
    View_ServiceFadeTime* openEdit(const MMSFUNC::ListItemHandle& handle)
    {
        return openWith({{QStringLiteral("_StoreMode"), false},
                         {QStringLiteral("_Bank"), QVariant::fromValue(SceneItemCacheList::toBank(0))},
                         {QStringLiteral("_Handle"), QVariant::fromValue(handle)}});
    }
    View_ServiceFadeTime* openWith(const QVariantMap& args)
    {
        EXPECT_FALSE(hlib_failed(open("View_ServiceFadeTime", args)));
        settle();
        return screen->view<View_ServiceFadeTime>("View_ServiceFadeTime");
    }
    // Stores the current mix as A01 and answers its handle.
    MMSFUNC::ListItemHandle storeScene()
    {
        EXPECT_EQ(SceneItemCacheList::store(0, "A01", "Fade", ""), 0u);
        return SceneItemCacheList::findHandleByLabel(HVariant("A01", 4));
    }
    std::int32_t flag(const ZorvanChInfo& channel)
    {
        return read(View_ServiceFadeTime::flagAddress(channel).toUtf8().constData());
    }
    void setFlag(const ZorvanChInfo& channel, std::int32_t value)
    {
        write(View_ServiceFadeTime::flagAddress(channel).toUtf8().constData(), HVariant(value));
    }
    // A press and release of the plate as the user's finger gives it.
    void press(View_ServiceFadeTime* view, const ZorvanChInfo& channel)
    {
        Widget_ChNamePlate* plate = view->plateOf(channel);
        ASSERT_NE(plate, nullptr) << channel.getText(ZorvanChInfo::kStyleLongName);
        if (plate->isVisible() && plate->visibleRegion().contains(QPoint(39, 26))) {
            QTest::mouseClick(plate, Qt::LeftButton, Qt::NoModifier, QPoint(39, 26));
        } else {
            // Below the scrolled area: the panel's press and release.
            ASSERT_EQ(plate->pressExternal(), 0u);
            ASSERT_EQ(plate->releaseExternal(), 0u);
        }
        deliver();
    }

    // The relations of a pair as the stereo link leaves them (128 on the
    // first channel, 1 on the second), or of two single channels (0).
    void setPair(const ZorvanChInfo& first, bool paired)
    {
        for (int side = 0; side < 2; ++side) {
            ZorvanChInfo c = first;
            (void)c.setIndex(first.getIndex() + side);
            const std::string address = c.getText(ZorvanChInfo::kStyleAddress) + "/Signal:0/Relation:0";
            const std::int32_t value = !paired ? 0 : (side == 0 ? 128 : 1);
            write(address.c_str(), HVariant(value));
        }
    }

    std::unique_ptr<SceneTest::SceneLists> lists;
    MMSFUNC::FieldCollectionForQZ fields;
    ZORVAN::ZorvanMMSLinkControl link;
};

ZorvanChInfo ch(std::int32_t kind, std::int32_t index) { return ZorvanChInfo(kind, index); }

// Where the grid puts its plates: the second input block's row is left out
// on the QZ2 and QZ-RACK, and the rows below move up.
struct FtLayoutRow {
    const char* name;
    std::uint32_t model;
    ZorvanChInfo channel;
    QPoint topLeft;
    int contentHeight;
};

void PrintTo(const FtLayoutRow& row, std::ostream* out) { *out << row.name; }

class FadeTimeLayout : public FadeTimeScreen, public ::testing::WithParamInterface<FtLayoutRow> {};

TEST_P(FadeTimeLayout, PlatesStandInTheirCells)
{
    const FtLayoutRow& row = GetParam();
    // The grid is built once, for the model current when the screen is
    // first opened.
    ASSERT_EQ(ZorvanProductInfo::getInstance().setModel(row.model), 0u);
    View_ServiceFadeTime* opened = openStore();
    ASSERT_EQ(ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ6), 0u);
    ASSERT_NE(opened, nullptr);
    View_ServiceFadeTime& view = *opened;
    ASSERT_NE(view.content(), nullptr);
    EXPECT_EQ(view.content()->height(), row.contentHeight);
    EXPECT_EQ(view.content()->width(), 665);
    Widget_ChNamePlate* plate = view.plateOf(row.channel);
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->geometry(), QRect(row.topLeft, QSize(78, 53)));
    EXPECT_EQ(plate->tag(), row.channel.encode());
    EXPECT_EQ(plate->parentWidget(), view.content());
    ASSERT_NE(view.scrollArea(), nullptr);
    EXPECT_EQ(view.scrollArea()->geometry(), QRect(62, 57, 665, 301));
    EXPECT_EQ(view.scrollArea()->content(), view.content());
    const bool secondBlock = view.plateOf(ch(ZorvanChInfo::kInput2, 0)) != nullptr;
    EXPECT_EQ(secondBlock, row.contentHeight == 576);
}

INSTANTIATE_TEST_SUITE_P(
    Models, FadeTimeLayout,
    ::testing::Values(
        FtLayoutRow{"QZ6_matrix4", ZorvanProductInfo::kModelQZ6, ZorvanChInfo(ZorvanChInfo::kMatrix, 3),
                    QPoint(253, 514), 576},
        FtLayoutRow{"QZ6_stin1", ZorvanProductInfo::kModelQZ6, ZorvanChInfo(ZorvanChInfo::kStIn, 0),
                    QPoint(10, 290), 576},
        FtLayoutRow{"QZ6_mono", ZorvanProductInfo::kModelQZ6, ZorvanChInfo(ZorvanChInfo::kMono, 0),
                    QPoint(577, 458), 576},
        FtLayoutRow{"QZ2_stin1", ZorvanProductInfo::kModelQZ2, ZorvanChInfo(ZorvanChInfo::kStIn, 0),
                    QPoint(10, 234), 520},
        FtLayoutRow{"QZRACK_matrix4", ZorvanProductInfo::kModelQZRack, ZorvanChInfo(ZorvanChInfo::kMatrix, 3),
                    QPoint(253, 458), 520}),
    [](const ::testing::TestParamInfo<FtLayoutRow>& row) { return std::string(row.param.name); });

// Store mode: a press toggles the plate's flag and gives the partner of the
// live pair the same value; channels without a partner change alone.
struct FtStorePressRow {
    const char* name;
    ZorvanChInfo pairA;  // paired live before the press when valid
    ZorvanChInfo pairB;
    ZorvanChInfo pressed;
    ZorvanChInfo follower;  // expected to follow; invalid: none
    ZorvanChInfo bystander;  // must stay
};

void PrintTo(const FtStorePressRow& row, std::ostream* out) { *out << row.name; }

class FadeTimeStorePress : public FadeTimeScreen, public ::testing::WithParamInterface<FtStorePressRow> {};

TEST_P(FadeTimeStorePress, ThePartnerFollowsThePlate)
{
    const FtStorePressRow& row = GetParam();
    if (row.pairA.getKind() != ZorvanChInfo::kNone) {
        setPair(row.pairA, true);
        ASSERT_TRUE(link.isPaired(row.pairB));
    }
    View_ServiceFadeTime* view = openStore();
    ASSERT_NE(view, nullptr);
    // Pairing before opening closed nothing: the screen stands.
    ASSERT_EQ(layerView("LayerLibrary"), QStringLiteral("View_ServiceFadeTime"));
    setFlag(row.pressed, 0);
    if (row.follower.getKind() != ZorvanChInfo::kNone) {
        setFlag(row.follower, 0);
    }
    setFlag(row.bystander, 0);
    press(view, row.pressed);
    EXPECT_EQ(flag(row.pressed), 1);
    if (row.follower.getKind() != ZorvanChInfo::kNone) {
        EXPECT_EQ(flag(row.follower), 1);
    }
    EXPECT_EQ(flag(row.bystander), 0);
    press(view, row.pressed);
    EXPECT_EQ(flag(row.pressed), 0);
    if (row.follower.getKind() != ZorvanChInfo::kNone) {
        EXPECT_EQ(flag(row.follower), 0);
    }
}

const ZorvanChInfo kFtNone;

INSTANTIATE_TEST_SUITE_P(
    Channels, FadeTimeStorePress,
    ::testing::Values(
        FtStorePressRow{"input1_paired", ch(3, 0), ch(3, 1), ch(3, 0), ch(3, 1), ch(3, 2)},
        FtStorePressRow{"input2_paired_second", ch(3, 0), ch(3, 1), ch(3, 1), ch(3, 0), ch(3, 2)},
        FtStorePressRow{"input5_unpaired", kFtNone, kFtNone, ch(3, 4), kFtNone, ch(3, 5)},
        FtStorePressRow{"dca1", kFtNone, kFtNone, ch(7, 0), kFtNone, ch(7, 1)},
        FtStorePressRow{"stmix_pair", kFtNone, kFtNone, ch(10, 4), ch(10, 5), ch(10, 6)}),
    [](const ::testing::TestParamInfo<FtStorePressRow>& row) { return std::string(row.param.name); });

// Edit mode takes the partner from the scene: a scene stored with inputs 5
// and 6 paired makes them fade together although they are no longer paired
// live; fixed pairs follow the index rule.
struct FtEditPressRow {
    const char* name;
    ZorvanChInfo pressed;
    ZorvanChInfo follower;
    ZorvanChInfo bystander;
};

void PrintTo(const FtEditPressRow& row, std::ostream* out) { *out << row.name; }

class FadeTimeEditPress : public FadeTimeScreen, public ::testing::WithParamInterface<FtEditPressRow> {};

TEST_P(FadeTimeEditPress, ThePartnerStoredInTheSceneFollows)
{
    const FtEditPressRow& row = GetParam();
    setPair(ch(3, 4), true);
    const MMSFUNC::ListItemHandle handle = storeScene();
    ASSERT_TRUE(handle.isValid());
    setPair(ch(3, 4), false);
    ASSERT_FALSE(link.isPaired(ch(3, 4)));

    View_ServiceFadeTime* view = openEdit(handle);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->sceneData(), nullptr);
    for (const ZorvanChInfo& c : {row.pressed, row.follower, row.bystander}) {
        setFlag(c, 0);
    }
    press(view, row.pressed);
    EXPECT_EQ(flag(row.pressed), 1);
    EXPECT_EQ(flag(row.follower), 1);
    EXPECT_EQ(flag(row.bystander), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Channels, FadeTimeEditPress,
    ::testing::Values(FtEditPressRow{"input5_stored_pair", ch(3, 4), ch(3, 5), ch(3, 6)},
                      FtEditPressRow{"input6_stored_pair", ch(3, 5), ch(3, 4), ch(3, 3)},
                      FtEditPressRow{"stmix_index4", ch(10, 4), ch(10, 5), ch(10, 3)},
                      FtEditPressRow{"stmix_index2", ch(10, 2), ch(10, 3), ch(10, 1)},
                      FtEditPressRow{"stin1", ch(5, 0), ch(5, 1), ch(5, 2)}),
    [](const ::testing::TestParamInfo<FtEditPressRow>& row) { return std::string(row.param.name); });

// Without readable scene data (no handle) edit mode has no partners at all:
// a press changes only its own flag, even for a live pair.
TEST_F(FadeTimeScreen, UnreadableSceneDataLeavesEveryPlateAlone)
{
    setPair(ch(3, 0), true);
    View_ServiceFadeTime* view = openEdit(MMSFUNC::ListItemHandle(7, "missing.qzs"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->sceneData(), nullptr);
    EXPECT_EQ(view->partnerChannel(ch(3, 0)).getKind(), ZorvanChInfo::kNone);
    setFlag(ch(3, 0), 0);
    setFlag(ch(3, 1), 0);
    press(view, ch(3, 0));
    EXPECT_EQ(flag(ch(3, 0)), 1);
    EXPECT_EQ(flag(ch(3, 1)), 0);
    // The plates read the live names.
    writeText("/Mixing/InputChannel:0/Label:0/Name:0", "Live");
    EXPECT_EQ(view->plateOf(ch(3, 0))->displayName(), QStringLiteral("Live"));
}

TEST_F(FadeTimeScreen, AllOnAndAllOffWriteEveryFlag)
{
    View_ServiceFadeTime* view = openStore();
    ASSERT_NE(view, nullptr);
    const std::vector<ZorvanChInfo> sample = {ch(3, 0), ch(3, 31), ch(4, 7), ch(5, 1), ch(6, 3), ch(7, 0),
                                              ch(7, 7), ch(9, 5),  ch(10, 11), ch(13, 1), ch(12, 0), ch(14, 3)};
    for (const ZorvanChInfo& c : sample) {
        setFlag(c, 0);
    }
    view->menuAllOn();
    deliver();
    for (const ZorvanChInfo& c : sample) {
        EXPECT_EQ(flag(c), 1) << c.getText(ZorvanChInfo::kStyleLongName);
    }
    view->menuAllOff();
    deliver();
    for (const ZorvanChInfo& c : sample) {
        EXPECT_EQ(flag(c), 0) << c.getText(ZorvanChInfo::kStyleLongName);
    }
    // The menu holds the two entries after a separator, both enabled.
    ASSERT_EQ(view->onRefresh(), 0u);
    ASSERT_NE(view->contextMenu()->item(View_ServiceFadeTime::kMenuAllOn), nullptr);
    EXPECT_EQ(view->contextMenu()->item(View_ServiceFadeTime::kMenuAllOn)->text, QStringLiteral("All ON"));
    EXPECT_TRUE(view->contextMenu()->item(View_ServiceFadeTime::kMenuAllOff)->enabled);
    EXPECT_EQ(view->contextMenu()->item(0), nullptr);
}

// While a scene is being stored, a new pair closes the screen and the scene
// keyboard (the pairs the flags were chosen for changed); a pair undone
// does not.
TEST_F(FadeTimeScreen, StoreModeClosesOnANewPairOnly)
{
    setPair(ch(9, 2), true);
    ASSERT_FALSE(hlib_failed(open("View_KeyboardScene")));
    ASSERT_NE(openStore(), nullptr);
    setPair(ch(9, 2), false);
    settle();
    EXPECT_EQ(layerView("LayerLibrary"), QStringLiteral("View_ServiceFadeTime"));
    EXPECT_EQ(layerView("LayerIncoming"), QStringLiteral("View_KeyboardScene"));
    setPair(ch(9, 2), true);
    ASSERT_TRUE(QTest::qWaitFor([this] { return layerView("LayerLibrary").isEmpty(); }, 20000));
    EXPECT_TRUE(layerView("LayerIncoming").isEmpty());
}

TEST_F(FadeTimeScreen, EditModeIgnoresANewPair)
{
    const MMSFUNC::ListItemHandle handle = storeScene();
    ASSERT_NE(openEdit(handle), nullptr);
    setPair(ch(14, 0), true);
    settle();
    EXPECT_EQ(layerView("LayerLibrary"), QStringLiteral("View_ServiceFadeTime"));
}

// Edit mode shows what the scene stores: the stored name stays on its plate
// through a live rename, and store mode shows the live name again.
TEST_F(FadeTimeScreen, EditModeShowsTheStoredNames)
{
    writeText("/Mixing/InputChannel:2/Label:0/Name:0", "Stored");
    writeText("/Mixing/InputChannel:2/Label:0/Color:0", "Red");
    const MMSFUNC::ListItemHandle handle = storeScene();
    writeText("/Mixing/InputChannel:2/Label:0/Name:0", "Renamed");
    writeText("/Mixing/InputChannel:2/Label:0/Color:0", "Blue");

    View_ServiceFadeTime* view = openEdit(handle);
    ASSERT_NE(view, nullptr);
    auto* plate = dynamic_cast<Widget_ChNamePlateFadeTime*>(view->plateOf(ch(3, 2)));
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->displayName(), QStringLiteral("Stored"));
    EXPECT_STREQ(plate->colour().toString(), "Red");
    writeText("/Mixing/InputChannel:2/Label:0/Name:0", "Later");
    EXPECT_EQ(plate->displayName(), QStringLiteral("Stored"));

    ASSERT_FALSE(hlib_failed(close("LayerLibrary")));
    EXPECT_EQ(view->sceneData(), nullptr);
    ASSERT_NE(openStore(), nullptr);
    EXPECT_EQ(plate->displayName(), QStringLiteral("Later"));
    EXPECT_STREQ(plate->colour().toString(), "Blue");
}

// The grid scrolls by the encoder once it holds the focus: a press on the
// screen, the grid or the scroll bar gives it the focus, and so does the
// console's first-focus request.
TEST_F(FadeTimeScreen, APressOnTheScreenGivesTheGridTheFocus)
{
    View_ServiceFadeTime* view = openStore();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->scrollArea(), nullptr);
    ASSERT_NE(view->scrollBar(), nullptr);
    EXPECT_EQ(view->scrollBar()->geometry().topLeft(), QPoint(723, 65));
    const struct {
        const char* name;
        QWidget* target;
        QPoint at;
    } rows[] = {{"screen", view, QPoint(400, 400)}, {"scroll bar", view->scrollBar(), QPoint(10, 200)}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        view->setFocus();
        ASSERT_FALSE(view->scrollArea()->hasFocus());
        QTest::mousePress(row.target, Qt::LeftButton, Qt::NoModifier, row.at);
        QTest::mouseRelease(row.target, Qt::LeftButton, Qt::NoModifier, row.at);
        EXPECT_TRUE(view->scrollArea()->hasFocus());
    }
    view->setFocus();
    ASSERT_EQ(view->focusFirstWidget(), 0u);
    EXPECT_TRUE(view->scrollArea()->hasFocus());
}

TEST_F(FadeTimeScreen, TheReturnButtonClosesTheScreen)
{
    View_ServiceFadeTime* view = openStore();
    ASSERT_NE(view, nullptr);
    auto* back = view->findChild<UIWidgets::PAButton*>(QStringLiteral("LeftButton"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->geometry(), QRect(11, 11, 50, 54));
    QTest::mouseClick(back, Qt::LeftButton, Qt::NoModifier, QPoint(25, 27));
    ASSERT_TRUE(QTest::qWaitFor([this] { return layerView("LayerLibrary").isEmpty(); }, 20000));
}

// On the QZ2's own memory the second input block's row is gone and the
// stereo inputs stand in the fifth row; a press there writes the flags of
// both sides of the stereo input.
class FadeTimeScreenQZ2 : public ModelPagesTest::ModelPagesQZ2 {};

TEST_F(FadeTimeScreenQZ2, TheStereoInputsMoveUpAndFadeAsPairs)
{
    screen->add<View_ServiceFadeTime>("LayerLibrary", "View_ServiceFadeTime");
    show();
    ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_ServiceFadeTime"),
                                           {{QStringLiteral("_StoreMode"), true}}, false)));
    settle();
    auto* view = screen->view<View_ServiceFadeTime>("View_ServiceFadeTime");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->content()->height(), 520);
    EXPECT_EQ(view->plateOf(ch(ZorvanChInfo::kInput2, 0)), nullptr);
    Widget_ChNamePlate* stIn1 = view->plateOf(ch(ZorvanChInfo::kStIn, 0));
    ASSERT_NE(stIn1, nullptr);
    EXPECT_EQ(stIn1->geometry().topLeft(), QPoint(10, 234));
    EXPECT_EQ(view->namePlates().size(), 32u + 4u + 8u + 8u + 8u + 4u);
    const QString left = View_ServiceFadeTime::flagAddress(ch(ZorvanChInfo::kStIn, 0));
    const QString right = View_ServiceFadeTime::flagAddress(ch(ZorvanChInfo::kStIn, 1));
    writeInt(left, 0);
    writeInt(right, 0);
    click(stIn1, QPoint(39, 26));
    deliver();
    EXPECT_EQ(read(left), 1);
    EXPECT_EQ(read(right), 1);
}

// The whole road of a scene's fade flags: the scene keyboard loads them
// from the scene it edits, its jump button opens this screen on that scene,
// a press changes the working flags, and OK writes them into the scene.
class FadeTimeFromSceneKeyboard : public KeyboardTest::KeyboardViewTest {
protected:
    void SetUp() override
    {
        KeyboardViewTest::SetUp();
        lists = std::make_unique<SceneTest::SceneLists>();
        ASSERT_TRUE(lists->ready);
        screen->add<ZORVAN::View_KeyboardScene>("LayerIncoming", "View_KeyboardScene");
        screen->add<View_ServiceFadeTime>("LayerLibrary", "View_ServiceFadeTime");
        screen->record("LayerMain", "View_Overview");
        show();
    }
    void TearDown() override
    {
        lists.reset();
        KeyboardViewTest::TearDown();
    }
    std::int32_t storedFlag(const MMSFUNC::ListItemHandle& handle, std::uint32_t input)
    {
        const std::uint32_t indices[3] = {0, input, 0};
        HVariant v;
        if (hlib_failed(lists->list(0)->getValue(handle, "Fading/InputChannel/On", indices, 3, v, 0))) {
            return -1;
        }
        return v.toInt();
    }

    std::unique_ptr<SceneTest::SceneLists> lists;
};

TEST_F(FadeTimeFromSceneKeyboard, AFlagChangedOnTheScreenIsStoredInTheEditedScene)
{
    const QString input3 = View_ServiceFadeTime::flagAddress(ch(3, 2));
    const QString input4 = View_ServiceFadeTime::flagAddress(ch(3, 3));
    write(input3.toUtf8().constData(), HVariant(std::int32_t(0)));
    write(input4.toUtf8().constData(), HVariant(std::int32_t(1)));
    ASSERT_EQ(SceneItemCacheList::store(0, "A01", "Fade", ""), 0u);
    const MMSFUNC::ListItemHandle handle = SceneItemCacheList::findHandleByLabel(HVariant("A01", 4));
    ASSERT_TRUE(handle.isValid());
    ASSERT_EQ(storedFlag(handle, 2), 0);
    ASSERT_EQ(storedFlag(handle, 3), 1);
    // Working flags that differ from the scene: the keyboard loads the scene's.
    write(input3.toUtf8().constData(), HVariant(std::int32_t(1)));
    write(input4.toUtf8().constData(), HVariant(std::int32_t(0)));

    auto* kb = openKeyboard<ZORVAN::View_KeyboardScene>(
        "View_KeyboardScene", {{QStringLiteral("_Mode"), false},
                               {QStringLiteral("_Bank"), QVariant::fromValue(SceneItemCacheList::toBank(0))},
                               {QStringLiteral("_Number"), QStringLiteral("A01")},
                               {QStringLiteral("_Title"), QStringLiteral("Fade")},
                               {QStringLiteral("_Comment"), QString()},
                               {QStringLiteral("_Handle"), QVariant::fromValue(handle)}});
    ASSERT_NE(kb, nullptr);
    deliver();
    EXPECT_EQ(read(input3.toUtf8().constData()), 0);
    EXPECT_EQ(read(input4.toUtf8().constData()), 1);

    QTest::mouseClick(kb->jumpButton(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([this] { return layerView("LayerLibrary") == QLatin1String("View_ServiceFadeTime"); },
                                20000));
    auto* view = screen->view<View_ServiceFadeTime>("View_ServiceFadeTime");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isStoreMode());
    EXPECT_NE(view->sceneData(), nullptr);
    Widget_ChNamePlate* plate = view->plateOf(ch(3, 2));
    ASSERT_NE(plate, nullptr);
    QTest::mouseClick(plate, Qt::LeftButton, Qt::NoModifier, QPoint(39, 26));
    deliver();
    EXPECT_EQ(read(input3.toUtf8().constData()), 1);

    auto* back = view->findChild<UIWidgets::PAButton*>(QStringLiteral("LeftButton"));
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton, Qt::NoModifier, QPoint(25, 27));
    ASSERT_TRUE(QTest::qWaitFor([this] { return layerView("LayerLibrary").isEmpty(); }, 20000));
    EXPECT_EQ(layerView("LayerIncoming"), QStringLiteral("View_KeyboardScene"));

    QTest::mouseClick(kb->okButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    EXPECT_EQ(storedFlag(handle, 2), 1);
    EXPECT_EQ(storedFlag(handle, 3), 1);
}

}  // namespace
