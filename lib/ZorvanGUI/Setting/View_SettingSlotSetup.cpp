/*
 * Draws and drives the slot setup screen: a pane for the current device, a sortable loudspeaker
 * list with its row cells, an information pop-up and a two-LED blink indicator. The pane and the
 * tab marks read device items from one slot record at paint time through slotInfo and itemValue,
 * so showing a new state takes only a repaint. Sorting or switching the list mode runs in a fixed
 * order: locateSelection remembers the selected name and its screen position, the list changes,
 * and refreshLoudspeakerList sorts it and restores both. Row cells read mute state from their own
 * record pointer and send identify and mute requests through their control object.
 */
#include "View_SettingSlotSetup.h"

#include "SaveLoadSlotLooks.h"
#include "Service/SlotKLMItemCacheList.h"
#include "ZorvanWidgetFactory.h"

#include "CSlotSetupUiInfo_QB48K.h"
#include "ZorvanUserLevel.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "hlib_version.h"
#include "wmsg_WarningManager.h"
#include "wmsg_WarningMessageTable.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimeLine>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ZORVAN {

namespace {

constexpr HResult kSssFail = 0x80000000u;
// Function number given to the user-level check before a mute press is accepted.
constexpr std::uint32_t kSlotSetupFunction = 16;

// One alert code of a device item and the identifier of its text in the warning message table. A
// code without a row, such as 0, raises no alert.
struct SssAlertRow {
    std::uint32_t code;
    const char* id;
};
// Matched against item 9. This group is consulted before the online test in alertText, so it is
// the one group that can report on a device that is not online.
const SssAlertRow kSssGroup400[] = {{1, "WMID_DANTE_SYS_UNITID_DUPLICATE"},
                                 {2, "WMID_DANTE_SYS_VIRSION"},
                                 {3, "WMID_DANTE_SYS_VIRSION"}};
// Matched against item 12 of an online device. Codes missing here, such as 5, fall through to the
// groups of lower priority.
const SssAlertRow kSssGroup300[] = {{3, "WMID_DANTE_SYS_INT_ERR"},          {4, "WMID_DANTE_SYS_MACADDR_ERR"},
                                 {6, "WMID_DANTE_SYS_MEM_ERR"},          {7, "WMID_DANTE_SYS_UNITID_DUPLICATE"},
                                 {8, "WMID_DANTE_SYS_DIP_SWITCH"},       {9, "WMID_DANTE_SYS_VIRSION"},
                                 {10, "WMID_DANTE_SYS_OVERFLOW"},        {11, "WMID_DANTE_SYS_SETTING_MISMATCH"}};
// Matched against item 13 of an online device. Pairs of codes share a text: 6 and 10, and 8 and
// 12.
const SssAlertRow kSssGroup200[] = {{2, "WMID_DANTE_SYNC_SYNC"},           {3, "WMID_DANTE_SYNC_WORDCLOCK"},
                                 {6, "WMID_DANTE_SYNC_DONOT_GIGA"},     {10, "WMID_DANTE_SYNC_DONOT_GIGA"},
                                 {8, "WMID_DANTE_SYNC_SECONDARY_ERROR"}, {12, "WMID_DANTE_SYNC_SECONDARY_ERROR"}};
const SssAlertRow kSssGroup100[] = {{1, "WMID_DANTE_PATCH_MODIFIED"}};

// Looks the code up in one group and replaces the text only if the group's priority beats the best
// so far. With groups tried in the order 400, 300, 200, 100, the first hit therefore stays: after
// a 300 hit, a matching 200 code changes nothing. The priority is recorded even when the message
// table has no text for the identifier.
template <std::size_t N>
void sssPickAlert(const SssAlertRow (&rows)[N], std::uint32_t code, int priority, int* best, QString* text)
{
    for (const SssAlertRow& row : rows) {
        if (row.code == code) {
            if (priority > *best) {
                *best = priority;
                *text = View_SettingSlotSetup::warningText(row.id);
            }
            return;
        }
    }
}

QString sssBytes(std::uint32_t v, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i) {
        parts << QString::number((v >> (8 * i)) & 0xFFu);
    }
    return parts.join(QLatin1Char('.'));
}

// Draws a centred text over a picture. Both the normal and the handled background get the same
// picture, so the caller must already have chosen the right one for the button's state.
void sssDrawFace(QPainter& painter, const QRect& rect, const QString& text, std::int32_t font, const char* color,
                 const QString& image, bool handled)
{
    // The style holds raw pointers into this array, so it has to stay alive until drawFace
    // returns.
    const QByteArray path = image.toLatin1();
    UIWidgets::FaceStyle style;
    style.fontId = font;
    style.textColor = QColor(QLatin1String(color));
    style.backgroundType = 3;
    style.background = path.constData();
    style.backgroundHandled = path.constData();
    (void)UIWidgets::drawFace(painter, rect, Qt::AlignCenter, text, style, handled);
}

}  // namespace

// ---- Rack pane ---------------------------------------------------------------------

