// The input page's controls: the patch buttons (drawn by the page, a
// change confirmed first while the console asks for it), the stereo link
// pop-up, the "Gain Unlink" key, the second finger on a pair's gain, the
// digital-gain keyboard and the select-all menu.
#include "View_SelChInput.h"

#include "Widget_FocusableLabel.h"
#include "Widget_PopupMenu.h"
#include "Widget_Slider.h"
#include "ZorvanPortMapping.h"

#include "ZorvanProductInfo.h"
#include "ZorvanUserLevel.h"
#include "gui_PAButton.h"
#include "gui_Painting.h"
#include "wmsg_WarningManager.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>

namespace ZORVAN {

namespace {

// True for indices 0 and 1 of the stereo kind, the two sides of one pair. patchText and the button
// painting give this pair "Playback" where other channels have a USB port.
bool scciIsFirstStereoInput(const ZorvanChInfo& channel)
{
    return channel.getKind() == ZorvanChInfo::kStIn && (channel.getIndex() == 0 || channel.getIndex() == 1);
}

// Tags of the button that selects a patch value (INPUT, USB, SLOT).
std::uint32_t scciButtonOfPatch(std::int32_t patch)
{
    // A value that is neither USB nor slot falls through to the input button. The plain tags serve
    // stereo inputs too, because patchText treats the stereo tags for input and USB just like the
    // plain ones.
    return patch == View_SelChInput::kPatchUSB    ? View_SelChInput::kTagUSBButton
           : patch == View_SelChInput::kPatchSlot ? View_SelChInput::kTagSlotButton
                                                  : View_SelChInput::kTagInputButton;
}

// The blocks of input channels of the select-all groups 0..6: first
// channel (over both blocks) and count.
struct ScciBlock {
    std::int32_t first;
    std::int32_t count;
};
// Indexed by the group from inputPortGroup and kept row for row in step with kScciMenuIcons. The
// first channel counts from 0 while the icons count from 1: {24, 8} in row 3 is channels 25 to 32.
// Groups 1 and 4 cover the same block, 33 to 40.
const ScciBlock kScciBlocks[7] = {{0, 32}, {32, 8}, {0, 24}, {24, 8}, {32, 8}, {0, 16}, {16, 16}};

// Rows 0 to 6 follow kScciBlocks; row 7 has icons without a range, for channels outside those
// groups. The columns are input, USB and slot, in the order of the 0, 1 and 2 that the menu
// handlers pass to selectAll.
const char* const kScciMenuIcons[8][3] = {
    {":/Common/ContextMenu/icon_allinput_1-32", ":/Common/ContextMenu/icon_allusb_1-32",
     ":/Common/ContextMenu/icon_allslot_1-32"},
    {":/Common/ContextMenu/icon_allinput_33-40", ":/Common/ContextMenu/icon_allusb_33-40",
     ":/Common/ContextMenu/icon_allslot_33-40"},
    {":/Common/ContextMenu/icon_allinput_1-24", ":/Common/ContextMenu/icon_allusb_1-24",
     ":/Common/ContextMenu/icon_allslot_1-24"},
    {":/Common/ContextMenu/icon_allinput_25-32", ":/Common/ContextMenu/icon_allusb_25-32",
     ":/Common/ContextMenu/icon_allslot_25-32"},
    {":/Common/ContextMenu/icon_allinput_33-40", ":/Common/ContextMenu/icon_allusb_33-40",
     ":/Common/ContextMenu/icon_allslot_33-40"},
    {":/Common/ContextMenu/icon_allinput_1-16", ":/Common/ContextMenu/icon_allusb_1-16",
     ":/Common/ContextMenu/icon_allslot_1-16"},
    {":/Common/ContextMenu/icon_allinput_17-32", ":/Common/ContextMenu/icon_allusb_17-32",
     ":/Common/ContextMenu/icon_allslot_17-32"},
    {":/Common/ContextMenu/icon_allinput", ":/Common/ContextMenu/icon_allusb", ":/Common/ContextMenu/icon_allslot"},
};

}  // namespace

// ---------------------------------------------------------------------------
// Patch buttons

QString View_SelChInput::patchText(std::uint32_t tag, bool shortForm)
{
    // The text is put together from a prefix and a rest, so the short form on the buttons and the
    // long form in the confirmation message come from one place and stay in step.
    const ZorvanChInfo& ch = m_selectedChannel;
    const bool stereoInput = ch.getKind() == ZorvanChInfo::kStIn;
    ZorvanChInfo partner;
    const int side = pairSide(&partner);
    const bool paired = side != 0;
    // Side 1 means that the partner is the lower channel and goes first. Without a pair, right
    // holds no real partner, so numbers tests paired before it uses either of them.
    const ZorvanChInfo left = side == 1 ? partner : ch;
    const ZorvanChInfo right = side == 1 ? ch : partner;
    // The port functions count from 0 and the text from 1: ports 4 and 5 of a pair read "5&6", a
    // single channel on port 4 reads "5".
    const auto numbers = [&](std::int32_t (*port)(std::int32_t, std::int32_t)) {
        if (paired) {
            return QStringLiteral("%1&%2")
                .arg(port(left.getKind(), left.getIndex()) + 1)
                .arg(port(right.getKind(), right.getIndex()) + 1);
        }
        return QString::number(port(ch.getKind(), ch.getIndex()) + 1);
    };
    QString prefix;
    QString rest;
    switch (tag) {
    case kTagInputButton:
    case kTagStereoInputButton:
        if (stereoInput) {
            prefix = QStringLiteral("STIN ");
            if (ZorvanProductInfo::getInstance().getModel(0) != ZorvanProductInfo::kModelQZRack) {
                // Both sides of a stereo input get the same number: indices 0 and 1 give 1,
                // indices 2 and 3 give 2. On the QZRack model rest stays empty, so the long form
                // is the bare prefix and the short form has no text.
                rest = QString::number((ch.getIndex() + 2) / 2);
            }
        } else {
            prefix = QStringLiteral("INPUT ");
            rest = numbers(&builtInInputPortOfChannel);
        }
        break;
    case kTagUSBButton:
    case kTagStereoUSBButton:
        if (scciIsFirstStereoInput(ch)) {
            // Leaves before the prefix is set, since this pair is named by its use and not by a
            // port number.
            return shortForm ? QStringLiteral(" ") : QStringLiteral("Playback");
        }
        prefix = QStringLiteral("USB ");
        // Past the first pair, a stereo input shows fixed port numbers; the port lookup serves the
        // other channel kinds.
        rest = stereoInput ? QStringLiteral("33&34") : numbers(&usbInputPortOfChannel);
        break;
    case kTagSlotButton:
        prefix = QStringLiteral("SLOT ");
        rest = stereoInput ? QStringLiteral("63&64") : numbers(&slotInputPortOfChannel);
        break;
    default:
        return QString();
    }
    return shortForm ? rest : prefix + rest;
}

void View_SelChInput::paintSelectInputButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                             bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        return;
    }
    // From here on the page claims the paint, so background, icon and text must all be drawn
    // below. A widget that is not a PAButton has left above with the flag untouched.
    returnConsumed = true;
    const std::uint32_t tag = button->tag();
    const bool on = button->isOn();
    const bool pressed = button->isHandled();
    // Backgrounds by the button's place in its row: off, off pressed, on,
    // on pressed.
    static const char* const kLeft[4] = {":/Common/Button/bt_l_off", ":/Common/Button/bt_l_off_handled",
                                         ":/Common/Button/bt_l_on", ":/Common/Button/bt_l_on_handled"};
    static const char* const kCentre[4] = {":/Common/Button/bt_c_off", ":/Common/Button/bt_c_off_handled",
                                           ":/Common/Button/bt_c_on", ":/Common/Button/bt_c_on_handled"};
    static const char* const kRight[4] = {":/Common/Button/bt_r_off", ":/Common/Button/bt_r_off_handled",
                                          ":/Common/Button/bt_r_on", ":/Common/Button/bt_r_on_handled"};
    // The faces join into one row. Plain USB takes the centre piece between input and slot, while
    // the stereo USB button falls through to the right-hand piece, so the two stereo buttons form
    // a closed row without a centre.
    const char* const* backgrounds = (tag == kTagInputButton || tag == kTagStereoInputButton) ? kLeft
                                     : tag == kTagUSBButton                                   ? kCentre
                                                                                              : kRight;
    // On adds 2 and pressed adds 1: a lit button under the finger takes entry 3, an unlit one
    // entry 1.
    const QString background = QLatin1String(backgrounds[(on ? 2 : 0) + (pressed ? 1 : 0)]);
    // Icons off and on.
    static const char* const kStin[2] = {":/Input/ipt_icon_stin_off", ":/Input/ipt_icon_stin_on"};
    static const char* const kInput[2] = {":/Input/ipt_icon_input_off", ":/Input/ipt_icon_input_on"};
    static const char* const kSlot[2] = {":/Input/ipt_icon_slot_off", ":/Input/ipt_icon_slot_on"};
    static const char* const kPlayback[2] = {":/Input/ipt_icon_playback_off", ":/Input/ipt_icon_playback_on"};
    static const char* const kUsb[2] = {":/Input/ipt_icon_usb_off", ":/Input/ipt_icon_usb_on"};
    const bool stereoInput = m_selectedChannel.getKind() == ZorvanChInfo::kStIn;
    // The USB icons stay chosen when no branch below matches: for the plain USB button, and for
    // the stereo one when the channel is not in the first pair.
    const char* const* icons = kUsb;
    if ((tag == kTagInputButton && stereoInput) || tag == kTagStereoInputButton) {
        icons = kStin;
    } else if (tag == kTagInputButton) {
        icons = kInput;
    } else if (tag == kTagSlotButton) {
        icons = kSlot;
    } else if (tag == kTagStereoUSBButton && scciIsFirstStereoInput(m_selectedChannel)) {
        icons = kPlayback;
    }
    const QString icon = QLatin1String(icons[on ? 1 : 0]);

    QPainter painter(button);
    const QRect r = button->rect();
    (void)UIWidgets::drawBackground(painter, r, 3, background);
    const QSize iconSize = UIWidgets::pixmapSize(icon);
    // Centres the icon vertically: in a button 40 high, an icon 24 high starts at 8.
    const int iconY = (r.height() - iconSize.height()) / 2;
    QPixmap scratch;
    const QPixmap& picture = UIWidgets::GUIResourceCache::instance().pixmap(scratch, icon);
    if (on && picture.hasAlphaChannel()) {
        // The lit icon is drawn in the dark of the text on the lit button,
        // where its own colour would not show: its shape (its alpha) filled
        // with that dark on a clear picture of its own. A picture without
        // alpha keeps its own colours rather than turn into a block.
        QImage tinted(picture.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels; without this clearing, stray alpha would end up in
        // the tinted shape.
        tinted.fill(Qt::transparent);
        {
            // The inner scope ends this painter, so the tinted picture is finished before it is
            // drawn on the button.
            QPainter tint(&tinted);
            tint.drawPixmap(0, 0, picture);
            // SourceIn takes the colour of the fill and scales it by the alpha already in the
            // picture, so clear pixels stay clear and soft edges stay soft. It has to be set after
            // the icon is drawn, because that drawing supplies the alpha.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(tinted.rect(), QColor(QStringLiteral("#181818")));
        }
        painter.drawImage(QPoint(5, iconY), tinted);
    } else {
        (void)UIWidgets::drawPixmap(painter, QPoint(5, iconY), icon);
    }
    // The icon starts at 5, and the text area begins at 5 + icon width - inset. With an icon 40
    // wide that is 40 on an input button and 35 on the others, where the text may reach further
    // over the icon's right edge.
    const int inset = (tag == kTagInputButton || tag == kTagStereoInputButton) ? 5 : 10;
    const QRect textRect(QPoint(5 + iconSize.width() - inset, 0), QPoint(r.right(), r.bottom()));
    (void)UIWidgets::drawText(painter, textRect, patchText(tag, true), 13,
                              QColor(on ? QStringLiteral("#181818") : QStringLiteral("#dadada")), 0x84);
}

