/*
 * Builds the page from static widget tables, then fills its member area with one toggle plate per
 * possible member and keeps those plates pointed at the selected DCA. Each plate carries its
 * channel's code as its tag; expandAddress joins that tag with the selected DCA's index to form
 * the model address the plate switches. memberCount and memberChannel fix the order of the plates,
 * and membershipAddress fixes the form of the address. A new selection arrives in
 * modelValueChangedEvent, which refreshes the plates and the menu. "Clear All" writes through the
 * same plates, so it uses the addresses they already have.
 */
#include "View_SelChMember.h"

#include "ZorvanRecallSafeButton.h"

#include "Widget_ChNamePlate.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanUserLevel.h"
#include "gui_PAButton.h"
#include "wmsg_WarningManager.h"

#include <QPainter>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;

HVariant smbInt(std::int32_t v) { return HVariant(v); }

const FaceProperty kSmbArea = {smbInt(0), 1, "#000000"};
// The title picture carries the page's title ("DCA ASSIGN"): the label
// writes nothing over it, so that one title shows, whole.
const LabelProperty kSmbTitle = {false, 13, "white", 132, "", smbInt(0), 2, ":/Member/mbr_title"};
const FaceProperty kSmbGroup = {smbInt(0), 0, nullptr};
const FaceProperty kSmbSafeBase = {smbInt(0), 2, ":/ChView/ChView_btn_RecallSafe_bg"};
// The first member of each state is the value it stands for: 0 shows the off pictures, 1 the on
// pictures.
const ButtonStateProperty kSmbRecallSafe = {0, true, "Recall Safe", 132, 2,
    {{smbInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {smbInt(1), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}}, 0};
const ButtonStateProperty kSmbJump = {2, false, nullptr, 132, 1,
    {{smbInt(0), 13, "#dadada", nullptr, nullptr, 2, ":/Common/Button/bt_jump_off",
      ":/Common/Button/bt_jump_off_handled"},
     {smbInt(0), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}}, 0};

// Fills the three address columns of a row that is tied to no model value.
#define SMB_NONE nullptr, nullptr, nullptr

// Positions are relative to the enclosing group. The switch spans x 4 to 162 and the jump key
// starts at 162 and ends at 214, inside the group's 216. The constructor finds both buttons by the
// object names given here, so a renamed row loses its connections without any error.
const ZorvanWidgetDescriptor kSmbSafeGroup[] = {
    {kZwBase, "assign_recallsafe_base", 0, 0, 0, 201, 44, SMB_NONE, false, false, false, nullptr, nullptr,
     &kSmbSafeBase, nullptr},
    {kZwButton, "assign_recallsafe_button", 0, 4, 1, 158, 42, "#SEL_RECALL_SAFE/SafeOn:0", "#SEL_RECALL_SAFE/Target:0",
     nullptr, true, false, false, nullptr, nullptr, &kSmbRecallSafe, nullptr},
    {kZwButton, "assign_setting_recallsafe_button", 0, 162, 0, 52, 51, SMB_NONE, true, false, false, nullptr, nullptr,
     &kSmbJump, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SMB_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// The number after the name is the widget's tag: member_area has 1, which is kTagMemberArea, and
// the constructor looks it up by that.
const ZorvanWidgetDescriptor kSmbTable[] = {
    {kZwBase, "member_area", 1, 8, 75, 650, 370, SMB_NONE, false, false, true, nullptr, nullptr, &kSmbArea, nullptr},
    {kZwLabel, "member_title", 0, 5, 10, 178, 52, SMB_NONE, false, false, false, nullptr, nullptr, &kSmbTitle, nullptr},
    // Wide enough to show the jump key whole (the console clips it at 201).
    {kZwBase, "recallsafe_group", 0, 455, 21, 216, 51, SMB_NONE, false, false, false, nullptr, nullptr, &kSmbGroup,
     kSmbSafeGroup},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SMB_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

const ChNamePlateProperty kSmbPlate = {0, -1, 0, 0, 0, 0, ":/Common/ChNamePlate/cnp_small", 0};
// Created once per member. The tag 10 is kTagNewPlate, a temporary mark by which buildMembers
// finds the plate it has just made; tag and position are both replaced there.
const ZorvanWidgetDescriptor kSmbPlateTable[] = {
    {kZwChNamePlate, "CHANNEL_BUTTON", 10, 0, 0, 78, 53, SMB_NONE, true, false, false, nullptr, nullptr, &kSmbPlate,
     nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SMB_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// "Clear All" stands at index 2, the value of kMenuClearAll, so the blank entries before it must
// stay. SLOT() is only a string to the compiler: if menuClearAll is renamed, this entry must
// follow by hand.
const ZorvanContextMenuEntry kSmbMenu[] = {
    {0, nullptr, 0, 0, nullptr, nullptr},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "Clear All", 1, 1, ":/Common/ContextMenu/icon_clearall", SLOT(menuClearAll())},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

}  // namespace

const ZorvanWidgetDescriptor* View_SelChMember::pageTable() { return kSmbTable; }

// Adds up the same ranges that memberChannel walks through, so every j below this count gives a
// channel. The stereo inputs and FX returns count once per pair.
int View_SelChMember::memberCount()
{
    return ZorvanChInfo::getInputChannelTotal() + ZorvanChInfo::getStInChannelCount(true) +
           ZorvanChInfo::getFxRtnChannelCount(true);
}

// Takes j through consecutive ranges, subtracting the start of the range it falls in. Pairs are
// doubled to reach their even channel: with a total of 40 inputs, one stereo-input pair and two
// FX-return pairs, j 40 gives stereo input 0, j 41 FX return 0, j 42 FX return 2, and j 43 the
// none channel.
ZorvanChInfo View_SelChMember::memberChannel(int j)
{
    const int first = ZorvanChInfo::getInputChannelCount();
    const int total = ZorvanChInfo::getInputChannelTotal();
    const int stinPairs = ZorvanChInfo::getStInChannelCount(true);
    const int fxPairs = ZorvanChInfo::getFxRtnChannelCount(true);
    // Without this test a negative j would pass j < first and come out as an input channel.
    if (j < 0) {
        return ZorvanChInfo();
    }
    if (j < first) {
        return ZorvanChInfo(ZorvanChInfo::kInput, j);
    }
    if (j < total) {
        return ZorvanChInfo(ZorvanChInfo::kInput2, j - first);
    }
    if (j < total + stinPairs) {
        return ZorvanChInfo(ZorvanChInfo::kStIn, 2 * (j - total));
    }
    if (j < total + stinPairs + fxPairs) {
        return ZorvanChInfo(ZorvanChInfo::kFxRtn, 2 * (j - total - stinPairs));
    }
    return ZorvanChInfo();
}

// The kind picks the collection and the index the element in it. Other kinds have no collection
// here and leave early with an empty string.
QString View_SelChMember::membershipAddress(const ZorvanChInfo& member, std::int32_t dca)
{
    const char* collection = nullptr;
    std::int32_t index = member.getIndex();
    switch (member.getKind()) {
    case ZorvanChInfo::kInput: collection = "InputChannel"; break;
    case ZorvanChInfo::kInput2:
        collection = "InputChannel";
        // Both input blocks share one collection, so the second block continues after the first:
        // with 32 channels in the first block, index 3 of the second becomes "InputChannel:35".
        // This undoes the subtraction made in memberChannel.
        index += ZorvanChInfo::getInputChannelCount();
        break;
    case ZorvanChInfo::kStIn: collection = "StInChannel"; break;
    case ZorvanChInfo::kFxRtn: collection = "FxRtnChannel"; break;
    default: return QString();
    }
    return QStringLiteral("/Mixing/%1:%2/DCAGroup:%3/Assign:0").arg(QLatin1String(collection)).arg(index).arg(dca);
}

View_SelChMember::View_SelChMember(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractSelCh(info, parent)
{
    setObjectName(QStringLiteral("View_SelChMember"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, pageTable());
    (void)contextMenu()->setItems(this, kSmbMenu);
    (void)setParameterName(QLatin1String(kCurrentUserAddress), kSlotUser, true);
    // Only direct children are searched: the member area is a top-level row of kSmbTable, while
    // the buttons sit one level deeper inside the recall-safe group.
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (static_cast<int>(w->tag()) == kTagMemberArea) {
            m_memberArea = w;
        }
    }
    if (auto* button = findChild<UIWidgets::PAButton*>(QStringLiteral("assign_recallsafe_button"))) {
        (void)connect(button, &UIWidgets::PAWidget::delegatePaintEvent, this,
                      &View_SelChMember::paintRecallMuteSafeButton);
    }
    if (auto* jump = findChild<UIWidgets::PAButton*>(QStringLiteral("assign_setting_recallsafe_button"))) {
        (void)connect(jump, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SelChMember::paintRecallSafeButton);
        (void)connect(jump, &UIWidgets::PAButton::released, this, &View_SelChMember::releasedSettinRecallSafeButton);
    }
    // Must come after the loop that sets m_memberArea; before it, buildMembers would return at
    // once and the page would have no plates.
    buildMembers();
}

View_SelChMember::~View_SelChMember() = default;

// Makes the plates one at a time from a one-row table and turns each into the plate of member j.
// Does nothing when the table gave no member area.
void View_SelChMember::buildMembers()
{
    if (m_memberArea == nullptr) {
        return;
    }
    const int count = memberCount();
    ZorvanWidgetFactory factory;
    for (int j = 0; j < count; ++j) {
        (void)factory.create(m_memberArea, kSmbPlateTable);
        Widget_ChNamePlate* plate = nullptr;
        // The factory's result is not used, so the new plate is found by its temporary tag. There
        // is no break: the last match wins, which favours the plate added latest should an earlier
        // one have a code equal to kTagNewPlate.
        for (Widget_ChNamePlate* p : m_memberArea->findChildren<Widget_ChNamePlate*>(QString(),
                                                                                      Qt::FindDirectChildrenOnly)) {
            if (static_cast<int>(p->tag()) == kTagNewPlate) {
                plate = p;
            }
        }
        if (plate == nullptr) {
            continue;
        }
        // Corner codes go to three plates only: 0 and 7, the ends of the first row, and 40, the
        // first plate of the sixth row.
        const ZorvanChInfo member = memberChannel(j);
        (void)plate->setRoundCorners(j == 0 ? 1 : j == 7 ? 2 : j == 40 ? 4 : 0);
        // The tag has to be in place before "#ASSIGN_MEMBER" is set as parameter name, because
        // expandAddress reads the member from it.
        plate->setTag(member.encode());
        // Eight columns of 81 and rows of 56 leave gaps of 3 pixels. Plate 7 ends at 7 * 81 + 2 +
        // 78 = 647, within the area's 650; plate 40 starts at (2, 280).
        plate->setGeometry((j % 8) * 81 + 2, (j / 8) * 56, 78, 53);
        (void)plate->setStateLinked(true);
        (void)plate->setParameterName(QStringLiteral("#ASSIGN_MEMBER"), 0, true);
        (void)plate->setChInfo(member);
        (void)plate->setShowPairSide(true);
    }
}

// Searches the area's children on each call instead of keeping a list; the result is empty when
// there is no member area.
QList<Widget_ChNamePlate*> View_SelChMember::memberPlates() const
{
    if (m_memberArea == nullptr) {
        return {};
    }
    return m_memberArea->findChildren<Widget_ChNamePlate*>(QString(), Qt::FindDirectChildrenOnly);
}

// The base expands its own placeholders first, and this page then replaces what is left. For a
// plate the answer is true whatever the base returned.
bool View_SelChMember::expandAddress(QObject* origin, QString& address)
{
    const bool result = View_AbstractSelCh::expandAddress(origin, address);
    if (address.contains(QLatin1String("#ASSIGN_MEMBER"))) {
        auto* widget = qobject_cast<UIWidgets::PAWidget*>(origin);
        // An origin that is no PAWidget has no tag to read, so it is given the invalid code
        // instead of a channel.
        const ZorvanChInfo member(widget != nullptr ? widget->tag() : ZorvanChInfo::kInvalidCode);
        address.replace(QLatin1String("#ASSIGN_MEMBER"), membershipAddress(member, m_selectedChannel.getIndex()));
        return true;
    }
    // With any other kind selected the recall-safe placeholder stays in the address as it is.
    if (m_selectedChannel.getKind() == ZorvanChInfo::kDCA) {
        address.replace(QLatin1String("#SEL_RECALL_SAFE"),
                        QStringLiteral("/Setup/RecallSafe:0/QZ:0/DCA:%1").arg(m_selectedChannel.getIndex()));
    }
    return result;
}

// The plates' addresses contain the index of the selected DCA, so a new selection makes all of
// them out of date. The area's parameters are refreshed before the plates are invalidated, so that
// the repaint follows the new addresses.
void View_SelChMember::updateMemberArea()
{
    if (m_memberArea == nullptr) {
        return;
    }
    if (m_selectedChannel.getKind() != ZorvanChInfo::kDCA) {
        m_memberArea->hide();
        return;
    }
    m_memberArea->show();
    (void)m_memberArea->refreshParameters(true);
    for (Widget_ChNamePlate* plate : memberPlates()) {
        (void)plate->invalidate();
    }
}

void View_SelChMember::refreshMenuState()
{
    (void)refreshMenu();
}

// The base handles the value before this page reads m_selectedChannel. Its failures are all
// returned as 0x80000000. A change of user touches only the menu, since the plates' addresses do
// not depend on the user.
HResult View_SelChMember::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = View_AbstractSelCh::modelValueChangedEvent(slot, data);
    if (hlib_failed(result)) {
        return 0x80000000u;
    }
    if (slot == 0) {
        updateMemberArea();
        refreshMenuState();
    } else if (slot == kSlotUser) {
        refreshMenuState();
    }
    return result;
}

// Calls View_AbstractMain directly rather than the immediate base class, then brings plates and
// menu up to date even if that call failed; its result is passed on unchanged.
HResult View_SelChMember::onRefresh()
{
    const HResult result = View_AbstractMain::onRefresh();
    updateMemberArea();
    refreshMenuState();
    return result;
}

HResult View_SelChMember::title(QString& out) const
{
    out = QStringLiteral("DCA ASSIGN");
    return 0;
}

// Gives no widget the focus: it takes the focus away from every child and from the page itself.
// Fails when the page is not the current view.
HResult View_SelChMember::focusFirstWidget()
{
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>()) {
        if (w->hasFocus()) {
            w->clearFocus();
        }
    }
    clearFocus();
    return 0;
}

void View_SelChMember::paintAllBase(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), QColor(0x20, 0x20, 0x20));
    returnConsumed = true;
}

// Needs permission for the DCA first; without it nothing is changed. After that each member is
// checked by itself, so a refused one does not stop the others: with one refusal among 48 plates,
// 47 are still set to 0 and the closing message is the permission warning.
void View_SelChMember::menuClearAll()
{
    ZorvanUserLevelFacade level;
    if (!level.isChannelOperationPermitted(m_selectedChannel, kPermissionGroup)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        return;
    }
    int refused = 0;
    for (Widget_ChNamePlate* plate : memberPlates()) {
        const ZorvanChInfo member(plate->tag());
        // A plate without model data in slot 0 has nothing to write to; it is passed over without
        // counting as refused.
        if (plate->modelData(0) == nullptr || !member.isValid()) {
            continue;
        }
        if (!level.isChannelOperationPermitted(member, kPermissionGroup)) {
            ++refused;
            continue;
        }
        (void)plate->setValue(HVariant(std::int32_t(0)), 0);
    }
    (void)WMSG::showWarning(refused != 0 ? "WMID_PERMISSION_DENIED" : "WMID_MENU_GENERIC_CLEAR");
}

// Hands the selected channel to the settings view in the "_ChInfo" argument.
void View_SelChMember::releasedSettinRecallSafeButton(UIWidgets::PAButton* button)
{
    if (button == nullptr || guiSystem() == nullptr) {
        return;
    }
    (void)guiSystem()->openView(QStringLiteral("View_SettingRecallSafe"),
                                {{QStringLiteral("_ChInfo"), QVariant::fromValue(m_selectedChannel)}}, true);
}

// returnConsumed tells the sender whether the painting was done here; it is false for a widget
// that is no button, where nothing has been drawn.
void View_SelChMember::paintRecallMuteSafeButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                 bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        returnConsumed = false;
        return;
    }
    QPainter painter(button);
    (void)RecallSafeButton::paintSwitch(painter, button);
    returnConsumed = true;
}

void View_SelChMember::paintRecallSafeButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        returnConsumed = false;
        return;
    }
    QPainter painter(button);
    (void)RecallSafeButton::paintJump(painter, button, QPoint(11, 9));
    returnConsumed = true;
}

}  // namespace ZORVAN