View_SettingSlotSetup::View_SettingSlotSetup(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractSetting(info, parent)
{
    setObjectName(QStringLiteral("View_SettingSlotSetup"));
    // The words of the setup menu's button that opens the screen, in the
    // console's title font as the preference screen's title.
    (void)setTitle(QStringLiteral("Slot Setup"));
    // The title label can be missing, in which case only the font change is skipped.
    if (UIWidgets::PALabel* title = titleLabel()) {
        (void)title->setFontId(kTitleFont);
    }
}

View_SettingSlotSetup::~View_SettingSlotSetup() = default;

// A record set on the screen takes precedence; otherwise the shared instance is used. Every read
// and unit request of the screen goes through this choice.
ISlotSetupUiInfo_QB48K* View_SettingSlotSetup::slotRecord() const
{
    return record != nullptr ? record : &CSlotSetupUiInfo_QB48K::getInstance();
}

// Translates a tab number to the device number used for item lookups. Tab 3 stands for the
// loudspeakers as a group, which alertText and isDeviceLocked treat separately; an unknown tab
// falls back to device 0.
std::int32_t View_SettingSlotSetup::deviceOfTab(std::int32_t tab)
{
    switch (tab) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return kAllLoudspeakers;
    default:
        return 0;
    }
}

// Reads one item of a device. A missing record, a device outside 0..kLastDevice and a failed read
// all give the same default HVariant, so callers check the type rather than an error code.
HVariant View_SettingSlotSetup::slotInfo(std::int32_t device, std::int32_t item) const
{
    ISlotSetupUiInfo_QB48K* r = slotRecord();
    HVariant value;
    if (r == nullptr || device < 0 || device > kLastDevice || hlib_failed(r->getItem(device, item, &value))) {
        return HVariant();
    }
    return value;
}

// Reads an integer item and turns whatever can't be used into 0: a missing value, another type, or
// a number above maximum. With maximum 2, a stored 3 reads as 0, and so does -1, which becomes
// 0xFFFFFFFF in the unsigned conversion. Callers therefore can't tell a real 0 from a failed read.
std::uint32_t View_SettingSlotSetup::itemValue(std::int32_t device, std::int32_t item, std::uint32_t maximum) const
{
    const HVariant v = slotInfo(device, item);
    if (v.getType() != HVariant::Int32 && v.getType() != HVariant::UInt32) {
        return 0;
    }
    const auto n = static_cast<std::uint32_t>(v.toInt());
    return n <= maximum ? n : 0;
}

// Online means item 6 is exactly 2. The device range is tested first, so a device number outside
// the rack, such as a loudspeaker group, is never online here.
bool View_SettingSlotSetup::isOnline(std::int32_t device) const
{
    return device >= 0 && device < SLOT_RACK_COUNT && itemValue(device, 6, 2) == 2;
}

// Finds the message template by exact identifier, the first match winning. An unknown identifier
// or a row without a template gives an empty text, which the tab painting takes as "no alert".
QString View_SettingSlotSetup::warningText(const char* id)
{
    std::uint32_t count = 0;
    const WMSG::WarningMessageEntry* rows = WMSG::warningMessageTable(&count);
    for (std::uint32_t i = 0; rows != nullptr && i < count; ++i) {
        if (rows[i].identifier != nullptr && std::strcmp(rows[i].identifier, id) == 0) {
            return rows[i].messageTemplate != nullptr ? QString::fromUtf8(rows[i].messageTemplate) : QString();
        }
    }
    return QString();
}

// Gives the one alert text to show for a device, or an empty text. For a rack device the groups
// compete by priority: item 12 at 4 together with item 13 at 2 yields the text for item 12, since
// 300 beats 200. For the loudspeaker group, one loudspeaker with item 24 at 2 and a non-zero item
// 37 is enough for a general text.
QString View_SettingSlotSetup::alertText(std::int32_t device) const
{
    if (device >= 0 && device < SLOT_RACK_COUNT) {
        int best = 0;
        QString text;
        sssPickAlert(kSssGroup400, itemValue(device, 9, 3), 400, &best, &text);
        if (best > 0) {
            return text;
        }
        // Items 12, 13 and 7 count only while the device is online; this test has to stay after
        // the item 9 lookup, which applies in either case.
        if (!isOnline(device)) {
            return QString();
        }
        sssPickAlert(kSssGroup300, itemValue(device, 12), 300, &best, &text);
        sssPickAlert(kSssGroup200, itemValue(device, 13, 0xFF), 200, &best, &text);
        sssPickAlert(kSssGroup100, itemValue(device, 7, 2), 100, &best, &text);
        return text;
    }
    if (device == kAllLoudspeakers) {
        for (std::int32_t d : loudspeakers) {
            if (itemValue(d, 24, 2) == 2 && itemValue(d, 37) != 0) {
                return QStringLiteral("Alert occurred");
            }
        }
    }
    return QString();
}

// The loudspeaker group counts as locked as soon as one loudspeaker with item 24 at 2 has a
// non-zero item 17. A single device is judged by item 17 alone, whether or not it is online.
bool View_SettingSlotSetup::isDeviceLocked(std::int32_t device) const
{
    if (device == kAllLoudspeakers) {
        return std::any_of(loudspeakers.begin(), loudspeakers.end(),
                           [this](std::int32_t d) { return itemValue(d, 24, 2) == 2 && itemValue(d, 17) != 0; });
    }
    return device >= 0 && device <= kLastDevice && itemValue(device, 17) != 0;
}

// Enrolment is item 19 of the card device at 2 or 3. It both changes the quick config button's
// face and triggers the warning in releasedButtonQuickConfig.
bool View_SettingSlotSetup::isDanteDomainEnrolled() const
{
    const std::uint32_t state = itemValue(kCardDevice, 19, 3);
    return state == 2 || state == 3;
}