// Setting returnConsumed to false holds the button's change back; the exits that leave it
// untouched let the change take its normal course. Permission is tested first, so a refused user
// gets the notice and not the confirmation.
void View_SelChInput::confirmStateChangeEvent(UIWidgets::PAButton* button, bool& returnConsumed)
{
    if (button == nullptr) {
        return;
    }
    ZorvanUserLevelFacade level;
    if (!level.isChannelOperationPermitted(m_selectedChannel, 2)) {
        // The change is refused: button and patch stay as they are.
        (void)level.notifyPermissionDenied();
        returnConsumed = false;
        return;
    }
    HVariant confirm;
    // A failed read of the setting counts like a 0: no confirmation is asked for and the button
    // acts directly.
    if (hlib_failed(valueOf(confirm, QLatin1String(kPatchConfirmationAddress))) || confirm.toInt() == 0) {
        return;
    }
    ModelFramework::IModelData* data = button->modelData(0);
    if (data == nullptr) {
        return;
    }
    const std::uint32_t tag = button->tag();
    // The stereo USB tag folds into the same patch value as the plain one, and whatever is neither
    // USB nor slot means input.
    const std::int32_t next = (tag == kTagUSBButton || tag == kTagStereoUSBButton) ? kPatchUSB
                              : tag == kTagSlotButton                             ? kPatchSlot
                                                                                  : kPatchInput;
    const std::int32_t current = patch();
    // Without this test, a press on the button already in use would ask to confirm a change such
    // as "INPUT 5 -> INPUT 5".
    if (next == current) {
        return;
    }
    const QString message = QStringLiteral("%0 -> %1")
                                .replace(QLatin1String("%0"), patchText(scciButtonOfPatch(current), false))
                                .replace(QLatin1String("%1"), patchText(tag, false));
    // The view gets the button's own data address together with the new value, because the patch
    // is written from there and not by this method.
    const QVariantMap args{{QStringLiteral("_ConfirmMode"), QStringLiteral("ChangeInputSelect")},
                           {QStringLiteral("_MMSAddress"), QString::fromUtf8(data->getAddress())},
                           {QStringLiteral("_SetValue"), static_cast<uint>(next)},
                           {QStringLiteral("_Message"), message}};
    (void)guiSystem()->openView(QStringLiteral("View_ConfirmChangePatchSelect"), args, true);
    // The button keeps its state until the confirmation writes the patch.
    returnConsumed = false;
}

