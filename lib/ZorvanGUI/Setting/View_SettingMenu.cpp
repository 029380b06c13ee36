/*
 * Runs two setup menus whose tiles are built from SettingMenuLooks tables by the widget factory
 * and told apart by tag. Each constructor collects the tiles and connects them to its handlers; a
 * released tile is looked up by tag in a tile table, and the view named there is opened with
 * "_LeftButton" telling it which menu it came from. Painting uses the same lookup for the icon.
 * The phantom-power tile of the first menu has a separate mouse path with a permission check, and
 * a few tags of the user menu act on the system as well as, or instead of, opening a view.
 */
#include "View_SettingMenu.h"

#include "SettingMenuLooks.h"
#include "ZorvanWidgetFactory.h"

#include "AbstractThread.h"
#include "TempModelData.h"
#include "ThreadRepository.h"
#include "ZorvanProductInfo.h"
#include "ZorvanUserLevel.h"
#include "comctrl_DiagCommands.h"
#include "gui_PAButton.h"
#include "gui_Painting.h"

#include <QMouseEvent>
#include <QPainter>

namespace ZORVAN {

namespace {

// This is a widget tag. View_SettingMenu::kPhantomMasterFunction is also 10 but counts user-level
// functions, so the two may change independently.
constexpr std::int32_t kSmvPhantomTag = 10;
constexpr const char* kSmvMenuName = "View_SettingMenu";
constexpr const char* kSmvUserMenuName = "View_UserSettingMenu";
const QColor kSmvLabelColour(QStringLiteral("#b4b4b4"));

bool smvIsEditor()
{
    return ZorvanProductInfo::getInstance().getApplicationType() == ZorvanProductInfo::kAppEditor;
}

// Returns null for a tag outside the table; the press and paint handlers take that as nothing to
// do.
const SettingMenuTile* smvTileOfTag(std::int32_t tag)
{
    const SettingMenuTile* tiles = SettingMenuLooks::menuTiles();
    for (int i = 0; i < SettingMenuLooks::kTileCount; ++i) {
        if (tiles[i].tag == tag) {
            return &tiles[i];
        }
    }
    return nullptr;
}

// The icon of a tile, its "_handled" form while the tile is touched.
QString smvIcon(const UIWidgets::PAButton& button, const char* icon)
{
    QString path = QString::fromLatin1(icon);
    // Each icon therefore needs a second picture under the same path with "_handled" appended. The
    // callers measure the returned path, not the plain one, so the label follows the picture
    // really drawn.
    if (button.isHandled()) {
        path += QLatin1String("_handled");
    }
    return path;
}

// The tiles of a menu (tags 1 to 16) in the order they were built.
QList<UIWidgets::PAButton*> smvTiles(const QWidget& menu)
{
    QList<UIWidgets::PAButton*> tiles;
    for (UIWidgets::PAButton* button : menu.findChildren<UIWidgets::PAButton*>()) {
        if (button->tag() >= 1 && button->tag() <= 16) {
            tiles.append(button);
        }
    }
    return tiles;
}

}  // namespace

// ---------------------------------------------------------------------------
// View_SettingMenu

View_SettingMenu::View_SettingMenu(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractSetting(info, parent)
{
    setObjectName(QLatin1String(kSmvMenuName));
    // The tiles must exist before the loop below, which connects what it finds at that moment.
    ZorvanWidgetFactory factory;
    (void)factory.create(this, SettingMenuLooks::menuTable());
    for (UIWidgets::PAButton* button : smvTiles(*this)) {
        // The phantom tile gets neither pressButton nor paintButton, just the mouse delegate, so
        // its release leads to the confirmation view and not to a plain tile opening.
        if (button->tag() == static_cast<std::uint32_t>(kSmvPhantomTag)) {
            (void)connect(button, &UIWidgets::PAWidget::delegateMouseEvent, this,
                          &View_SettingMenu::mousePhantomMaster);
        } else {
            (void)connect(button, &UIWidgets::PAButton::released, this, &View_SettingMenu::pressButton);
            (void)connect(button, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SettingMenu::paintButton);
        }
    }
    (void)setTitle(QStringLiteral(":/Setting/Background/stt_ttl_setup"));
    (void)setParameterName(QStringLiteral("/StaticSetup/UserAccount/CurrentUserIndex"), 0, true);
}

View_SettingMenu::~View_SettingMenu() = default;

// Searches the children anew at each call and keeps no pointer, so the result is null when no tile
// has the tag.
UIWidgets::PAButton* View_SettingMenu::tile(std::int32_t tag) const
{
    for (UIWidgets::PAButton* button : smvTiles(*this)) {
        if (button->tag() == static_cast<std::uint32_t>(tag)) {
            return button;
        }
    }
    return nullptr;
}

HResult View_SettingMenu::onOpen(const QRect& rect, QVariantMap& args)
{
    // The base class opens first, and the editor's entries are disabled on the opened view.
    const HResult result = View_AbstractSetting::onOpen(rect, args);
    if (smvIsEditor()) {
        (void)SettingMenuLooks::disableEditorEntries(*this);
    }
    return result;
}

HResult View_SettingMenu::onRefresh()
{
    updateTimeButton();
    return 0;
}

HResult View_SettingMenu::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = View_AbstractSetting::modelValueChangedEvent(slot, data);
    // Slot 0 is the current user index bound in the constructor, so a change of user re-evaluates
    // the right to set the time while the menu is open.
    if (slot == 0) {
        updateTimeButton();
    }
    return result;
}

void View_SettingMenu::updateTimeButton()
{
    // Leaving early keeps the state that onOpen gave the tile in the editor; enabling it by user
    // right here could undo that.
    if (smvIsEditor()) {
        return;
    }
    // The tile is found by name first and then by the tag in its table row, so renumbering the row
    // needs no change here. A missing row or widget is passed over.
    const SettingMenuTile* time = SettingMenuLooks::tileNamed("Time");
    UIWidgets::PAButton* button = time != nullptr ? tile(time->tag) : nullptr;
    if (button != nullptr) {
        button->setEnabled(ZorvanUserLevelFacade().isFunctionPermitted(kTimeFunction, 0));
    }
}

HResult View_SettingMenu::title(QString& out) const
{
    out = QStringLiteral("SETUP");
    return 0;
}

// The menu has no widget to start on, so the focus is taken away from the focused child and from
// the view itself. It fails with 0x80000000 and touches nothing unless this is the current view.
HResult View_SettingMenu::focusFirstWidget()
{
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    if (QWidget* focus = focusWidget()) {
        focus->clearFocus();
    }
    clearFocus();
    return 0;
}

void View_SettingMenu::pressButton(UIWidgets::PAButton* button)
{
    // The phantom tile is refused here as well, so a direct call of this slot cannot open its view
    // without the permission check in mousePhantomMaster.
    if (button == nullptr || button->tag() == static_cast<std::uint32_t>(kSmvPhantomTag)) {
        return;
    }
    const SettingMenuTile* t = smvTileOfTag(static_cast<std::int32_t>(button->tag()));
    // A table row may have no view to open; such a tile does nothing when released.
    if (t == nullptr || t->opens == nullptr) {
        return;
    }
    const QVariantMap args{{QStringLiteral("_LeftButton"), QLatin1String(kSmvMenuName)}};
    (void)guiSystem()->openView(QLatin1String(t->opens), args, true);
}

void View_SettingMenu::paintButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*handled*/)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    const SettingMenuTile* t = button != nullptr ? smvTileOfTag(static_cast<std::int32_t>(button->tag())) : nullptr;
    // Rows without an icon are left alone completely: their label is not drawn here either.
    if (t == nullptr || t->icon == nullptr) {
        return;
    }
    QPainter painter(button);
    if (!button->isEnabled()) {
        painter.setOpacity(0.2);
    }
    const QString icon = smvIcon(*button, t->icon);
    const QSize size = UIWidgets::pixmapSize(icon);
    (void)UIWidgets::drawPixmap(painter, QPoint((button->width() - size.width()) / 2, kIconTop), icon);
    // The label fills the rest of the tile under the icon. With kIconTop at 10 and an icon 48 high
    // it starts at 58 and is the tile's height minus 58 tall.
    const int top = kIconTop + size.height();
    // Tiles with tags 1 to 9 have the larger label size 10, those from 11 on size 8.
    const std::int32_t font = button->tag() <= 9 ? 10 : 8;
    (void)UIWidgets::drawText(painter, QRect(0, top, button->width(), button->height() - top), button->text(), font,
                              kSmvLabelColour, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine);
}

void View_SettingMenu::mousePhantomMaster(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& /*handled*/)
{
    // The delegate reports other mouse events too; acting on the release alone gives one check and
    // one opening per click.
    if (widget.tag() != static_cast<std::uint32_t>(kSmvPhantomTag) || event.type() != QEvent::MouseButtonRelease) {
        return;
    }
    ZorvanUserLevelFacade userLevel;
    // Without the right the user is told so and the confirmation view is not opened. The phantom
    // power itself is not switched in either case.
    if (!userLevel.isFunctionPermitted(kPhantomMasterFunction, 0)) {
        (void)userLevel.notifyPermissionDenied();
        return;
    }
    (void)guiSystem()->openView(QStringLiteral("View_ConfirmPhantomMaster"), QVariantMap(), true);
}

void View_SettingMenu::paintEvent(QPaintEvent* event)
{
    // The base paints first, so the background picture lies over it; the local painter is created
    // only after the base has returned.
    View_AbstractSetting::paintEvent(event);
    QPainter painter(this);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 50), QStringLiteral(":/Setting/Background/stt_bg_systemsetup"));
}

// ---------------------------------------------------------------------------
// View_UserSettingMenu

namespace {

// One row per tag that opens a view. A null icon means that paintButton draws nothing for the
// tile.
struct SmvUserTile {
    std::int32_t tag;
    const char* opens;
    const char* icon;
};

// Tags 15 and 16 have no row because pressButton handles them without opening a view. Tag 10 has
// none either, so pressing such a button does nothing.
const SmvUserTile kSmvUserTiles[] = {
    {1, "View_SettingPreference", ":/Setting/Setup/icon_preference"},
    {2, "View_SettingUserDefined", ":/Setting/Setup/icon_userdefined"},
    {3, "View_SettingSaveLoad", ":/Setting/Setup/icon_saveload"},
    {4, "View_SettingUserAccount", ":/Setting/Setup/icon_useraccount"},
    {5, "View_SettingBrightness", ":/Setting/Setup/icon_brightness"},
    {6, "View_SettingFaderBank", ":/Setting/Setup/icon_cfb"},
    {7, "View_Lock", ":/Setting/Setup/icon_lock"},
    {8, "View_HelpTutorial", ":/Setting/Setup/icon_help"},
    {9, "View_SettingLogin", ":/Setting/Setup/icon_switchuser"},
    {11, "View_TestFader", nullptr},
    {12, "View_TestLcd", nullptr},
    {13, "View_TestTouchDraw", nullptr},
    {14, "View_TestImageViewer", nullptr},
};

const SmvUserTile* smvUserTile(std::int32_t tag)
{
    for (const SmvUserTile& t : kSmvUserTiles) {
        if (t.tag == tag) {
            return &t;
        }
    }
    return nullptr;
}

}  // namespace

View_UserSettingMenu::View_UserSettingMenu(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractUserSetting(info, parent)
{
    setObjectName(QLatin1String(kSmvUserMenuName));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, SettingMenuLooks::userMenuTable());
    // Unlike in the setup menu there is no exception for tag 10: each tile found gets the same two
    // handlers.
    for (UIWidgets::PAButton* button : smvTiles(*this)) {
        (void)connect(button, &UIWidgets::PAButton::released, this, &View_UserSettingMenu::pressButton);
        (void)connect(button, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_UserSettingMenu::paintButton);
    }
}

View_UserSettingMenu::~View_UserSettingMenu() = default;

// An empty string stands for a tag without a view, and pressButton relies on it to open nothing.
// For example tag 3 gives "View_SettingSaveLoad" and tag 15 gives an empty string.
QString View_UserSettingMenu::viewOfTag(std::int32_t tag)
{
    const SmvUserTile* t = smvUserTile(tag);
    return t != nullptr ? QLatin1String(t->opens) : QString();
}

QString View_UserSettingMenu::iconOfTag(std::int32_t tag)
{
    const SmvUserTile* t = smvUserTile(tag);
    return t != nullptr && t->icon != nullptr ? QLatin1String(t->icon) : QString();
}

// Cases that leave the switch by break go on to open the tile's view with the arguments prepared
// so far; cases that return open nothing.
void View_UserSettingMenu::pressButton(UIWidgets::PAButton* button)
{
    if (button == nullptr) {
        return;
    }
    const auto tag = static_cast<std::int32_t>(button->tag());
    QVariantMap args{{QStringLiteral("_LeftButton"), QLatin1String(kSmvUserMenuName)}};
    switch (tag) {
    case 7: {
        ModelFramework::TempModelData data;
        // The service selection is cleared before the lock view is opened. If the address does not
        // resolve, the write is skipped and the lock view opens all the same.
        if (!hlib_failed(resolveParameter(data, QLatin1String(kServicesAddress))) && data.isValid()) {
            (void)data.setValue(HVariant(std::int32_t(kServiceNone)), kServicesWriteOptions);
        }
        break;
    }
    case 9:
        // Inserting under an existing key replaces the value, so the login view gets an empty
        // "_LeftButton" instead of this menu's name.
        args.insert(QStringLiteral("_LeftButton"), QString());
        break;
    case 15: {
        TMS::AbstractThread* bridge = TMS::findThread("GUIBridge");
        // The steps depend on each other: the thread must be found and not null, and the commit
        // follows only when "RunMode" was accepted. Otherwise nothing happens.
        if (bridge != nullptr && !bridge->isNull() &&
            !hlib_failed(bridge->setSystemInfo("RunMode", 0, HVariant(std::uint32_t(1))))) {
            (void)bridge->commitSystemInfo();
        }
        return;
    }
    case 16:
        (void)DeviceControl::diagSendCommand("DIAG_START");
        return;
    default:
        break;
    }
    const QString view = viewOfTag(tag);
    if (!view.isEmpty()) {
        (void)guiSystem()->openView(view, args, true);
    }
}

void View_UserSettingMenu::paintButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*handled*/)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    const SmvUserTile* t = button != nullptr ? smvUserTile(static_cast<std::int32_t>(button->tag())) : nullptr;
    if (t == nullptr || t->icon == nullptr) {
        return;
    }
    QPainter painter(button);
    if (!button->isEnabled()) {
        painter.setOpacity(0.2);
    }
    const QString icon = smvIcon(*button, t->icon);
    const QSize size = UIWidgets::pixmapSize(icon);
    (void)UIWidgets::drawPixmap(painter, QPoint((button->width() - size.width()) / 2, 0), icon);
    // The label starts five pixels above the lower edge of the icon, so the two overlap slightly:
    // under an icon 60 high it begins at 55. The icon itself sits at the top of the tile, without
    // the setup menu's kIconTop.
    const int top = size.height() - 5;
    (void)UIWidgets::drawText(painter, QRect(0, top, button->width(), button->height() - top), button->text(), 12,
                              kSmvLabelColour, Qt::AlignHCenter | Qt::AlignTop, 18);
}

}  // namespace ZORVAN