// Turns a version item into text in the layout that item uses: 10 through the library's version
// formatter, 14 and 15 as four bytes, 16 as three. A device that is not online shows kNoVersion,
// while an online device with a non-integer value or an unlisted item shows nothing.
QString View_SettingSlotSetup::versionText(std::int32_t device, std::int32_t item) const
{
    if (!isOnline(device)) {
        return QLatin1String(kNoVersion);
    }
    const HVariant v = slotInfo(device, item);
    if (v.getType() != HVariant::Int32 && v.getType() != HVariant::UInt32) {
        return QString();
    }
    const auto n = static_cast<std::uint32_t>(v.toInt());
    switch (item) {
    case 10: {
        char buffer[32] = {};
        return hlib_failed(hlib_versionToText(buffer, sizeof(buffer), n)) ? QString() : QString::fromLatin1(buffer);
    }
    case 14:
    case 15:
        return sssBytes(n, 4);
    case 16:
        return sssBytes(n, 3);
    default:
        return QString();
    }
}

// Index into the face table of paintEventQuickConfigButton: 0 when off, 1 when on, and 2 when on
// while the domain is enrolled or item 3 of the card device is 1 or 3. The result must stay within
// 0..2, because the painter indexes its table without a check.
std::int32_t View_SettingSlotSetup::quickConfigFace(bool on) const
{
    if (!on) {
        return 0;
    }
    const std::uint32_t card = itemValue(kCardDevice, 3, 3);
    return isDanteDomainEnrolled() || card == 1 || card == 3 ? 2 : 1;
}

// Paints the on or off picture by the online state of the current device, dimmed when the widget
// is disabled. A widget that is not a PABase is left unconsumed.
void View_SettingSlotSetup::paintPaneImage(UIWidgets::PAWidget& widget, const char* on, const char* off,
                                           bool& returnConsumed)
{
    if (qobject_cast<UIWidgets::PABase*>(&widget) == nullptr) {
        returnConsumed = false;
        return;
    }
    QPainter painter(&widget);
    if (!widget.isEnabled()) {
        painter.setOpacity(0.3);
    }
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QLatin1String(isOnline(currentDevice()) ? on : off));
    returnConsumed = true;
}

void View_SettingSlotSetup::paintEventPexLedBackground(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    paintPaneImage(widget, ":/Setting/Slot/slot_system_sync_title_on", ":/Setting/Slot/slot_system_sync_title_off",
                   returnConsumed);
}

void View_SettingSlotSetup::paintEventPexLogo(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    paintPaneImage(widget, ":/Setting/Slot/slot_logo_on", ":/Setting/Slot/slot_logo_off", returnConsumed);
}

// Shared painting of the pane's labels: the label's own text over a picture chosen by the caller.
// Opacity is set before drawing, so a disabled label dims both picture and text.
void View_SettingSlotSetup::paintPaneLabel(UIWidgets::PAWidget& widget, const QString& image, double disabledOpacity,
                                           bool& returnConsumed)
{
    auto* label = qobject_cast<UIWidgets::PALabel*>(&widget);
    if (label == nullptr) {
        returnConsumed = false;
        return;
    }
    QPainter painter(label);
    if (!label->isEnabled()) {
        painter.setOpacity(disabledOpacity);
    }
    sssDrawFace(painter, painter.viewport(), label->text(), 1, "#b4b4b4", image, false);
    returnConsumed = true;
}

void View_SettingSlotSetup::paintEventPexQuickConfig(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    const std::int32_t device = currentDevice();
    // An offline device is forced to 0 and so shows the off picture, whatever its item 7 holds.
    const std::uint32_t state = isOnline(device) ? itemValue(device, 7, 2) : 0;
    const QString image = state == 1   ? QStringLiteral(":/Setting/Slot/slot_quickconfig_error")
                          : state == 2 ? QStringLiteral(":/Setting/Slot/slot_quickconfig_on")
                                       : QStringLiteral(":/Setting/Slot/slot_quickconfig_off");
    paintPaneLabel(widget, image, 0.3, returnConsumed);
}

void View_SettingSlotSetup::paintEventPex48VMaster(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    const std::int32_t device = currentDevice();
    const bool on = isOnline(device) && itemValue(device, 11, 1) != 0;
    paintPaneLabel(widget, on ? QStringLiteral(":/Setting/Slot/slot_48v_on") : QStringLiteral(":/Setting/Slot/slot_48v_off"),
                   0.5, returnConsumed);
}

// Shared by the four version fields, which differ only in the item number they pass. The text is
// worked out on each paint for the device current at that moment.
void View_SettingSlotSetup::paintVersion(UIWidgets::PAWidget& widget, std::int32_t item, bool& returnConsumed)
{
    QPainter painter(&widget);
    if (!widget.isEnabled()) {
        painter.setOpacity(0.3);
    }
    (void)UIWidgets::drawText(painter, painter.viewport(), versionText(currentDevice(), item) + QStringLiteral("    "),
                              1, QColor(QStringLiteral("#b4b4b4")), Qt::AlignRight | Qt::AlignVCenter);
    returnConsumed = true;
}

void View_SettingSlotSetup::paintEventVerBk2Halvex(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    paintVersion(widget, 16, returnConsumed);
}

void View_SettingSlotSetup::paintEventVerBk2Firm(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    paintVersion(widget, 15, returnConsumed);
}

void View_SettingSlotSetup::paintEventVerBk2Soft(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    paintVersion(widget, 14, returnConsumed);
}

void View_SettingSlotSetup::paintEventVerPexFirm(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    paintVersion(widget, 10, returnConsumed);
}