// ---------------------------------------------------------------------------
// Stereo link

void View_SelChInput::rebuildStereoLink()
{
    // The old menu is disconnected and deleted before the lists change, so it cannot report an
    // index that belongs to the old lists. The guarded pointer becomes null with the deletion, and
    // an early return below leaves it so; releaseButtonStLink tests for that.
    if (m_stLinkPopup != nullptr) {
        m_stLinkPopup->disconnect(this);
        delete m_stLinkPopup.data();
    }
    // The two lists run in parallel: m_stLinkValues[i] says what item i means, in the numbering of
    // pairSide: 0 no pair, 1 partner below, 2 partner above.
    m_stLinkItems.clear();
    m_stLinkValues.clear();
    const ZorvanChInfo& ch = m_selectedChannel;
    if ((ch.getKind() != ZorvanChInfo::kInput && ch.getKind() != ZorvanChInfo::kInput2) || ch.getIndex() < 0 ||
        m_stLink == nullptr) {
        return;
    }
    const std::int32_t firstCount = ZorvanChInfo::getInputChannelCount();
    // n counts from 1 through both blocks, as the items print it: with 32 channels in the first
    // block, index 0 of kInput2 gives 33.
    const std::int32_t n = ch.getIndex() + 1 + (ch.getKind() == ZorvanChInfo::kInput2 ? firstCount : 0);
    // A pair must lie within one block. With 32 channels in the first block and 40 in total,
    // channel 32 is offered 31 & 32 but not 32 & 33, and channel 33 is offered 33 & 34.
    const std::int32_t blockFirst = n <= firstCount ? 1 : firstCount + 1;
    const std::int32_t blockLast = n <= firstCount ? firstCount : ZorvanChInfo::getInputChannelTotal();
    m_stLinkItems.append(QStringLiteral("OFF"));
    m_stLinkValues.push_back(0);
    if (n - 1 >= blockFirst) {
        m_stLinkItems.append(QStringLiteral("CH%1 & %2").arg(n - 1).arg(n));
        m_stLinkValues.push_back(1);
    }
    if (n + 1 <= blockLast) {
        m_stLinkItems.append(QStringLiteral("CH%1 & %2").arg(n).arg(n + 1));
        m_stLinkValues.push_back(2);
    }
    const int side = pairSide();
    // OFF, at index 0, stays current if no entry matches the side.
    int current = 0;
    for (std::size_t i = 0; i < m_stLinkValues.size(); ++i) {
        if (m_stLinkValues[i] == side) {
            current = static_cast<int>(i);
        }
    }
    // The menu is a child of the page, so the key's place is converted to page coordinates. The
    // menu is 200 wide, hence 100 to the left of the centre; QRect::bottom is the last row inside
    // the key, hence the 1 added to start below it.
    const QRect link(m_stLink->mapTo(this, QPoint(0, 0)), m_stLink->size());
    const int height = Widget_PopupMenu::heightForItems(m_stLinkItems.size());
    m_stLinkPopup = new Widget_PopupMenu(this, QRect(link.center().x() - 100, link.bottom() + 1, 200, height),
                                         m_stLinkItems, current);
    (void)m_stLinkPopup->setNozzle(1, -1);
    m_stLinkPopup->hide();
    (void)connect(m_stLinkPopup.data(), &Widget_PopupMenu::selected, this, &View_SelChInput::selectedStLink);
    // The lookup is valid for every channel that gets here, because OFF has been added and current
    // comes from the parallel list.
    m_stLink->setText(m_stLinkItems.at(current));
    m_stLink->update();
}

