// The setup menu over real QZ6, QZ4, QZ2 and QZ-RACK memory, run as the
// editor and as the console: the eight tiles the editor disables drawn at a
// fifth of their opacity and deaf to touches, the other eight opening their
// screens with "_LeftButton" = "View_SettingMenu", the tile painting (icon
// at y 10, centred, its "_handled" form while touched, the label below it),
// "+48V Master" asking the user level and the confirmation and never
// switching the phantom power itself, "Time" following the current user
// only outside the editor; and the handlers of the per-user menu.

#include "Main/tests/model_pages_test_support.h"

#include "Setting/SettingMenuLooks.h"
#include "Setting/View_SettingMenu.h"

#include "AbstractThread.h"
#include "ZorvanResources.h"
#include "ThreadRepository.h"
#include "gui_PAButton.h"

#include <QImage>

namespace {

using ModelPagesTest::ModelPages;
using ZORVAN::SettingMenuLooks;
using ZORVAN::SettingMenuTile;
using ZORVAN::View_SettingMenu;
using ZORVAN::View_UserSettingMenu;
using ZORVAN::ZorvanProductInfo;

// The parameter of the suite: a model's name and the matching product code, which have to be kept
// in step.
struct SmtModel {
    const char* name;
    std::uint32_t code;
};
// The tests of the suite run once for each entry, so a model added here is covered without further
// changes.
const SmtModel kSmtModels[] = {{"QZ6", ZorvanProductInfo::kModelQZ6},
                               {"QZ4", ZorvanProductInfo::kModelQZ4},
                               {"QZ2", ZorvanProductInfo::kModelQZ2},
                               {"QZ-RACK", ZorvanProductInfo::kModelQZRack}};

constexpr const char* kSmtPhantom = "/Setup/PhantomMaster:0/On:0";

// Every view a tile opens, recorded on the layer the editor gives it.
const std::pair<const char*, const char*> kSmtOpened[] = {
    {"LayerService", "View_SettingSaveLoad"},       {"LayerService", "View_SettingPreference"},
    {"LayerService", "View_SettingUserDefined"},    {"LayerService", "View_SettingFaderBank"},
    {"LayerService", "View_SettingBus"},            {"LayerService", "View_SettingOmniOut"},
    {"LayerService", "View_SettingSlotSetup"},      {"LayerService", "View_SettingRecallSafe"},
    {"LayerService", "View_SettingMuteGroupAssign"}, {"LayerService", "View_SettingBrightness"},
    {"LayerService", "View_SettingNetwork"},        {"LayerIncoming", "View_SettingDateTime"},
    {"LayerService", "View_SettingLog"},            {"LayerService", "View_HelpTutorial"},
    {"LayerService", "View_SettingAbout"},          {"LayerService", "View_SettingUserAccount"},
    {"LayerService", "View_Lock"},                  {"LayerService", "View_SettingLogin"},
    {"LayerService", "View_TestFader"},             {"LayerService", "View_TestLcd"},
    {"LayerService", "View_TestTouchDraw"},         {"LayerService", "View_TestImageViewer"},
};

// The setup menu and the per-user menu as real views, with recorders in place of the screens they
// open. A test runs as the console until it calls runAsEditor(), and reaches the menus through
// openMenu().
class SetupMenuScreen : public ModelPages, public ::testing::WithParamInterface<SmtModel> {
protected:
    // Both answers come from the test parameter, so the same fixture is built over the memory of a
    // different model on each run.
    const char* modelName() const override { return GetParam().name; }
    std::uint32_t modelCode() const override { return GetParam().code; }