// Paints a device tab button with its marks. The tab number comes from the button's tag, so these
// marks describe the tab's own device and not the one currently shown in the pane.
void View_SettingSlotSetup::paintEventUnitIDButton(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        return;
    }
    // The face first, then the marks over it.
    QPainter painter(button);
    // A negative state is raised to 0, so the first state's face is used instead of an invalid
    // index.
    const UIWidgets::StateFace* face = button->stateFaceAt(std::max(0, button->state()));
    if (face != nullptr) {
        (void)UIWidgets::drawFace(painter, button->rect(), Qt::AlignCenter, button->text(), face->face,
                                  button->isHandled());
    }
    // Set only after the face is drawn, so this opacity affects just the error and padlock marks.
    if (!button->isEnabled()) {
        painter.setOpacity(0.3);
    }
    const std::int32_t device = deviceOfTab(static_cast<std::int32_t>(button->tag()));
    if (!alertText(device).isEmpty()) {
        (void)UIWidgets::drawPixmap(painter, QPoint(76, 15), QStringLiteral(":/Setting/Slot/slot_icon_error"));
    }
    if (isDeviceLocked(device)) {
        (void)UIWidgets::drawPixmap(painter, QPoint(2, 4), QStringLiteral(":/Setting/Slot/icon_padlock_red"));
    }
    returnConsumed = true;
}

void View_SettingSlotSetup::paintEventQuickConfigButton(UIWidgets::PAWidget& widget, QPaintEvent&,
                                                        bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        returnConsumed = false;
        return;
    }
    // Text colour, normal picture and handled picture for each result of quickConfigFace, in that
    // order.
    static const struct {
        const char* color;
        const char* image;
        const char* handled;
    } kFaces[3] = {{"#dadada", ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
                   {"#1c1c1c", ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"},
                   {"#ffffff", ":/Common/Button/bt_orange", ":/Common/Button/bt_orange_handled"}};
    // The model value decides when there is one; the button's own state is only the fallback, so
    // the face can differ from isOn() while the two disagree.
    const bool on = modelData(2) != nullptr ? boolValue(2) : button->isOn();
    const auto& f = kFaces[quickConfigFace(on)];
    QPainter painter(button);
    if (!button->isEnabled()) {
        painter.setOpacity(0.3);
    }
    sssDrawFace(painter, painter.viewport(), button->text(), 13, f.color,
                QLatin1String(button->isHandled() ? f.handled : f.image), button->isHandled());
    returnConsumed = true;
}

// Starts identifying the current device by sending 1 to its unit; the release handler sends 0. The
// state is rebuilt with a dark text colour and the same pictures, since the colour is part of the
// state and can't follow the press by itself.
void View_SettingSlotSetup::pressedButtonIdentify(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    (void)pButton->clearStates();
    (void)pButton->addState(HVariant(std::int32_t(0)), 13, "#181818", nullptr, nullptr, 3,
                            ":/Setting/Slot/slot_identify_off", ":/Setting/Slot/slot_identify_on_handled");
    if (ISlotSetupUiInfo_QB48K* r = slotRecord()) {
        (void)r->requestUnit(currentDevice(), HVariant(std::int32_t(1)));
    }
}

// Counterpart of the press: restores the light text colour and sends 0. The device is read again
// here, so the stop request goes to whichever device is current at release.
void View_SettingSlotSetup::releasedButtonIdentify(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    (void)pButton->clearStates();
    (void)pButton->addState(HVariant(std::int32_t(0)), 13, "#dadada", nullptr, nullptr, 3,
                            ":/Setting/Slot/slot_identify_off", ":/Setting/Slot/slot_identify_on_handled");
    if (ISlotSetupUiInfo_QB48K* r = slotRecord()) {
        (void)r->requestUnit(currentDevice(), HVariant(std::int32_t(0)));
    }
}

// Only warns when quick config is on while the domain is enrolled; it neither changes the button
// nor writes to the record.
void View_SettingSlotSetup::releasedButtonQuickConfig(UIWidgets::PAButton* pButton)
{
    if (pButton != nullptr && pButton->isOn() && isDanteDomainEnrolled()) {
        (void)WMSG::showWarning("WMID_DANTE_QUICKCONFIG_DISABLED");
    }
}

void View_SettingSlotSetup::releasedButtonInformation(UIWidgets::PAButton* pButton)
{
    if (pButton != nullptr) {
        if (UIWidgets::IGUISystem* gui = guiSystem()) {
            (void)gui->openView(QStringLiteral("View_SettingSlotInformation"), QVariantMap(), true);
        }
    }
}

void View_SettingSlotSetup::delegatePanelButtonPress(UIWidgets::HUIButtonEvent&, bool& isConsume) { isConsume = false; }

// The painters fetch the current device themselves, so a repaint is all a changed selection needs.
void View_SettingSlotSetup::changeSeleted() { update(); }

// ---- Loudspeaker list ----------------------------------------------------------------

void View_SettingSlotSetup::paintListBackground(UIWidgets::PAWidget& widget, QPaintEvent&, bool&)
{
    QPainter painter(&widget);
    (void)UIWidgets::drawNinePatch(painter, widget.rect(), QStringLiteral(":/Setting/Slot/slot_klm_list_cell"), 0, 0,
                                   0, 0);
}

// Paints a list header and, on the column the list is sorted by, the direction mark. Tags 0 and 1
// stand for sort columns 1 and 2, each with its own mark position; tag 2 is a header without a
// mark, and another tag is left unconsumed.
void View_SettingSlotSetup::paintListHeaderButton(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        returnConsumed = false;
        return;
    }
    std::int32_t column = 0;
    int markX = 0;
    switch (button->tag()) {
    case 0:
        column = 1;
        markX = 261;
        break;
    case 1:
        column = 2;
        markX = 116;
        break;
    case 2:
        break;
    default:
        returnConsumed = false;
        return;
    }
    const bool pressed = button->isPressed();
    QPainter painter(button);
    painter.fillRect(button->rect(), QColor(pressed ? QStringLiteral("#191919") : QStringLiteral("#242424")));
    if (!button->isEnabled()) {
        painter.setOpacity(0.3);
    }
    (void)UIWidgets::drawText(painter, button->rect().adjusted(6, 0, 0, 0), button->text(), 12,
                              QColor(pressed ? QStringLiteral("#585858") : QStringLiteral("#9CA815")), Qt::AlignCenter);
    // Column 0 means "no sort column", so it must be ruled out before the comparison, or the third
    // header could match a list whose sort column is 0.
    if (column != 0 && loudspeakerList != nullptr && column == loudspeakerList->sortColumn()) {
        QString mark = loudspeakerList->sortDirection() ? QStringLiteral(":/Service/Scene/scn_title_sort_down")
                                                        : QStringLiteral(":/Service/Scene/scn_title_sort_up");
        if (pressed) {
            mark += QStringLiteral("_handled");
        }
        (void)UIWidgets::drawPixmap(painter, QPoint(markX, 18), mark);
    }
}