void View_SelChInput::releaseButtonStLink(UIWidgets::PAButton* /*button*/)
{
    if (m_stLinkPopup == nullptr) {
        return;
    }
    // The current entry is worked out again at each opening, since the pairing may have changed
    // after the menu was built.
    int current = 0;
    const int side = pairSide();
    for (std::size_t i = 0; i < m_stLinkValues.size(); ++i) {
        if (m_stLinkValues[i] == side) {
            current = static_cast<int>(i);
        }
    }
    (void)m_stLinkPopup->setCurrentIndex(current);
    (void)m_stLinkPopup->popup(true);
}

void View_SelChInput::selectedStLink(int32_t selectedIndex)
{
    // An index outside the present list is dropped, so the lookup below stays within
    // m_stLinkValues.
    if (selectedIndex < 0 || static_cast<std::size_t>(selectedIndex) >= m_stLinkValues.size()) {
        return;
    }
    const ZorvanChInfo channel = m_selectedChannel;
    const int value = m_stLinkValues[static_cast<std::size_t>(selectedIndex)];
    if (value == 0) {
        (void)m_linkControl.unpair(channel);
        return;
    }
    // The partner is an index within the channel's own kind. For index 4 of the first block, CH5,
    // value 1 gives 3 ("CH4 & 5") and value 2 gives 5 ("CH5 & 6"). The upper end is not tested
    // here: it rests on rebuildStereoLink offering no value 2 for the last channel of a block.
    const std::int32_t partner = value == 1 ? channel.getIndex() - 1 : channel.getIndex() + 1;
    if (partner < 0) {
        return;
    }
    (void)m_linkControl.pair(channel, ZorvanChInfo(channel.getKind(), partner));
}