    void SetUp() override
    {
        ModelPages::SetUp();
        // The tests compare painted tiles with the icons themselves, so the pictures have to be
        // registered before a menu is drawn.
        ASSERT_EQ(ZORVAN::registerResources(), 0u);
        screen->add<View_SettingMenu>("LayerService", "View_SettingMenu");
        screen->add<View_UserSettingMenu>("LayerService", "View_UserSettingMenu");
        for (const auto& v : kSmtOpened) {
            screen->record(v.first, v.second);
        }
        screen->record("LayerConfirmation", "View_ConfirmPhantomMaster", false);
        show();
    }
    void TearDown() override
    {
        // The editor application goes first, while what the base set up still exists.
        editor.reset();
        ModelPages::TearDown();
    }
    void runAsEditor()
    {
        editor = std::make_unique<ZgTest::EditorApplication>(modelCode());
        // A failure here leaves only this helper and not the test that called it.
        ASSERT_TRUE(editor->ok);
    }
    // Opens a menu by name and answers it as T, which must be the class registered under that
    // name. It is also used to come back after a tile has put another screen on the layer.
    template <class T = View_SettingMenu>
    T* openMenu(const char* name = "View_SettingMenu")
    {
        EXPECT_FALSE(hlib_failed(gui->openView(QLatin1String(name), QVariantMap(), false)));
        settle();
        return screen->view<T>(name);
    }
    // The current user loses one general right.
    void deny(const char* function)
    {
        // The level functions have to be installed before the rights are read again. The right is
        // then set to 0 in memory, for example under "UserAccount/QZ/UserLevel/General/48V", and
        // the user level is shut down and started again so that it works with the changed right.
        MMSFUNC::installUserLevelImplsForQZ();
        const std::string path = std::string("UserAccount/QZ/UserLevel/General/") + function;
        ASSERT_EQ(memory->set(5, path.c_str(), HVariant(std::uint32_t(0)), {0, 0, 0, 0, 0}), 0u);
        (void)ZORVAN::ZorvanUserLevel::finalize();
        ASSERT_EQ(ZORVAN::ZorvanUserLevel::initialize(), 0u);
    }
    static bool editorDisables(const char* name)
    {
        // The list of names ends with a null pointer and has no separate count.
        for (const char* const* n = SettingMenuLooks::editorDisabledNames(); *n != nullptr; ++n) {
            if (std::strcmp(*n, name) == 0) {
                return true;
            }
        }
        return false;
    }
    static QImage drawn(QWidget* w)
    {
        QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, so over the transparent fill only
        // what the tile paints has any alpha. The checks on empty areas and on opacity depend on
        // that.
        w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    // The strongest alpha in the image: 0 means that nothing was painted, 255 that at least one
    // pixel is fully opaque.
    static int maxAlpha(const QImage& image)
    {
        int most = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                most = std::max(most, qAlpha(image.pixel(x, y)));
            }
        }
        return most;
    }
    static QImage picture(const QString& path)
    {
        QPixmap scratch;
        // Converted to the format that drawn() uses, because images of different formats do not
        // compare as equal.
        return UIWidgets::GUIResourceCache::instance().pixmap(scratch, path).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
    }

    // Null while the test runs as the console.
    std::unique_ptr<ZgTest::EditorApplication> editor;
};

TEST_P(SetupMenuScreen, TheEditorDisablesEightTilesAndTheOthersOpenTheirScreens)
{
    runAsEditor();
    for (int i = 0; i < SettingMenuLooks::kTileCount; ++i) {
        const SettingMenuTile& t = SettingMenuLooks::menuTiles()[i];
        if (t.icon == nullptr) {
            continue;  // +48V Master: its own test
        }
        SCOPED_TRACE(t.name);
        // The logs are emptied on each pass, so the counts below belong to this tile alone. The
        // menu is opened again as well, since the tile before may have put its own screen on the
        // layer.
        ZgTest::resetLogs();
        View_SettingMenu* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        UIWidgets::PAButton* tile = menu->tile(t.tag);
        ASSERT_NE(tile, nullptr);
        const bool disabled = editorDisables(t.name);
        EXPECT_EQ(tile->isEnabled(), !disabled);
        QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        settle();
        const ZgTest::ViewLog& opened = log(t.opens);
        if (disabled) {
            // A disabled tile must do nothing at all: its screen is not opened and the menu stays
            // on the layer.
            EXPECT_TRUE(opened.opened.empty());
            EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_SettingMenu"));
            continue;
        }
        ASSERT_EQ(opened.opened.size(), 1u);
        EXPECT_EQ(opened.opened.front().value(QStringLiteral("_LeftButton")).toString(),
                  QStringLiteral("View_SettingMenu"));
        (void)gui->closeView(QStringLiteral("LayerIncoming"), QString(), false);
    }
}