// Finds the first row whose display text equals the name, or -1; of rows with equal names the
// upper one is taken. The visible flag is set only if the whole row lies inside the table: for a
// height of 300 and a pitch of 50 at offset 100, row tops from 100 to 350 count as visible.
int View_SettingSlotSetup::locateLoudspeakerRow(const QString& name, bool* visible) const
{
    *visible = false;
    if (loudspeakerList == nullptr) {
        return -1;
    }
    for (std::size_t i = 0; i < loudspeakerList->rows.size(); ++i) {
        const HVariant& v = loudspeakerList->rows[i].displayValue();
        // A row without a text is compared as an empty string, which keeps a null pointer out of
        // the conversion.
        if (QString::fromUtf8(v.toString() != nullptr ? v.toString() : "") == name) {
            if (loudspeakerTable != nullptr) {
                const int top = static_cast<int>(i) * kRowPitch;
                const int offset = loudspeakerTable->offsetValue();
                *visible = offset <= top && top <= offset + loudspeakerTable->height() - kRowPitch;
            }
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Captures the selection before the list changes: its name, its distance from the table's upper
// edge, and whether it was found. Rows move when the list is sorted, so the name, not the index,
// is what survives. Both the list and the table must exist; the two callers check that first.
void View_SettingSlotSetup::locateSelection(QString* name, int* relative, bool* found)
{
    std::int32_t at = -1;
    const SlotKLMItemCache& row = loudspeakerList->selected(&at);
    const HVariant& v = const_cast<SlotKLMItemCache&>(row).displayValue();
    *name = at >= 0 && v.toString() != nullptr ? QString::fromUtf8(v.toString()) : QString();
    bool visible = false;
    const int index = name->isEmpty() ? -1 : locateLoudspeakerRow(*name, &visible);
    *found = index >= 0;
    *relative = -1;
    if (*found) {
        // For a visible row the distance is simply its top minus the scroll offset: top 500 at
        // offset 400 gives 100. The old index is then deselected, because after sorting it may
        // belong to another loudspeaker.
        const int top = index * kRowPitch;
        *relative = visible ? top - loudspeakerTable->offsetValue() : top - 102 - loudspeakerTable->offsetValue();
        (void)loudspeakerTable->deselect(index);
    }
}

// Sorts by the pressed header and keeps the selected loudspeaker selected. The selection has to be
// located before the new sort key is applied. All headers are repainted afterwards, since the mark
// may move from one to another.
void View_SettingSlotSetup::releaseListHeaderButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr || loudspeakerTable == nullptr || loudspeakerList == nullptr) {
        return;
    }
    QString name;
    int relative = -1;
    bool found = false;
    locateSelection(&name, &relative, &found);
    const std::int32_t column = pButton->tag() == 0 ? 1 : (pButton->tag() == 1 ? 2 : 0);
    // Pressing the current column flips its direction, while a different column starts ascending:
    // column 1 ascending, then tag 0 gives descending, and tag 1 after that gives column 2
    // ascending.
    const bool descending = column == loudspeakerList->sortColumn() && !loudspeakerList->sortDirection();
    (void)loudspeakerList->pushSortKey(column, descending);
    (void)refreshLoudspeakerList(loudspeakerTable->offsetValue(), !name.isEmpty(), name, relative, found);
    for (UIWidgets::PAButton* b : headerButtons) {
        if (b != nullptr) {
            b->update();
        }
    }
}

void View_SettingSlotSetup::releaseVersionButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr || loudspeakerTable == nullptr || loudspeakerList == nullptr) {
        return;
    }
    // The selection is read before the mode change rebuilds the rows (which
    // drops every selection), so that the selected loudspeaker is found again.
    QString name;
    int relative = -1;
    bool found = false;
    locateSelection(&name, &relative, &found);
    (void)loudspeakerList->setMode(pButton->isOn());
    (void)refreshLoudspeakerList(loudspeakerTable->offsetValue(), !name.isEmpty(), name, relative, found);
}

