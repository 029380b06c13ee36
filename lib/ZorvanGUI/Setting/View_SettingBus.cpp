/*
 * Builds the bus setup screen: fixed captions and a level link button around a scrolled list of
 * twelve bus pairs. The stereo, mono and pan link buttons of the rows have tags instead of
 * addresses, and channelOfTag turns a tag into the first channel of its pair. A release goes
 * through that mapping to m_linkControl, which changes the pairing or the pan link; model changes
 * on slots 0 to 3 then set the buttons, and onRefresh sets them afresh from m_linkControl. The
 * send point buttons need no handler because they bind their addresses directly. Tags in the row
 * table, the mapping and the refresh loops have to agree.
 */
#include "View_SettingBus.h"

#include "Widget_ScrollBar.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PAScrollArea.h"

#include <QPainter>

#include <vector>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;

HVariant busInt(std::int32_t v) { return HVariant(v); }

LabelProperty busLabel(const char* text) { return {false, 12, "#b4b4b4", 0x81, text, busInt(0), 1, "#242424"}; }

// Builds a look with two states, the "off" one first. The caller chooses the values that stand for
// off and on, because two buttons on one address need them swapped; hold is the press time in
// milliseconds.
ButtonStateProperty busButton(std::uint32_t type, bool linked, const char* text, std::int32_t off, const char* offPic,
                              const char* offPressed, std::int32_t on, const char* onPic, const char* onPressed,
                              std::int32_t hold)
{
    return {type, linked, text, 132, 2,
            {{busInt(off), 13, "#dadada", nullptr, nullptr, 3, offPic, offPressed},
             {busInt(on), 13, "#181818", nullptr, nullptr, 3, onPic, onPressed}},
            hold};
}

// Row buttons hold for 300 ms, so that a touch that starts a scroll does
// not press them.
const ButtonStateProperty kBusStereo =
    busButton(0, false, "Stereo", 0, ":/Common/Button/bt_l_off", ":/Common/Button/bt_l_on_handled", 1,
              ":/Common/Button/bt_l_on", ":/Common/Button/bt_l_on_handled", 300);
// Stereo and Mono x2 have no address. Their states 0 and 1 are set from code, as opposites of each
// other.
const ButtonStateProperty kBusMono =
    busButton(0, false, "Mono x2", 0, ":/Common/Button/bt_r_off", ":/Common/Button/bt_r_on_handled", 1,
              ":/Common/Button/bt_r_on", ":/Common/Button/bt_r_on_handled", 300);
// Pre EQ and Pre Fader of a row share one address: the value 50 is "on" here and "off" for Pre
// Fader, and 100 is the reverse.
const ButtonStateProperty kBusPreEQ =
    busButton(3, true, "Pre EQ", 100, ":/Common/Button/bt_l_off", ":/Common/Button/bt_l_on_handled", 50,
              ":/Common/Button/bt_l_on", ":/Common/Button/bt_l_on_handled", 300);
const ButtonStateProperty kBusPreFader =
    busButton(3, true, "Pre Fader", 50, ":/Common/Button/bt_r_off", ":/Common/Button/bt_r_on_handled", 100,
              ":/Common/Button/bt_r_on", ":/Common/Button/bt_r_on_handled", 300);