TEST_P(SetupMenuScreen, ATilePaintsItsIconItsTouchedIconAndItsLabel)
{
    runAsEditor();
    View_SettingMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    struct Row {
        const char* name;
        bool pressed;
    };
    // Two tiles at rest and two held down. All four are among those the editor leaves enabled, so
    // they are painted at full opacity and can be compared with the icon pixel by pixel.
    for (const Row& row : {Row{"OMNI OUT", false}, Row{"Log", false}, Row{"Bus", true}, Row{"Mute Group", true}}) {
        SCOPED_TRACE(row.name);
        const SettingMenuTile* t = SettingMenuLooks::tileNamed(row.name);
        ASSERT_NE(t, nullptr);
        UIWidgets::PAButton* tile = menu->tile(t->tag);
        ASSERT_NE(tile, nullptr);
        if (row.pressed) {
            // Pressed without a release, because the touched icon is painted only while the button
            // is held.
            QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
            ASSERT_TRUE(tile->isHandled());
        }
        const QImage image = drawn(tile);
        const QImage icon = picture(QLatin1String(t->icon) + (row.pressed ? QStringLiteral("_handled") : QString()));
        ASSERT_FALSE(icon.isNull());
        // Centred across the tile and a fixed distance from its top: an icon 60 wide on the 170
        // wide OMNI OUT tile would start at x 55.
        const QRect at((tile->width() - icon.width()) / 2, View_SettingMenu::kIconTop, icon.width(), icon.height());
        EXPECT_EQ(image.copy(at), icon);
        // The rows above the icon must be empty, which together with the comparison before it
        // fixes the icon's height on the tile.
        EXPECT_EQ(maxAlpha(image.copy(0, 0, tile->width(), View_SettingMenu::kIconTop)), 0);
        // The label below the icon, in #b4b4b4.
        const QImage label = image.copy(0, at.bottom() + 1, tile->width(), tile->height() - at.bottom() - 1);
        // Letters have soft edges whose pixels are partly transparent, so the colour is taken from
        // the most opaque pixel found. It starts fully transparent, so an unpainted label fails
        // the check for 255.
        QRgb strongest = 0;
        for (int y = 0; y < label.height(); ++y) {
            for (int x = 0; x < label.width(); ++x) {
                if (qAlpha(label.pixel(x, y)) > qAlpha(strongest)) {
                    strongest = label.pixel(x, y);
                }
            }
        }
        EXPECT_EQ(qAlpha(strongest), 255);
        EXPECT_EQ(QColor(strongest).name(), QStringLiteral("#b4b4b4"));
        if (row.pressed) {
            // The release completes the click and opens the tile's screen in place of the menu.
            // The count of 1 holds without emptying the logs because each row opens a different
            // screen. The menu is then opened again for the next row and for the disabled tile
            // below.
            QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
            settle();
            EXPECT_EQ(log(t->opens).opened.size(), 1u);
            menu = openMenu();
        }
    }
    // A disabled tile: the same drawing at a fifth of the opacity.
    UIWidgets::PAButton* about = menu->tile(SettingMenuLooks::tileNamed("About")->tag);
    ASSERT_FALSE(about->isEnabled());
    // A fifth of 255 is 51; the margin of 2 allows for rounding when the opacity is applied.
    EXPECT_NEAR(maxAlpha(drawn(about)), 51, 2);
}