// Sorts the list, matches the table's cell count to it, then reselects the named row and restores
// the scroll position. The index is looked up only after sorting, because earlier indexes no
// longer apply. Without a name, or if the name is gone, the given offset is used unchanged. Fails
// with 0x80000000 if the table or list is missing.
HResult View_SettingSlotSetup::refreshLoudspeakerList(int offset, bool hasName, const QString& name, int relative,
                                                      bool found)
{
    if (loudspeakerTable == nullptr || loudspeakerList == nullptr) {
        return kSssFail;
    }
    (void)loudspeakerList->sort();
    (void)loudspeakerTable->setCellCount(static_cast<int>(loudspeakerList->rows.size()));
    int newOffset = offset;
    if (hasName) {
        bool visible = false;
        const int index = locateLoudspeakerRow(name, &visible);
        if (index >= 0) {
            (void)loudspeakerTable->setSelected(index, false);
            const int top = index * kRowPitch;
            // A relative value of -1 means that no earlier screen position is known, so the offset
            // follows from the row's new place alone.
            if (relative == -1) {
                newOffset = visible ? top : top - 102;
            } else if (found) {
                const int limit = loudspeakerTable->height() - kRowPitch;
                // Keeps the row at its former height on the screen. With relative 100, a new top
                // of 900 gives offset 800, while a new top of 50 gives 0, as the list can't start
                // above its first row. A distance that would push the row past the lower edge is
                // replaced by 102.
                const int rel = relative > limit ? 102 : relative;
                newOffset = top < rel ? 0 : top - rel;
            }
        }
    }
    loudspeakerTable->setOffsetValue(newOffset);
    update();
    (void)loudspeakerTable->updateVisibleCells();
    return 0;
}

// Passes a pressed cell on to the table unless its row is already the selected one, which avoids
// selecting the same row again. Without a list the current row counts as -1, so the press goes
// through.
void View_SettingSlotSetup::selectedCell(UIWidgets::PAWidget*, UIWidgets::hsize32_t index)
{
    std::int32_t at = -1;
    if (loudspeakerList != nullptr) {
        (void)loudspeakerList->selected(&at);
    }
    if (static_cast<std::int32_t>(index) != at && loudspeakerTable != nullptr) {
        (void)loudspeakerTable->setSelected(static_cast<int>(index), false);
    }
}

// ---- Slot information pop-up -----------------------------------------------------------

View_SettingSlotInformation::View_SettingSlotInformation(UIWidgets::ViewInfo* info, QWidget* parent)
    : ZorvanView(info, parent)
{
    setObjectName(QStringLiteral("View_SettingSlotInformation"));
}

View_SettingSlotInformation::~View_SettingSlotInformation() = default;

void View_SettingSlotInformation::onClose(UIWidgets::PAButton*) { closeInformation(); }

// Closes the pop-up by its layer and view name, so both strings must match those the view is
// opened under.
void View_SettingSlotInformation::closeInformation()
{
    if (UIWidgets::IGUISystem* gui = guiSystem()) {
        (void)gui->closeView(QStringLiteral("LayerHelp"), QStringLiteral("View_SettingSlotInformation"), false);
    }
}

// ---- Loudspeaker row -----------------------------------------------------------------

Widget_SlotKLMListCell::Mute4StateButton::Mute4StateButton(QWidget* parent) : UIWidgets::PAButton(parent, 2)
{
    setTextFlags(Qt::AlignCenter);
    (void)setMuteState(0);
}

// Shows one of four mute faces: 0 not muted, 1 not muted with a request pending, 2 muted, 3 muted
// with a request pending. The pending faces already use the colour of the requested state: 1 is
// red and 3 is the off colour. A state outside 0..3 is refused and leaves the button as it was,
// which also protects the table index.
HResult Widget_SlotKLMListCell::Mute4StateButton::setMuteState(std::int32_t state)
{
    static const char* const kFaces[4][2] = {
        {":/Common/Button/bt_off", ":/Common/Button/bt_red_handled"},
        {":/Common/Button/bt_red_handled", ":/Common/Button/bt_red_handled"},
        {":/Common/Button/bt_red", ":/Common/Button/bt_off_handled"},
        {":/Common/Button/bt_off_handled", ":/Common/Button/bt_off_handled"}};
    if (state < 0 || state > 3) {
        return kSssFail;
    }
    m_state = state;
    (void)clearStates();
    (void)addState(HVariant(std::int32_t(0)), 13, "#dadada", nullptr, nullptr, 3, kFaces[state][0], kFaces[state][1]);
    update();
    return 0;
}

// Builds the row from the widget table and then adds the mute button by hand, since it needs its
// own class with four states. The factory has to run before findChild, or the identify button
// would not be there to connect. The buttons are children of the cell and are deleted with it.
Widget_SlotKLMListCell::Widget_SlotKLMListCell(QWidget* parent) : ZorvanTableCell(parent)
{
    resize(726, View_SettingSlotSetup::kRowPitch);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, SaveLoadSlotLooks::klmListCellTable());
    m_identify = findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonCellIdentify"));
    if (m_identify != nullptr) {
        (void)connect(m_identify, &UIWidgets::PAButton::pressed, this, &Widget_SlotKLMListCell::pressedButtonIdentify);
        (void)connect(m_identify, &UIWidgets::PAButton::released, this,
                      &Widget_SlotKLMListCell::releasedButtonIdentify);
    }
    m_mute = new Mute4StateButton(this);
    m_mute->setObjectName(QStringLiteral("ButtonCellMute"));
    m_mute->setText(QStringLiteral("Mute"));
    m_mute->setGeometry(620, 5, 100, 42);
    (void)connect(m_mute, &UIWidgets::PAButton::pressed, this, &Widget_SlotKLMListCell::pressedButtonMute);
    (void)connect(m_mute, &UIWidgets::PAButton::released, this, &Widget_SlotKLMListCell::releasedButtonMute);
}