// ---------------------------------------------------------------------------
// Gain unlink

void View_SelChInput::writeUnlink(const ZorvanChInfo& channel, std::uint32_t on)
{
    const QString address = gainUnlinkAddress(channel);
    // An empty address means there is nothing to write for this channel, and the call does
    // nothing.
    if (!address.isEmpty()) {
        (void)writeAddress(address, HVariant(on));
    }
}

void View_SelChInput::holdGainUnlink()
{
    // The key is given a single state, so its held look comes from replacing that state with one
    // that has the lit face; releaseGainUnlink puts the dark one back.
    if (m_gainUnlink != nullptr) {
        (void)m_gainUnlink->clearStates();
        (void)m_gainUnlink->addState(HVariant(std::int32_t(0)), 13, "#181818", nullptr, nullptr, 3,
                                     ":/Common/Button/bt_on", ":/Common/Button/bt_on");
        m_gainUnlink->update();
    }
    // The channel is remembered because the selection may move on while the key is held; the
    // release must clear the flag on the channel where it was set.
    m_unlinkChannel = m_selectedChannel;
    writeUnlink(m_unlinkChannel, 1);
}

void View_SelChInput::releaseGainUnlink()
{
    if (m_gainUnlink != nullptr) {
        (void)m_gainUnlink->clearStates();
        (void)m_gainUnlink->addState(HVariant(std::int32_t(0)), 13, "#dadada", nullptr, nullptr, 3,
                                     ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled");
        m_gainUnlink->update();
    }
    // The 0 goes to the remembered channel, not to the present selection, and without a hold
    // nothing is written. The channel is reset after this, since the write still needs it.
    if (isGainUnlinkHeld()) {
        writeUnlink(m_unlinkChannel, 0);
    }
    m_unlinkChannel = ZorvanChInfo();
}

void View_SelChInput::pressedButtonGainUnlink(UIWidgets::PAButton* /*button*/)
{
    // A hold that is still open is closed first. Otherwise holdGainUnlink would overwrite
    // m_unlinkChannel, and the earlier channel would keep its 1.
    if (isGainUnlinkHeld()) {
        releaseGainUnlink();
    }
    holdGainUnlink();
}

void View_SelChInput::releasedButtonGainUnlink(UIWidgets::PAButton* /*button*/)
{
    releaseGainUnlink();
}

void View_SelChInput::touchGainSlider(UIWidgets::PAWidget& widget, QTouchEvent& event, bool& returnConsumed)
{
    returnConsumed = false;
    // Touches are handled here while the Gain Unlink key is down; at other times the event is left
    // unconsumed.
    if (m_gainUnlink == nullptr || !m_gainUnlink->isPressed()) {
        return;
    }
    for (const QTouchEvent::TouchPoint& point : event.touchPoints()) {
        // Point 0 is the first finger, which is taken to be busy with the key, so a later one
        // moves the gain.
        if (point.id() == 0) {
            continue;
        }
        const QPoint pos = point.pos().toPoint();
        if (!widget.rect().contains(pos)) {
            continue;
        }
        // The touch is replayed to the slider as a left-button drag: a begin becomes a press and
        // takes the focus, an end becomes a release, and the rest are moves.
        QEvent::Type type = QEvent::MouseMove;
        if (event.type() == QEvent::TouchBegin) {
            widget.setFocus(Qt::OtherFocusReason);
            type = QEvent::MouseButtonPress;
        } else if (event.type() == QEvent::TouchEnd) {
            type = QEvent::MouseButtonRelease;
        }
        // Qt reports in buttons() what is down after the event, so a release carries no button
        // while a press or move carries the left one.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent mouse(type, QPointF(pos), widget.mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        (void)QCoreApplication::sendEvent(&widget, &mouse);
        returnConsumed = true;
        return;
    }
}

// ---------------------------------------------------------------------------
// Digital-gain keyboard and painting of the containers

void View_SelChInput::releaseFocusLabelEvent(Widget_FocusableLabel* label)
{
    if (label == nullptr || !label->hasFocus()) {
        return;
    }
    const std::uint32_t tag = label->tag();
    // Three consecutive tags stand for m_channels 0 to 2. This test has to stay ahead of the
    // lookup, because the tag minus kTagDGain is used directly as the index.
    if (tag < kTagDGain || tag > kTagDGain + 2) {
        return;
    }
    const ZorvanChInfo& channel = m_channels[tag - kTagDGain];
    ZorvanUserLevelFacade level;
    if (!level.isChannelOperationPermitted(m_selectedChannel, 1)) {
        (void)level.notifyPermissionDenied();
        return;
    }
    (void)guiSystem()->openView(QStringLiteral("View_KeyboardInputGain"),
                                {{QStringLiteral("_ChInfo"), static_cast<uint>(channel.encode())}}, true);
}

void View_SelChInput::paintBaseBackground(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), Qt::black);
    returnConsumed = true;
}