const ButtonStateProperty kBusPanLink =
    busButton(0, false, "LINK", 0, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled", 1,
              ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled", 300);
// Needs no hold time, since this button lies outside the scroll area and a touch on it starts no
// scroll.
const ButtonStateProperty kBusLevelLink =
    busButton(0, true, "LINK", 0, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled", 1,
              ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled", 0);

const LabelProperty kBusSignalType = busLabel("Signal Type");
const LabelProperty kBusSendPoint = busLabel("Pre Fader Send Point");
const LabelProperty kBusPanLinkCaption = busLabel("Pan Link");
const LabelProperty kBusLevelLinkCaption = busLabel("STEREO/SUB Level Link");
// Indexed by row number through BUS_NAME, so the order has to follow kBusRows.
const LabelProperty kBusRowNames[12] = {
    busLabel("AUX 1/2"),   busLabel("AUX 3/4"),   busLabel("AUX 5/6"),   busLabel("AUX 7/8"),
    busLabel("AUX 9/10"),  busLabel("AUX 11/12"), busLabel("AUX 13/14"), busLabel("AUX 15/16"),
    busLabel("AUX 17/18"), busLabel("AUX 19/20"), busLabel("MTRX 1/2"),  busLabel("MTRX 3/4"),
};

// The 53 equals the row spacing in BUS_ROW_Y.
const UIWidgets::ScrollAreaProperty kBusScrollArea = {2, 53, 300};
const ScrollBarProperty kBusScrollBar = {nullptr, 2,    {busInt(0), 0, nullptr}, {busInt(0), 0, nullptr}, -1, 0,
                                         true,    1.0f, {busInt(0), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr},
                                         0};
// The shades cover the edges of the scroll area, which spans y 85 to 340: the top one takes 85 to
// 94, the bottom one 332 to 340. They follow the area in the table so that they can lie over it.
const FaceProperty kBusShadeTop = {busInt(0), 2, ":/Setting/Log/log_ttl_shade_top"};
const FaceProperty kBusShadeBottom = {busInt(0), 2, ":/Setting/Log/log_shade_btm"};

#define BUS_NONE nullptr, nullptr, nullptr
#define BUS_END {kZwEnd, nullptr, 0, 0, 0, 0, 0, BUS_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr}
// Stores the address of look, so the argument has to be an object that outlives the table, not a
// temporary.
#define BUS_LABEL(x, y, w, h, look)                                                                              \
    {kZwLabel, nullptr, 0, x, y, w, h, BUS_NONE, false, false, true, nullptr, nullptr, &look, nullptr}

// The constructor and focusFirstWidget find "ScrollArea" by its name, and the constructor finds
// "ScrollBar" the same way, so these names must stay as they are. The level link button works
// through its address; connectButtons looks only inside the scrolled content and does not reach
// it.
const ZorvanWidgetDescriptor kBusTable[] = {
    {kZwButton, nullptr, 24, 638, 360, 75, 42, "/Mixing/Mono:0/Fader:0/LevelLinkWithSt:0", nullptr, nullptr, true,
     true, false, nullptr, nullptr, &kBusLevelLink, nullptr},
    BUS_LABEL(225, 50, 106, 34, kBusSignalType),
    BUS_LABEL(417, 50, 196, 34, kBusSendPoint),
    BUS_LABEL(638, 50, 84, 34, kBusPanLinkCaption),
    BUS_LABEL(340, 360, 280, 42, kBusLevelLinkCaption),
    {kZwScrollArea, "ScrollArea", 0, 70, 85, 655, 255, BUS_NONE, true, false, true, nullptr, nullptr, &kBusScrollArea,
     nullptr},
    {kZwScrollBar, "ScrollBar", 0, 725, 85, 33, 255, BUS_NONE, true, false, false, nullptr, nullptr, &kBusScrollBar,
     nullptr},
    {kZwBase, nullptr, 0, 0, 85, 800, 9, BUS_NONE, false, false, false, nullptr, nullptr, &kBusShadeTop, nullptr},
    {kZwBase, nullptr, 0, 0, 332, 800, 8, BUS_NONE, false, false, false, nullptr, nullptr, &kBusShadeBottom, nullptr},
    BUS_END,
};

// Top of row k: row 0 starts at 10 and row 11 at 593. With buttons 42 high, 11 pixels stay free
// between rows for the line that paintContent draws.
#define BUS_ROW_Y(k) (10 + 53 * (k))
#define BUS_NAME(k) BUS_LABEL(0, BUS_ROW_Y(k), 100, 42, kBusRowNames[k])
#define BUS_BUTTON(tag, x, w, k, address, look)                                                                  \
    {kZwButton, nullptr, tag, x, BUS_ROW_Y(k), w, 42, address, nullptr, nullptr, true, false, false, nullptr,      \
     nullptr, &look, nullptr}
// A full row: the two pairing buttons, the two send point buttons and the pan link. The send point
// buttons take tag 0, as no code looks them up.
#define BUS_AUX(k, stereoTag, monoTag, address, linkTag)                                                         \
    BUS_NAME(k), BUS_BUTTON(stereoTag, 117, 94, k, nullptr, kBusStereo),                                        \
        BUS_BUTTON(monoTag, 211, 94, k, nullptr, kBusMono), BUS_BUTTON(0, 333, 104, k, address, kBusPreEQ),       \
        BUS_BUTTON(0, 437, 104, k, address, kBusPreFader), BUS_BUTTON(linkTag, 568, 75, k, nullptr, kBusPanLink)
// Leaves out Stereo and Mono x2, so these rows offer no change of pairing.
#define BUS_STAUX(k, address, linkTag)                                                                           \
    BUS_NAME(k), BUS_BUTTON(0, 333, 104, k, address, kBusPreEQ), BUS_BUTTON(0, 437, 104, k, address, kBusPreFader), \
        BUS_BUTTON(linkTag, 568, 75, k, nullptr, kBusPanLink)
// Offers the pairing only, without send point or pan link.
#define BUS_MATRIX(k, stereoTag, monoTag)                                                                        \
    BUS_NAME(k), BUS_BUTTON(stereoTag, 117, 94, k, nullptr, kBusStereo),                                        \
        BUS_BUTTON(monoTag, 211, 94, k, nullptr, kBusMono)

// A row stands for two channels and addresses the first, hence the even indices. Stereo tags are 2
// to 5 and 10 to 11, mono tags 6 to 9 and 12 to 13, pan link tags 14 to 23. Moving a tag means
// changing channelOfTag, connectButtons, the refresh methods and modelValueChangedEvent with it.
const ZorvanWidgetDescriptor kBusRows[] = {
    BUS_AUX(0, 2, 6, "/Mixing/Mix:0/SendPoint:0/Pre:0", 14),
    BUS_AUX(1, 3, 7, "/Mixing/Mix:2/SendPoint:0/Pre:0", 15),
    BUS_AUX(2, 4, 8, "/Mixing/Mix:4/SendPoint:0/Pre:0", 16),
    BUS_AUX(3, 5, 9, "/Mixing/Mix:6/SendPoint:0/Pre:0", 17),
    BUS_STAUX(4, "/Mixing/StMix:0/SendPoint:0/Pre:0", 18),
    BUS_STAUX(5, "/Mixing/StMix:2/SendPoint:0/Pre:0", 19),
    BUS_STAUX(6, "/Mixing/StMix:4/SendPoint:0/Pre:0", 20),
    BUS_STAUX(7, "/Mixing/StMix:6/SendPoint:0/Pre:0", 21),
    BUS_STAUX(8, "/Mixing/StMix:8/SendPoint:0/Pre:0", 22),
    BUS_STAUX(9, "/Mixing/StMix:10/SendPoint:0/Pre:0", 23),
    BUS_MATRIX(10, 10, 12),
    BUS_MATRIX(11, 11, 13),
    BUS_END,
};

#undef BUS_MATRIX
#undef BUS_STAUX
#undef BUS_AUX
#undef BUS_BUTTON
#undef BUS_NAME
#undef BUS_ROW_Y
#undef BUS_LABEL
#undef BUS_END
#undef BUS_NONE

// Row 11 ends at 593 + 42 = 635, which leaves the same margin of 10 below it as above row 0.
constexpr int kBusContentHeight = 645;

}  // namespace

// The slot numbers given to setParameterName are the cases of modelValueChangedEvent: 0 and 1
// report pan links, 2 and 3 report pairings.
View_SettingBus::View_SettingBus(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractSetting(info, parent)
{
    setObjectName(QStringLiteral("View_SettingBus"));
    (void)m_linkControl.init(&m_fieldCollection);
    (void)setParameterName(QStringLiteral("/Mixing/Mix/Signal/PanLink"), 0, false);
    (void)setParameterName(QStringLiteral("/Mixing/StMix/Signal/PanLink"), 1, false);
    (void)setParameterName(QStringLiteral("/Mixing/Mix/Signal/Relation"), 2, false);
    (void)setParameterName(QStringLiteral("/Mixing/Matrix/Signal/Relation"), 3, false);
    (void)setTitle(QStringLiteral(":/Setting/Background/stt_ttl_bussetup"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kBusTable);
    // Can be found only after the factory has built kBusTable. Without the area no rows are made,
    // and connectButtons has nothing to connect.
    auto* area = findChild<UIWidgets::PAScrollArea*>(QStringLiteral("ScrollArea"));
    if (area != nullptr) {
        area->kinetic = true;
        // Created without a parent, filled with the rows and then handed to the scroll area.
        auto* content = new UIWidgets::PAWidget(nullptr);
        content->setObjectName(QStringLiteral("BusRows"));
        m_scrollContent = content;
        (void)factory.create(content, kBusRows);
        (void)area->setContent(content);
        // As wide as the area but 645 high against its 255, which leaves 390 pixels to scroll.
        content->setGeometry(0, 0, area->width(), kBusContentHeight);
        (void)connect(content, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SettingBus::paintContent);
        if (auto* bar = findChild<Widget_ScrollBar*>(QStringLiteral("ScrollBar"))) {
            (void)bar->setBuddy(area);
        }
    }
    (void)connectButtons();
}

View_SettingBus::~View_SettingBus() = default;

// Has to run once, after the rows exist. A second run would connect the buttons again, and one
// release would then switch a pan link on and straight off. Buttons with tag 0 are passed over.
HResult View_SettingBus::connectButtons()
{
    if (m_scrollContent == nullptr) {
        return 0x80000000u;
    }
    for (UIWidgets::PAButton* button : m_scrollContent->findChildren<UIWidgets::PAButton*>()) {
        const std::uint32_t tag = button->tag();
        if (tag >= 1 && tag <= 13) {
            (void)connect(button, &UIWidgets::PAButton::released, this, &View_SettingBus::releasedButtonStLink);
            (void)connect(button, &UIWidgets::PAButton::confirmStateChange, this,
                          &View_SettingBus::confirmStateChange);
        } else if (tag >= 14 && tag <= 23) {
            (void)connect(button, &UIWidgets::PAButton::released, this, &View_SettingBus::releasedButtonPanLink);
        }
    }
    return 0;
}

// Subtracts the first tag of a range and doubles the rest, as a row covers two channels. Tag 8
// gives 2 * (8 - 6) = 4, so kMix 4 with stereo false; tag 20 gives kStMix 4. A tag outside the
// ranges returns a default channel, which is why callers test isValid.
ZorvanChInfo View_SettingBus::channelOfTag(std::int32_t tag, bool* wantStereo)
{
    bool stereo = false;
    ZorvanChInfo channel;
    if (tag >= 2 && tag <= 5) {
        channel = ZorvanChInfo(ZorvanChInfo::kMix, 2 * (tag - 2));
        stereo = true;
    } else if (tag >= 6 && tag <= 9) {
        channel = ZorvanChInfo(ZorvanChInfo::kMix, 2 * (tag - 6));
    } else if (tag >= 10 && tag <= 11) {
        channel = ZorvanChInfo(ZorvanChInfo::kMatrix, 2 * (tag - 10));
        stereo = true;
    } else if (tag >= 12 && tag <= 13) {
        channel = ZorvanChInfo(ZorvanChInfo::kMatrix, 2 * (tag - 12));
    } else if (tag >= 14 && tag <= 17) {
        channel = ZorvanChInfo(ZorvanChInfo::kMix, 2 * (tag - 14));
    } else if (tag >= 18 && tag <= 23) {
        channel = ZorvanChInfo(ZorvanChInfo::kStMix, 2 * (tag - 18));
    }
    // The pan link handler has no use for this answer and leaves the pointer out.
    if (wantStereo != nullptr) {
        *wantStereo = stereo;
    }
    return channel;
}

// Returns the first button with the tag, so it suits only tags that are unique in the rows; 0 is
// shared by the send point buttons. Null means no such button or no content yet.
UIWidgets::PAButton* View_SettingBus::rowButton(std::int32_t tag) const
{
    if (m_scrollContent == nullptr) {
        return nullptr;
    }
    for (UIWidgets::PAButton* button : m_scrollContent->findChildren<UIWidgets::PAButton*>()) {
        if (static_cast<std::int32_t>(button->tag()) == tag) {
            return button;
        }
    }
    return nullptr;
}

// A missing button is ignored, so callers need not check which rows exist.
void View_SettingBus::setButton(std::int32_t tag, bool on, bool confirm)
{
    if (UIWidgets::PAButton* button = rowButton(tag)) {
        (void)button->setState(on ? 1 : 0, confirm);
        button->update();
    }
}

// Acts only when the wish differs from the present pairing: Stereo on an unpaired channel pairs
// it, Mono x2 on a paired one unpairs it. On success no button is touched here; the events of
// slots 2 and 3 set both buttons of the row.
void View_SettingBus::releasedButtonStLink(UIWidgets::PAButton* button)
{
    if (button == nullptr) {
        return;
    }
    const std::int32_t tag = static_cast<std::int32_t>(button->tag());
    bool wantStereo = false;
    const ZorvanChInfo channel = channelOfTag(tag, &wantStereo);
    // The range test is needed besides isValid: tag 14 also maps to a kMix channel with stereo
    // false, and would unpair it.
    if (tag < 2 || tag > 13 || !channel.isValid()) {
        return;
    }
    const bool paired = m_linkControl.isPaired(channel);
    HResult result = 0;
    if (wantStereo && !paired) {
        // The partner is the next channel of the same kind: tag 3 pairs kMix 2 with kMix 3.
        result = m_linkControl.pair(channel, ZorvanChInfo(channel.getKind(), channel.getIndex() + 1));
    } else if (!wantStereo && paired) {
        result = m_linkControl.unpair(channel);
    } else {
        return;
    }
    if (result != 0) {
        // Refused: the button shows the pairing in memory again.
        const bool now = m_linkControl.isPaired(channel);
        (void)button->setState(wantStereo ? (now ? 1 : 0) : (now ? 0 : 1), false);
        button->update();
    }
}

// Refuses a change to a button that is in state 1, so Stereo and Mono x2 act like radio buttons:
// pressing the lit one does not put it out. In state 0 the flag keeps the value it came with.
void View_SettingBus::confirmStateChange(UIWidgets::PAButton* button, bool& ok)
{
    if (button != nullptr && button->state() == 1) {
        ok = false;
    }
}

void View_SettingBus::releasedButtonPanLink(UIWidgets::PAButton* button)
{
    if (button == nullptr) {
        return;
    }
    const ZorvanChInfo channel = channelOfTag(static_cast<std::int32_t>(button->tag()));
    if (!channel.isValid()) {
        return;
    }
    // The direction comes from the link control and not from the button, whose picture may already
    // have changed with the press.
    const HResult result = m_linkControl.isPanLinkOn(channel) ? m_linkControl.setPanLinkOff(channel)
                                                              : m_linkControl.setPanLinkOn(channel);
    // After a refusal the button goes back to the pan link state that is really set.
    if (result != 0) {
        (void)button->setState(m_linkControl.isPanLinkOn(channel) ? 1 : 0, false);
        button->update();
    }
}

// Sets both buttons of a pair together, so that exactly one is lit: k = 3 reads kMix 6 and sets
// tags 5 and 9. Pairs whose channel is not valid are skipped and keep their state.
HResult View_SettingBus::refreshPairButtons()
{
    for (int k = 0; k < 4; ++k) {
        const ZorvanChInfo mix(ZorvanChInfo::kMix, 2 * k);
        if (mix.isValid()) {
            const bool paired = m_linkControl.isPaired(mix);
            setButton(2 + k, paired, false);
            setButton(6 + k, !paired, false);
        }
    }
    for (int m = 0; m < 2; ++m) {
        const ZorvanChInfo matrix(ZorvanChInfo::kMatrix, 2 * m);
        if (matrix.isValid()) {
            const bool paired = m_linkControl.isPaired(matrix);
            setButton(10 + m, paired, false);
            setButton(12 + m, !paired, false);
        }
    }
    return 0;
}

// Handles one kind per call: tags 18 to 23 for kStMix when stereo is true, else 14 to 17 for kMix.
// Tag 16, for example, reads kMix 4.
HResult View_SettingBus::refreshPanLinkButtons(bool stereo)
{
    const std::int32_t kind = stereo ? ZorvanChInfo::kStMix : ZorvanChInfo::kMix;
    const std::int32_t first = stereo ? 18 : 14;
    const std::int32_t last = stereo ? 23 : 17;
    for (std::int32_t tag = first; tag <= last; ++tag) {
        UIWidgets::PAButton* button = rowButton(tag);
        const ZorvanChInfo channel(kind, 2 * (tag - first));
        if (button == nullptr || !channel.isValid()) {
            continue;
        }
        // A kMix pair can be pan linked only while it is paired, so its button is disabled
        // otherwise. The kStMix buttons are not tied to a pairing and stay enabled.
        button->setEnabled(stereo || m_linkControl.isPaired(channel));
        (void)button->setState(m_linkControl.isPanLinkOn(channel) ? 1 : 0, true);
        button->update();
    }
    return 0;
}

HResult View_SettingBus::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractSetting::onOpen(rect, args);
    // Applied after the base class has opened, whatever its result, which is still what the caller
    // gets.
    setGeometry(rect);
    return result;
}

HResult View_SettingBus::onRefresh()
{
    (void)View_AbstractSetting::onRefresh();
    (void)refreshPairButtons();
    (void)refreshPanLinkButtons(false);
    const bool stereoMixes = ZorvanChInfo::getStMixCount() > 0;
    if (stereoMixes) {
        (void)refreshPanLinkButtons(true);
    }
    // Set in both directions, so the buttons come back if a later refresh finds stereo mixes
    // again.
    for (std::int32_t tag = 18; tag <= 23; ++tag) {
        if (UIWidgets::PAButton* button = rowButton(tag)) {
            button->setVisible(stereoMixes);
        }
    }
    return 0;
}

// Translates one changed value into button states. Slot 2 with index 4 and value 1 lights tag 4,
// puts out tag 8 and enables the pan link button 16. Without an index or a readable value the
// buttons stay as they are, and the base class result is returned in either case.
HResult View_SettingBus::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = View_AbstractSetting::modelValueChangedEvent(slot, data);
    std::vector<unsigned> indices;
    if (hlib_failed(data.getIndices(indices)) || indices.empty()) {
        return result;
    }
    HResult err = 0;
    const HVariant value = data.getValue(false, nullptr, &err);
    if (hlib_failed(err) || !value.isValid()) {
        return result;
    }
    const std::int32_t c = static_cast<std::int32_t>(indices.front());
    // A row shows the first channel of its pair, so a change on the odd partner is dropped.
    if (c % 2 != 0) {
        return result;
    }
    const std::int32_t v = value.toInt();
    switch (slot) {
    case 0: setButton(14 + c / 2, v != 0, true); break;
    case 1: setButton(18 + c / 2, v != 0, true); break;
    case 2: {
        const bool paired = v != 0;
        setButton(2 + c / 2, paired, false);
        setButton(6 + c / 2, !paired, false);
        // Keeps the pan link button in step with the pairing, by the same rule as
        // refreshPanLinkButtons. The matrix case below has no such step because its rows have no
        // pan link button.
        if (UIWidgets::PAButton* link = rowButton(14 + c / 2)) {
            link->setEnabled(paired);
        }
        break;
    }
    case 3: {
        const bool paired = v != 0;
        setButton(10 + c / 2, paired, false);
        setButton(12 + c / 2, !paired, false);
        break;
    }
    default: break;
    }
    return result;
}

HResult View_SettingBus::title(QString& out) const
{
    out = QStringLiteral("BUS SETUP");
    return 0;
}

// Gives the focus to the scroll area as a whole, not to a row button, and refuses while another
// view is current.
HResult View_SettingBus::focusFirstWidget()
{
    auto* area = findChild<UIWidgets::PAScrollArea*>(QStringLiteral("ScrollArea"));
    if (area == nullptr || !isCurrentView()) {
        return 0x80000000u;
    }
    area->setFocus(Qt::OtherFocusReason);
    return 0;
}

void View_SettingBus::paintEvent(QPaintEvent* event)
{
    View_AbstractSetting::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(QColor(QStringLiteral("#808080")), 1));
    // Carries the divider of the scrolled rows up into the caption line: content x 105 plus the
    // area's left edge 70 is 175.
    painter.drawLine(175, 60, 175, 100);
    // Underlines the level link row, whose button ends at 360 + 42 = 402.
    painter.drawLine(340, 407, 725, 407);
}

// Runs inside the content's own paint event, which is what allows a painter on that widget.
// Setting consumed reports the painting as done.
void View_SettingBus::paintContent(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& consumed)
{
    consumed = true;
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), QColor(QStringLiteral("#242424")));
    painter.setPen(QPen(QColor(QStringLiteral("#808080")), 1));
    // Draws 11 lines from y 57 to 587, one in each gap between the twelve rows: row 0 ends at 52
    // and row 1 starts at 63.
    for (int y = 57; y < 640; y += 53) {
        painter.drawLine(0, y, widget.width() - 1, y);
    }
    // Separates the names, which end at x 100, from the first buttons at 117.
    painter.drawLine(105, 0, 105, widget.height() - 1);
}

}  // namespace ZORVAN