Widget_SlotKLMListCell::~Widget_SlotKLMListCell() = default;

// Null both for a cell without an item and for an item of another type, so callers need a single
// check.
SlotKLMItemCache* Widget_SlotKLMListCell::loudspeakerRow() const { return dynamic_cast<SlotKLMItemCache*>(item()); }

// Tells whether the row has a unit, and gives its device number and its zero-based loudspeaker
// index: a unitSlot of kFirstUnit + 3 gives index 3. The outputs are left untouched when it
// returns false.
bool Widget_SlotKLMListCell::isLoudspeakerRow(std::int32_t* device, std::int32_t* index) const
{
    const SlotKLMItemCache* row = loudspeakerRow();
    if (row == nullptr || row->unitSlot < SlotKLMItemCache::kFirstUnit ||
        row->unitSlot >= SlotKLMItemCache::kNoUnit) {
        return false;
    }
    *device = row->unitSlot;
    *index = row->unitSlot - SlotKLMItemCache::kFirstUnit;
    return true;
}

// Reads item 36 of the device. A missing record, a failed read or a non-integer value counts as
// not muted.
bool Widget_SlotKLMListCell::isMuted(std::int32_t device) const
{
    HVariant v;
    if (record == nullptr || hlib_failed(record->getItem(device, 36, &v)) ||
        (v.getType() != HVariant::Int32 && v.getType() != HVariant::UInt32)) {
        return false;
    }
    return v.toInt() != 0;
}

// Chooses the face from the recorded mute state and the pending flag: muted gives 2, or 3 when
// pending; otherwise 0, or 1 when pending. A row without a unit is shown as not muted.
HResult Widget_SlotKLMListCell::updateMuteButton(bool pending)
{
    if (m_mute == nullptr) {
        return kSssFail;
    }
    std::int32_t device = 0;
    std::int32_t index = 0;
    const bool muted = isLoudspeakerRow(&device, &index) && isMuted(device);
    const HResult r = m_mute->setMuteState(muted ? (pending ? 3 : 2) : (pending ? 1 : 0));
    m_mute->update();
    return r;
}

// Rebuilds the identify button's state, because its text colour depends on the press and its
// pictures on whether the row is selected. The selection is read at this moment, so a later change
// of selection shows only after another call.
void Widget_SlotKLMListCell::setIdentifyFace(const char* textColor)
{
    if (m_identify == nullptr) {
        return;
    }
    const bool selected = isSelected();
    (void)m_identify->clearStates();
    (void)m_identify->addState(HVariant(std::int32_t(0)), 13, textColor, nullptr, nullptr, 3,
                               selected ? ":/Setting/Slot/slot_klm_list_identify_off_sel"
                                        : ":/Setting/Slot/slot_klm_list_identify_off",
                               selected ? ":/Setting/Slot/slot_klm_list_identify_on_handled_sel"
                                        : ":/Setting/Slot/slot_klm_list_identify_on_handled");
}

// The face changes on every press, but the identify request goes out only if the row has a unit
// and a control object is set.
void Widget_SlotKLMListCell::pressedButtonIdentify(UIWidgets::PAButton*)
{
    setIdentifyFace("#181818");
    std::int32_t device = 0;
    std::int32_t index = 0;
    if (control != nullptr && isLoudspeakerRow(&device, &index)) {
        (void)control->identify(device, index, true);
    }
}

void Widget_SlotKLMListCell::releasedButtonIdentify(UIWidgets::PAButton*)
{
    setIdentifyFace("#dadada");
    std::int32_t device = 0;
    std::int32_t index = 0;
    if (control != nullptr && isLoudspeakerRow(&device, &index)) {
        (void)control->identify(device, index, false);
    }
}

// Requests the opposite of the recorded mute state and shows the button as pending. Permission is
// checked first, so a user without it gets the warning whatever the row holds. The handler does
// not return the button to a settled face; that takes a later updateMuteButton(false).
void Widget_SlotKLMListCell::pressedButtonMute(UIWidgets::PAButton* pButton)
{
    if (!ZorvanUserLevelFacade().isFunctionPermitted(kSlotSetupFunction, 0)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        return;
    }
    auto* button = dynamic_cast<Mute4StateButton*>(pButton);
    std::int32_t device = 0;
    std::int32_t index = 0;
    // A handled button refuses another press. The record is required because isMuted reports false
    // without one, and the press would then request mute regardless of the real state.
    if (button == nullptr || button->isHandled() || !isLoudspeakerRow(&device, &index) || record == nullptr) {
        return;
    }
    const bool muted = isMuted(device);
    (void)updateMuteButton(true);
    if (control != nullptr) {
        (void)control->setMute(device, index, !muted);
    }
}

void Widget_SlotKLMListCell::releasedButtonMute(UIWidgets::PAButton*) {}

// Reports the press with the row number, then ignores the event so that Qt passes it on to the
// parent widget. A cell without a row stays silent; -1 would otherwise become a huge unsigned
// index.
void Widget_SlotKLMListCell::mousePressEvent(QMouseEvent* event)
{
    if (row() >= 0) {
        Q_EMIT pressed(this, static_cast<UIWidgets::hsize32_t>(row()));
    }
    event->ignore();
}

void Widget_SlotKLMListCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (row() >= 0) {
        Q_EMIT released(this, static_cast<UIWidgets::hsize32_t>(row()));
    }
    event->ignore();
}

// ---- LED indicator ---------------------------------------------------------------------

namespace {

using SssLedPattern = Widget_LedIndicator::Pattern;
// Each pattern is a frame count followed by one on or off value per frame. One cycle of the time
// line plays all frames once, so a pattern with more frames has shorter ones.
const SssLedPattern kSssLedOff = {1, {{0}}};
const SssLedPattern kSssLedOn = {1, {{1}}};
const SssLedPattern kSssLedBlink = {4, {{1, 0, 1, 0}}};
// Two flashes and then a pause: the four trailing zeros keep the LED dark for the second half of
// the cycle.
const SssLedPattern kSssLedTwice = {8, {{1, 0, 1, 0, 0, 0, 0, 0}}};
const SssLedPattern kSssLedThrice = {10, {{1, 0, 1, 0, 1, 0, 0, 0, 0, 0}}};
// Pattern of both LEDs for each mode. The first LED changes every five modes: off, on, blinking.
// The second runs through on, blinking, two flashes, three flashes and off within each five. Mode
// 7, for example, is on for the first LED and two flashes for the second.
const SssLedPattern* const kSssLedPatterns[Widget_LedIndicator::kModeCount][2] = {
    {&kSssLedOff, &kSssLedOn},       {&kSssLedOff, &kSssLedBlink},   {&kSssLedOff, &kSssLedTwice},   {&kSssLedOff, &kSssLedThrice},
    {&kSssLedOff, &kSssLedOff},      {&kSssLedOn, &kSssLedOn},       {&kSssLedOn, &kSssLedBlink},    {&kSssLedOn, &kSssLedTwice},
    {&kSssLedOn, &kSssLedThrice},    {&kSssLedOn, &kSssLedOff},      {&kSssLedBlink, &kSssLedOn},    {&kSssLedBlink, &kSssLedBlink},
    {&kSssLedBlink, &kSssLedTwice},  {&kSssLedBlink, &kSssLedThrice}, {&kSssLedBlink, &kSssLedOff}};

}  // namespace

// Null for a mode or LED outside the table; updateLed treats that as unlit.
const Widget_LedIndicator::Pattern* Widget_LedIndicator::pattern(int mode, int led)
{
    if (mode < 0 || mode >= kModeCount || led < 0 || led > 1) {
        return nullptr;
    }
    return kSssLedPatterns[mode][led];
}

Widget_LedIndicator::Widget_LedIndicator(QWidget* parent) : UIWidgets::PAWidget(parent) {}

Widget_LedIndicator::~Widget_LedIndicator() = default;

// Sets the two LED widgets and their pictures. Guarded pointers let an LED be deleted before the
// indicator. The last frames go back to -1, which no real frame equals, so the next update draws
// both LEDs.
void Widget_LedIndicator::setLeds(UIWidgets::PAWidget* a, UIWidgets::PAWidget* b, const char* off, const char* on)
{
    m_leds = {QPointer<UIWidgets::PAWidget>(a), QPointer<UIWidgets::PAWidget>(b)};
    m_off = off;
    m_on = on;
    m_lastFrame = {-1, -1};
}

// Sets one LED to the frame that the time line value falls in, and repaints only when the frame
// has changed. A disabled LED is switched to its off picture and skips the pattern.
void Widget_LedIndicator::updateLed(int led, double value)
{
    UIWidgets::PAWidget* w = m_leds[static_cast<std::size_t>(led)];
    if (w == nullptr) {
        return;
    }
    auto* base = qobject_cast<UIWidgets::PABase*>(w);
    if (!w->isEnabled()) {
        if (base != nullptr) {
            (void)base->setBackground(HVariant(std::int32_t(0)), 2, m_off);
        }
        m_lit[static_cast<std::size_t>(led)] = false;
        w->update();
        return;
    }
    const Pattern* p = pattern(m_mode, led);
    const int n = p != nullptr ? p->frames : 0;
    int frame = 0;
    // With four frames, a value of 0.6 gives 2.4 and so frame 2. A value of exactly 1.0 would give
    // frame 4, one past the end, and is held at 3. Without a time line, frame 0 is used, which
    // shows the pattern's first value steadily.
    if (m_timeLine != nullptr && n > 0) {
        frame = std::min(static_cast<int>(std::floor(value * n)), n - 1);
        frame = std::max(frame, 0);
    }
    if (frame == m_lastFrame[static_cast<std::size_t>(led)]) {
        return;
    }
    const bool lit = p != nullptr && n > 0 && p->values[static_cast<std::size_t>(frame)] != 0;
    if (base != nullptr) {
        (void)base->setBackground(HVariant(std::int32_t(0)), 2, lit ? m_on : m_off);
    }
    m_lit[static_cast<std::size_t>(led)] = lit;
    w->update();
    m_lastFrame[static_cast<std::size_t>(led)] = frame;
}

// Updates both LEDs from one value, so their patterns stay in step. The time line's own current
// value is preferred, and the argument serves only when there is no time line.
void Widget_LedIndicator::animateBlinkedLED(double currentValue)
{
    const double v = m_timeLine != nullptr ? m_timeLine->currentValue() : currentValue;
    (void)currentValue;
    updateLed(0, v);
    updateLed(1, v);
}

}  // namespace ZORVAN