// ---------------------------------------------------------------------------
// Select all

void View_SelChInput::refreshMenuItems()
{
    const int group = inputPortGroup(m_selectedChannel, ZorvanProductInfo::getInstance().getModel(0));
    // Groups 7 and up share the last icon row, and the items are greyed out below; selectAll turns
    // the same groups away.
    const int row = group < 8 ? group : 7;
    for (int i = 0; i < 3; ++i) {
        // The three choices sit at menu positions 0, 2 and 4; the positions between them are left
        // as they are.
        if (ZorvanContextMenuItem* item = contextMenu()->item(i * 2)) {
            item->icon = QLatin1String(kScciMenuIcons[row][i]);
            item->enabled = group < 7;
        }
    }
    (void)refreshMenu();
}

void View_SelChInput::selectAll(std::uint32_t selection)
{
    const int group = inputPortGroup(m_selectedChannel, ZorvanProductInfo::getInstance().getModel(0));
    if (group < 0 || group > 6) {
        return;
    }
    // Group 3, for example, sends _StartCh 24 and _ChNumber 8, which are channels 25 to 32. The
    // confirmation view gets the whole block at once, and no channel is changed here.
    const QVariantMap args{{QStringLiteral("_StartCh"), kScciBlocks[group].first},
                           {QStringLiteral("_ChNumber"), kScciBlocks[group].count},
                           {QStringLiteral("_Select"), selection}};
    if (hlib_failed(guiSystem()->openView(QStringLiteral("View_ConfirmInput"), args, true))) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
    }
}

// The number goes out as _Select and must agree with the icon columns in kScciMenuIcons, or an
// item would show one source and ask for another.
void View_SelChInput::menuSelectInput() { selectAll(0); }
void View_SelChInput::menuSelectUSB() { selectAll(1); }
void View_SelChInput::menuSelectSlot() { selectAll(2); }

}  // namespace ZORVAN