TEST_P(SetupMenuScreen, PhantomMasterAsksTheUserLevelAndTheConfirmation)
{
    runAsEditor();
    // Read before the menu is opened, so the test does not depend on the value the memory starts
    // with.
    const std::int32_t before = read(QLatin1String(kSmtPhantom));
    View_SettingMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    UIWidgets::PAButton* phantom = menu->tile(10);
    ASSERT_NE(phantom, nullptr);
    EXPECT_TRUE(phantom->isEnabled());
    QTest::mouseClick(phantom, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    settle();
    deliver();
    ASSERT_EQ(log("View_ConfirmPhantomMaster").opened.size(), 1u);
    // Opened without arguments, so the confirmation gets no "_LeftButton", unlike the screens of
    // the other tiles.
    EXPECT_TRUE(log("View_ConfirmPhantomMaster").opened.front().isEmpty());
    EXPECT_EQ(read(QLatin1String(kSmtPhantom)), before);
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 0);
    (void)gui->closeView(QStringLiteral("LayerConfirmation"), QString(), false);

    // The same click once more, now without the right: one warning appears, and the confirmation's
    // count stays at the 1 of the first click.
    deny("48V");
    QTest::mouseClick(phantom, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    settle();
    deliver();
    EXPECT_EQ(warnings->count("WMID_PERMISSION_DENIED"), 1);
    EXPECT_EQ(log("View_ConfirmPhantomMaster").opened.size(), 1u);
    EXPECT_EQ(read(QLatin1String(kSmtPhantom)), before);
}

TEST_P(SetupMenuScreen, TimeFollowsTheCurrentUserOnlyOutsideTheEditor)
{
    const char* user = "/StaticSetup/UserAccount:0/CurrentUserIndex:0";
    View_SettingMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    UIWidgets::PAButton* time = menu->tile(SettingMenuLooks::tileNamed("Time")->tag);
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(time->isEnabled());
    deny("Time");
    // Writing 1 and then 0 makes sure that the index changes at least once, whatever it was
    // before, and ends on user 0. The tile is judged again when the index changes.
    writeInt(QLatin1String(user), 1);
    writeInt(QLatin1String(user), 0);
    EXPECT_FALSE(time->isEnabled());

    runAsEditor();
    menu = openMenu();
    // The tile pointer was taken before the menu was opened again, so this relies on the menu
    // keeping its buttons.
    EXPECT_FALSE(time->isEnabled());
    (void)ZORVAN::ZorvanUserLevel::finalize();
    // In the editor neither a change of user nor a refresh may enable the tile again; its state
    // there comes from the list of disabled names and not from the user's rights.
    writeInt(QLatin1String(user), 1);
    EXPECT_FALSE(time->isEnabled());
    EXPECT_EQ(menu->onRefresh(), 0u);
    EXPECT_FALSE(time->isEnabled());
    QString title;
    EXPECT_EQ(menu->title(title), 0u);
    EXPECT_EQ(title, QStringLiteral("SETUP"));
}

TEST_P(SetupMenuScreen, TheUserMenuOpensItsScreens)
{
    // The bridge's pending record, where the menu commits the run mode.
    TMS::TMSMutex mutex("UserMenuInfo");
    // Declared after the mutex it is attached to, so it is destroyed before it.
    TMS::SystemInfo info;
    ASSERT_EQ(info.attach(&mutex), 0u);
    ASSERT_EQ(info.define(ZvTest::testInfo(), 4), 0u);
    // Gives the bridge a record with defined fields; without it the run mode committed further
    // down could not be read back.
    ASSERT_EQ(bridge->copyPendingSystemInfo(info), 0u);
    auto* menu = openMenu<View_UserSettingMenu>("View_UserSettingMenu");
    ASSERT_NE(menu, nullptr);
    struct Row {
        int tag;
        const char* opens;
        const char* back;
    };
    // The login screen is the exception: it gets no way back to the menu, so its "_LeftButton" is
    // missing or empty, and both read as an empty string.
    const Row rows[] = {{1, "View_SettingPreference", "View_UserSettingMenu"},
                        {2, "View_SettingUserDefined", "View_UserSettingMenu"},
                        {7, "View_Lock", "View_UserSettingMenu"},
                        {9, "View_SettingLogin", ""},
                        {14, "View_TestImageViewer", "View_UserSettingMenu"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        UIWidgets::PAButton button;
        // The handler works from the tag alone, so a loose button is enough. That also reaches tag
        // 14, which has no tile in the user menu's table.
        button.setTag(static_cast<std::uint32_t>(row.tag));
        menu->pressButton(&button);
        settle();
        ASSERT_EQ(log(row.opens).opened.size(), 1u);
        EXPECT_EQ(log(row.opens).opened.front().value(QStringLiteral("_LeftButton")).toString(),
                  QLatin1String(row.back));
        // The screen just opened has taken the menu's place on the layer, so the menu is fetched
        // again before the next press.
        menu = openMenu<View_UserSettingMenu>("View_UserSettingMenu");
    }
    EXPECT_EQ(log("View_Lock").opened.size(), 1u);
    // Tag 15 commits run mode 1 to the GUI bridge; tag 16 only sends a
    // diagnostic command that no thread takes here.
    UIWidgets::PAButton run;
    run.setTag(15);
    menu->pressButton(&run);
    HVariant mode;
    // Read from the pending record, since pressing the button commits the mode there.
    ASSERT_EQ(bridge->getPendingSystemInfo().get(&mode, "RunMode", 0), 0u);
    EXPECT_EQ(mode.toInt(), 1);
    run.setTag(16);
    menu->pressButton(&run);
    settle();
    // Neither tag opens a screen, so the menu is still the one on its layer.
    EXPECT_EQ(layerView("LayerService"), QStringLiteral("View_UserSettingMenu"));
    EXPECT_EQ(View_UserSettingMenu::iconOfTag(9), QStringLiteral(":/Setting/Setup/icon_switchuser"));
}

INSTANTIATE_TEST_SUITE_P(Models, SetupMenuScreen, ::testing::ValuesIn(kSmtModels),
                         [](const ::testing::TestParamInfo<SmtModel>& model) {
                             std::string name = model.param.name;
                             // Test names may not contain a hyphen, so "QZ-RACK" becomes "QZRACK".
                             // remove() only moves the kept characters forward, and erase() then
                             // cuts off what is left at the end.
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace

