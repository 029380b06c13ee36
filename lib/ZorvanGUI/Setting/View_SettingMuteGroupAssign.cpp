/*
 * Shows which input channels belong to a mute group or to mute safe, and lets the user change it.
 * The entry in slot 1 drives everything: 0 and 1 are fixed groups with a message, 2 up to
 * kMuteSafeEntry - 1 are assignable groups, and kMuteSafeEntry is mute safe. The constructor
 * builds one toggle per channel, whose address holds macros that expandAddress fills in from the
 * entry. When the entry changes, modelValueChangedEvent has the addresses expanded again and the
 * view refreshed, so the same toggles serve each group. Slot 0 is the current user.
 */
#include "View_SettingMuteGroupAssign.h"

#include "MuteGroupOmniOutNetworkLooks.h"
#include "Widget_MuteGroupButton.h"
#include "Widget_ScrollBar.h"
#include "ZorvanImageWidget.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanProductInfo.h"
#include "ZorvanUserLevel.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "wmsg_WarningManager.h"

#include <QEvent>
#include <QPainter>

namespace ZORVAN {

namespace {

constexpr const char* kSmgUser = "/StaticSetup/UserAccount/CurrentUserIndex";
constexpr std::uint32_t kSmgTagPencil = 1;
constexpr std::uint32_t kSmgTagDec = 2;
constexpr std::uint32_t kSmgTagInc = 3;
constexpr std::uint32_t kSmgTagMaster = 4;
constexpr std::uint32_t kSmgTagList = 5;
constexpr std::uint32_t kSmgTagScrollBar = 6;
constexpr std::uint32_t kSmgTagMessage = 8;
// A tag for the moment of creation: buildGrid finds the new plate by it and then replaces it with
// the encoded channel.
constexpr std::uint32_t kSmgPlateTag = 99;
// Marks a cell of the grid that stays blank and gets no plate.
constexpr std::int32_t kSmgEmpty = -1;

const ChNamePlateProperty kSmgPlate = {ZorvanChInfo::kNone, -1, 0, 0, 0, 0, ":/Common/ChNamePlate/cnp_small", 300};

// Creates a single plate per call. Its position 0, 0 is a placeholder, as buildGrid sets the final
// geometry; the size 78 by 53 is repeated there and must match.
const ZorvanWidgetDescriptor kSmgChannelButton[] = {
    {kZwChNamePlate, "CHANNEL_BUTTON", kSmgPlateTag, 0, 0, 78, 53, nullptr, nullptr, nullptr, true, false, false,
     nullptr, nullptr, &kSmgPlate, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

// refreshClearAll reaches "Clear All" by its position 2 in this table, so rows put before it would
// shift that number.
const ZorvanContextMenuEntry kSmgMenu[] = {
    {0, nullptr, 0, 0, nullptr, nullptr},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "Clear All", 1, 1, ":/Common/ContextMenu/icon_clearall", SLOT(menuClearAll())},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

struct SmgEntry {
    std::int32_t kind;
    std::int32_t index;
};

// The grid, row by row; the second input block's row is left out where the
// model has none.
QList<SmgEntry> smgGrid()
{
    QList<SmgEntry> grid;
    for (int i = 0; i < 32; ++i) {
        grid.append({ZorvanChInfo::kInput, i});
    }
    const std::uint32_t model = ZorvanProductInfo::getInstance().getModel(0);
    if (model != ZorvanProductInfo::kModelQZ2 && model != ZorvanProductInfo::kModelQZRack) {
        for (int i = 0; i < 8; ++i) {
            grid.append({ZorvanChInfo::kInput2, i});
        }
    }
    // The stereo pairs appear by one channel each, index 0 and 2, so these four cells stand for
    // four pairs.
    for (const SmgEntry& e : {SmgEntry{ZorvanChInfo::kStIn, 0}, SmgEntry{ZorvanChInfo::kStIn, 2},
                              SmgEntry{ZorvanChInfo::kFxRtn, 0}, SmgEntry{ZorvanChInfo::kFxRtn, 2}}) {
        grid.append(e);
    }
    // Fills up the last row, whose first half holds the four stereo cells.
    for (int i = 0; i < 4; ++i) {
        grid.append({kSmgEmpty, -1});
    }
    return grid;
}

UIWidgets::PAWidget* smgTagged(QWidget* parent, std::uint32_t tag)
{
    // Only direct children are compared. The channel plates lie deeper, under the list content,
    // and carry encoded channels as tags, which could otherwise be taken for one of the small tags
    // above.
    for (UIWidgets::PAWidget* w : parent->findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->tag() == tag) {
            return w;
        }
    }
    return nullptr;
}

// Keeps the last match among the direct children. Plates placed earlier no longer carry the
// creation tag, so a match is the plate just made; null means the factory made none.
Widget_ChNamePlate* smgNewest(QWidget* parent)
{
    Widget_ChNamePlate* found = nullptr;
    for (Widget_ChNamePlate* p : parent->findChildren<Widget_ChNamePlate*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (p->tag() == kSmgPlateTag) {
            found = p;
        }
    }
    return found;
}

}  // namespace

View_SettingMuteGroupAssign::View_SettingMuteGroupAssign(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractSetting(info, parent)
{
    // Created before the event filter is installed, since eventFilter passes the focus to this
    // area.
    m_listScroll = new UIWidgets::PAScrollArea(this);
    installEventFilter(this);
    setObjectName(QStringLiteral("View_SettingMuteGroupAssign"));
    (void)setTitle(QStringLiteral(":/Setting/Background/stt_ttl_mute_assign"));
    (void)setParameterName(QLatin1String(kSmgUser), 0, false);
    (void)setParameterName(QLatin1String(kEntryAddress), 1, false);
    // Both slots are bound before the children are made: expandAddress reads the entry from slot 1
    // when a child's address contains a macro.
    ZorvanWidgetFactory factory;
    (void)factory.create(this, MuteGroupOmniOutNetworkLooks::muteGroupAssignTable());

    // An unbound entry reads as -1, so group 0 stands in until showEntry sets the real one.
    m_groupButton = new Widget_MuteGroupButton(this, entry() < 0 ? 0 : entry(), Widget_MuteGroupButton::kLarge, 0,
                                               false, QStringLiteral(":/Common/ChNamePlate/cnp_normal"), 0);
    m_groupButton->move(43, 70);
    // The button serves as a display of the group: it takes no clicks and no focus, and is lowered
    // beneath its siblings so that it does not cover them.
    m_groupButton->setClickable(false);
    m_groupButton->setFocusPolicy(Qt::NoFocus);
    (void)m_groupButton->setOpaque(false);
    m_groupButton->lower();

    m_pencil = qobject_cast<UIWidgets::PAButton*>(smgTagged(this, kSmgTagPencil));
    if (m_pencil != nullptr) {
        (void)connect(m_pencil, &UIWidgets::PAButton::released, this,
                      &View_SettingMuteGroupAssign::releasedPencilButton);
    }
    for (const std::uint32_t tag : {kSmgTagDec, kSmgTagInc}) {
        // A tag missing from the table, or one on another kind of widget, gives null and is
        // skipped.
        if (auto* arrow = qobject_cast<UIWidgets::PAButton*>(smgTagged(this, tag))) {
            (void)connect(arrow, &UIWidgets::PAButton::released, this,
                          &View_SettingMuteGroupAssign::releasedChIncDecButton);
            (void)connect(arrow, &UIWidgets::PAWidget::delegatePaintEvent, this,
                          &View_SettingMuteGroupAssign::paintChInDecButtonEvent);
        }
    }
    // The master switch gets no handler here; showEntry merely shows or hides it.
    m_master = qobject_cast<UIWidgets::PAButton*>(smgTagged(this, kSmgTagMaster));
    m_message = qobject_cast<UIWidgets::PALabel*>(smgTagged(this, kSmgTagMessage));
    (void)buildGrid();
    (void)contextMenu()->setItems(this, kSmgMenu);
}

View_SettingMuteGroupAssign::~View_SettingMuteGroupAssign()
{
    (void)contextMenu()->clear();
    // The filters are removed while this object is still whole, because eventFilter reads members
    // that are gone once the destructor has finished. The pointers are checked as the widgets may
    // be missing or already deleted.
    if (m_scrollBar != nullptr) {
        m_scrollBar->removeEventFilter(this);
    }
    if (m_listScroll != nullptr) {
        m_listScroll->removeEventFilter(this);
    }
    removeEventFilter(this);
    // The list holds plain pointers to plates inside the scroll area's content, so it is emptied
    // before the area is deleted.
    m_plates.clear();
    delete m_listScroll.data();
}

// Makes a plate per channel in the list widget of the table, then puts that widget into the scroll
// area, which takes over its place on the screen. It fails with 0x80000000 when the list widget or
// a new plate is missing; the scroll area is then left without content.
HResult View_SettingMuteGroupAssign::buildGrid()
{
    m_listContent = smgTagged(this, kSmgTagList);
    if (m_listContent == nullptr) {
        return 0x80000000u;
    }
    // Read before the widget is resized and moved below, since the scroll area needs the original
    // rectangle.
    const QRect listRect = m_listContent->geometry();
    ZorvanWidgetFactory factory;
    const QList<SmgEntry> grid = smgGrid();
    // Counted with the blank cells: 48 cells give row 5, 40 cells row 4.
    const int lastRow = (grid.size() - 1) / 8;
    for (int i = 0; i < grid.size(); ++i) {
        const SmgEntry& e = grid.at(i);
        if (e.kind == kSmgEmpty) {
            continue;
        }
        (void)factory.create(m_listContent, kSmgChannelButton);
        Widget_ChNamePlate* plate = smgNewest(m_listContent);
        if (plate == nullptr) {
            return 0x80000000u;
        }
        const ZorvanChInfo channel(e.kind, e.index);
        std::string collection;
        std::int32_t memoryIndex = 0;
        (void)channel.getCollection(&collection, &memoryIndex);
        (void)plate->setChInfo(channel);
        (void)plate->setShowPairSide(true);
        (void)plate->setStateLinked(true);
        (void)plate->setStateValue(0, HVariant(std::int32_t(0)));
        (void)plate->setStateValue(1, HVariant(std::int32_t(1)));
        (void)plate->setParameterName(QStringLiteral("/#PRIFIX/%0:%1/#MUTEON_ADDRESS")
                                          .arg(QString::fromStdString(collection))
                                          .arg(memoryIndex),
                                      0, true);
        // From here on the plate no longer answers to the creation tag, which keeps the next
        // smgNewest call from finding it.
        plate->setTag(channel.encode());
        // Cells are 81 apart across and 56 down, which leaves three pixels between plates, with a
        // margin of 10. Cell 9 is row 1, column 1 and lands at 91, 66.
        plate->setGeometry(81 * (i % 8) + 10, 56 * (i / 8) + 10, 78, 53);
        const int row = i / 8;
        const int column = i % 8;
        // One bit per outer corner of the grid: 1 top left, 2 top right, 4 bottom left, 8 bottom
        // right. Plates elsewhere keep their corners as they are.
        int corners = 0;
        if (row == 0) {
            corners = column == 0 ? 1 : (column == 7 ? 2 : 0);
        } else if (row == lastRow) {
            corners = column == 0 ? 4 : (column == 7 ? 8 : 0);
        }
        if (corners != 0) {
            (void)plate->setRoundCorners(corners);
        }
        m_plates.append(plate);
    }
    // Six rows give 6 * 56 + 16 = 352. The last plates end at 5 * 56 + 10 + 53 = 343, so a small
    // margin remains below them.
    m_listContent->resize(listRect.width(), (grid.size() / 8) * 56 + 16);
    m_listScroll->setGeometry(listRect);
    (void)m_listScroll->setOrientation(2);
    (void)m_listScroll->setContent(m_listContent);
    // The content still has its old screen position; inside the scroll area it has to start at the
    // origin. The step size set next equals the row distance, so one step moves one row.
    m_listContent->move(0, 0);
    (void)m_listScroll->setStepSize(56);
    (void)m_listScroll->setAnimationDuration(200);
    (void)m_listScroll->setOpaque(true);
    m_listScroll->setFocusPolicy(Qt::ClickFocus);
    m_listScroll->installEventFilter(this);
    m_scrollBar = smgTagged(this, kSmgTagScrollBar);
    if (auto* bar = qobject_cast<Widget_ScrollBar*>(m_scrollBar.data())) {
        (void)bar->setBuddy(m_listScroll);
        bar->installEventFilter(this);
        // The bar is raised above the scroll area it is coupled to, so that it stays visible.
        bar->raise();
    }
    (void)createImageWidget(this, QRect(0, 174, 800, 10), QStringLiteral(":/Setting/CustomFaderBank/stt_shade_top"));
    (void)createImageWidget(this, QRect(11, 402, 778, 10), QStringLiteral(":/Setting/CustomFaderBank/stt_shade_btm"));
    return 0;
}

// Gives -1 while slot 1 is unbound. That lies in none of the entry ranges, so showEntry shows
// neither list nor master switch.
int View_SettingMuteGroupAssign::entry() const { return modelData(1) != nullptr ? intValue(1) : -1; }

// The base expands its own macros first. Entry 2 turns "/#PRIFIX/X:5/#MUTEON_ADDRESS" into
// "/Mixing/X:5/MuteGroup:0/Assign:0", mute safe turns it into "/Setup/MuteSafe:0/X:5/On:0".
bool View_SettingMuteGroupAssign::expandAddress(QObject* origin, QString& address)
{
    const bool result = View_AbstractSetting::expandAddress(origin, address);
    const int g = entry();
    if (address.contains(QLatin1String("#SEL_GRP"))) {
        address.replace(QLatin1String("#SEL_GRP"), QString::number(g));
    } else if (address.contains(QLatin1String("#PRIFIX"))) {
        // Entries 0, 1 and -1 leave both macros in the address, as these have no assignment per
        // channel; the list is hidden for them.
        if (g == kMuteSafeEntry) {
            address.replace(QLatin1String("#PRIFIX"), QStringLiteral("Setup/MuteSafe:0"));
            address.replace(QLatin1String("#MUTEON_ADDRESS"), QStringLiteral("On:0"));
        } else if (g >= 2 && g < kMuteSafeEntry) {
            address.replace(QLatin1String("#PRIFIX"), QStringLiteral("Mixing"));
            address.replace(QLatin1String("#MUTEON_ADDRESS"), QStringLiteral("MuteGroup:%0/Assign:0").arg(g - 2));
        }
    }
    return result;
}

HResult View_SettingMuteGroupAssign::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractSetting::onOpen(rect, args);
    setGeometry(rect);
    // The entry may have changed while the screen was closed.
    (void)refreshParameters(true);
    return result;
}

// The fixed groups show the message and the master switch, the assignable ones list, master switch
// and pencil, mute safe just the list. An unbound entry leaves an empty message.
void View_SettingMuteGroupAssign::showEntry()
{
    const int g = entry();
    (void)m_groupButton->setMuteGroup(g);
    const bool preconfigured = g == 0 || g == 1;
    const bool assignable = g >= 2 && g < kMuteSafeEntry;
    const bool list = assignable || g == kMuteSafeEntry;
    if (m_pencil != nullptr) {
        m_pencil->setEnabled(assignable);
    }
    if (m_master != nullptr) {
        m_master->setVisible(preconfigured || assignable);
    }
    if (m_listScroll != nullptr) {
        // The list stays hidden if buildGrid found no content for it.
        m_listScroll->setVisible(list && m_listContent != nullptr);
    }
    if (m_scrollBar != nullptr) {
        m_scrollBar->setVisible(list);
    }
    if (m_message != nullptr) {
        (void)m_message->setText(g == 0   ? QStringLiteral("Preconfigured (All input channels assigned).")
                                 : g == 1 ? QStringLiteral("Preconfigured (All FX assigned).")
                                          : QString());
        m_message->setVisible(!list);
    }
}

void View_SettingMuteGroupAssign::refreshClearAll()
{
    if (ZorvanContextMenuItem* item = contextMenu()->item(2)) {
        const int g = entry();
        // The upper bound includes mute safe, unlike the assignable range elsewhere, because its
        // channels can be cleared too.
        item->enabled = g >= 2 && g <= kMuteSafeEntry;
    }
    (void)refreshMenu();
}

HResult View_SettingMuteGroupAssign::onRefresh()
{
    (void)View_AbstractSetting::onRefresh();
    // The plates are invalidated one by one so that their toggles are drawn for the entry now
    // shown.
    for (Widget_ChNamePlate* plate : m_plates) {
        (void)plate->invalidate();
    }
    showEntry();
    refreshClearAll();
    return 0;
}

HResult View_SettingMuteGroupAssign::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = View_AbstractSetting::modelValueChangedEvent(slot, data);
    // A change of user re-evaluates the menu alone; a change of entry concerns the whole screen.
    if (slot == 0) {
        refreshClearAll();
    } else if (slot == 1) {
        // Every macro address is expanded anew: the toggles, the master
        // switch and the name follow the entry.
        (void)refreshParameters(true);
        (void)refreshView();
    }
    return result;
}

void View_SettingMuteGroupAssign::releasedChIncDecButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr || (pButton->tag() != kSmgTagDec && pButton->tag() != kSmgTagInc)) {
        return;
    }
    ModelFramework::IModelData* data = modelData(1);
    if (data == nullptr) {
        return;
    }
    const std::int32_t minimum = data->getMinimum().toInt();
    const std::int32_t maximum = data->getMaximum().toInt();
    // The step wraps at both ends of the range reported by the model: from the minimum down goes
    // to the maximum, from the maximum up to the minimum. Only slot 1 is written here; the screen
    // follows through modelValueChangedEvent.
    std::int32_t next = entry() + (pButton->tag() == kSmgTagDec ? -1 : 1);
    if (next < minimum) {
        next = maximum;
    } else if (next > maximum) {
        next = minimum;
    }
    (void)setValue(HVariant(next), 1);
}

void View_SettingMuteGroupAssign::paintChInDecButtonEvent(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                          bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    // For other widgets the handler draws nothing and reports the event as not consumed.
    if (button == nullptr || (button->tag() != kSmgTagDec && button->tag() != kSmgTagInc)) {
        returnConsumed = false;
        return;
    }
    const bool dec = button->tag() == kSmgTagDec;
    QString picture = dec ? QStringLiteral(":/ChView/ChView_rew_bt_off") : QStringLiteral(":/ChView/ChView_fwd_bt_off");
    if (!button->isPressed()) {
        picture += QLatin1String("_handled");
    }
    QPainter painter(&widget);
    (void)UIWidgets::drawPixmap(painter, QPoint(15, 21), picture);
}

void View_SettingMuteGroupAssign::releasedPencilButton(UIWidgets::PAButton* /*pButton*/)
{
    // The right is asked at the time of release, so a change of user since the last refresh is
    // taken into account.
    ZorvanUserLevelFacade level;
    if (!level.isFunctionPermitted(kMuteGroupNameFunction, 0)) {
        (void)level.notifyPermissionDenied();
        return;
    }
    if (guiSystem() != nullptr) {
        (void)guiSystem()->openView(QStringLiteral("View_KeyboardMuteGroupName"), QVariantMap(), true);
    }
}

void View_SettingMuteGroupAssign::menuClearAll()
{
    const int g = entry();
    ZorvanUserLevelFacade level;
    // Stays false for the fixed groups and an unbound entry, so clearing these ends in the
    // permission message.
    bool permitted = false;
    if (g >= 2 && g < kMuteSafeEntry) {
        permitted = true;
        for (Widget_ChNamePlate* plate : m_plates) {
            // One channel the user may not operate is enough to refuse the whole clear, so a group
            // is never cleared in part for lack of rights. Mute safe asks for a single function
            // right instead.
            permitted = permitted && level.isChannelOperationPermitted(plate->chInfo(), 8);
        }
    } else if (g == kMuteSafeEntry) {
        permitted = level.isFunctionPermitted(kMuteSafeFunction, 0);
    }
    if (!permitted) {
        (void)level.notifyPermissionDenied();
        return;
    }
    // State 0 is the value 0 that buildGrid gave each plate, that is, not assigned. The plates
    // write through their expanded addresses, so the group now shown is the one cleared.
    for (Widget_ChNamePlate* plate : m_plates) {
        (void)plate->setState(0, true);
    }
    (void)WMSG::showWarning("WMID_MENU_GENERIC_CLEAR");
}

bool View_SettingMuteGroupAssign::eventFilter(QObject* object, QEvent* event)
{
    // A press on the view, the list or its scroll bar moves the focus to the list. The event is
    // not swallowed: it goes on to the base class, so the press keeps its normal effect.
    if (event != nullptr && event->type() == QEvent::MouseButtonPress && m_listScroll != nullptr &&
        (object == this || object == m_listScroll || object == m_scrollBar)) {
        m_listScroll->setFocus(Qt::OtherFocusReason);
    }
    return View_AbstractSetting::eventFilter(object, event);
}

HResult View_SettingMuteGroupAssign::focusFirstWidget()
{
    // Fails without moving the focus when the list is gone or another view is current.
    if (m_listScroll == nullptr || !isCurrentView()) {
        return 0x80000000u;
    }
    m_listScroll->setFocus(Qt::OtherFocusReason);
    return 0;
}

HResult View_SettingMuteGroupAssign::title(QString& out) const
{
    out = QStringLiteral("MUTE GROUP ASSIGN");
    return 0;
}

}  // namespace ZORVAN
