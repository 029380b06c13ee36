/*
 * Builds and runs a scrolling page with one strip for every Mix, stereo Mix and Mono bus, and
 * shows those the selected channel can send to. The constructor creates the frame from a widget
 * table, adds the strips, then binds the nodes to slots 1 to 18 in array order. Each strip's tag
 * holds its encoded bus, and address expansion, layout and focus following all identify the bus
 * from that tag. A change in slot 0 to 3 lays the strips out again, while a level or pan change
 * can only scroll. The L and R keys write the neighbouring channel to slot 0 and leave the update
 * of the page to the change event.
 */
#include "View_SelChToAUX.h"

#include "ZorvanSendStrip.h"

#include "Widget_ChNamePlate.h"
#include "Widget_Slider.h"
#include "ZorvanChNamePlates.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanMMSLinkControl.h"
#include "gui_PAButton.h"
#include "gui_PAScrollArea.h"
#include "gui_Painting.h"
#include "hlib_debug.h"

#include <QPainter>

#include <algorithm>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::ScrollAreaProperty;

HVariant staInt(std::int32_t v) { return HVariant(v); }

const ScrollAreaProperty kStaScroll = {1, 650, 300};
const FaceProperty kStaContent = {staInt(0), 0, nullptr};
const FaceProperty kStaShadeL = {staInt(0), 2, ":/Send/send_shade_l"};
const FaceProperty kStaShadeR = {staInt(0), 2, ":/Send/send_shade_r"};
const FaceProperty kStaTitle = {staInt(0), 2, ":/Send/sendtoaux_ttl"};
// State 1 takes the "on" bitmap with dark text and state 0 the "off" bitmap with light text.
// updateSideKeys() picks between them by these values.
const ButtonStateProperty kStaL = {2, false, "L", 132, 2,
    {{staInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_l_off", ":/Common/Button/bt_l_off_handled"},
     {staInt(1), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_l_on", ":/Common/Button/bt_l_on_handled"}},
    0};
const ButtonStateProperty kStaR = {2, false, "R", 132, 2,
    {{staInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_r_off", ":/Common/Button/bt_r_off_handled"},
     {staInt(1), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_r_on", ":/Common/Button/bt_r_on_handled"}},
    0};

#define STA_NONE nullptr, nullptr, nullptr

const ZorvanWidgetDescriptor kStaContentTable[] = {
    {kZwBase, "BASE_CONTENT", 0, 0, 0, 700, 424, STA_NONE, false, false, false, nullptr, nullptr, &kStaContent,
     nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, STA_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// The constructor looks up SCROLL_AREA, BASE_CONTENT, L and R by these names, so a renamed row
// leaves its pointer null. The right shade starts at 671 and is 29 wide, which ends it at 700, the
// right edge of the scroll area.
const ZorvanWidgetDescriptor kStaTable[] = {
    {kZwScrollArea, "SCROLL_AREA", 101, 0, 0, 700, 466, STA_NONE, true, false, false, nullptr, nullptr, &kStaScroll,
     kStaContentTable},
    {kZwBase, nullptr, 104, 0, 0, 29, 424, STA_NONE, false, false, false, nullptr, nullptr, &kStaShadeL, nullptr},
    {kZwBase, nullptr, 105, 671, 0, 29, 424, STA_NONE, false, false, false, nullptr, nullptr, &kStaShadeR, nullptr},
    {kZwBase, nullptr, 100, 10, 12, 240, 42, STA_NONE, false, false, false, nullptr, nullptr, &kStaTitle, nullptr},
    {kZwButton, "L", 102, 480, 0, 80, 42, STA_NONE, true, false, false, nullptr, nullptr, &kStaL, nullptr},
    {kZwButton, "R", 103, 560, 0, 80, 42, STA_NONE, true, false, false, nullptr, nullptr, &kStaR, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, STA_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// The position decides the slot: entry 0 is bound to slot 1, entry 17 to slot 18. staBusKind()
// depends on the levels repeating Mix, stereo Mix, Mono and the pans alternating Mix, stereo Mix,
// so a node inserted or moved here needs the same change there.
const char* const kStaNodes[18] = {
    "/Mixing/Mix/Signal/PanLink",         "/Mixing/StMix/Signal/PanLink",        "/Mixing/Mix/Signal/Relation",
    "/Mixing/InputChannel/ToMix/Level",   "/Mixing/InputChannel/ToStMix/Level",  "/Mixing/InputChannel/ToMono/Level",
    "/Mixing/StInChannel/ToMix/Level",    "/Mixing/StInChannel/ToStMix/Level",   "/Mixing/StInChannel/ToMono/Level",
    "/Mixing/FxRtnChannel/ToMix/Level",   "/Mixing/FxRtnChannel/ToStMix/Level",  "/Mixing/FxRtnChannel/ToMono/Level",
    "/Mixing/InputChannel/ToMix/Pan",     "/Mixing/InputChannel/ToStMix/Pan",    "/Mixing/StInChannel/ToMix/Pan",
    "/Mixing/StInChannel/ToStMix/Pan",    "/Mixing/FxRtnChannel/ToMix/Pan",      "/Mixing/FxRtnChannel/ToStMix/Pan"};

// The bus kind of a level (4-12) or pan (13-18) slot.
std::int32_t staBusKind(std::uint32_t slot)
{
    // Slot 8 gives (8 - 4) % 3 = 1, a stereo Mix, which matches the StInChannel/ToStMix/Level
    // node.
    if (slot >= 4 && slot <= 12) {
        const std::int32_t kinds[3] = {ZorvanChInfo::kMix, ZorvanChInfo::kStMix, ZorvanChInfo::kMono};
        return kinds[(slot - 4) % 3];
    }
    // Slot 16 gives (16 - 13) % 2 = 1, again a stereo Mix. Mono has no pan node, hence a cycle of
    // two here.
    if (slot >= 13 && slot <= 18) {
        return (slot - 13) % 2 == 0 ? ZorvanChInfo::kMix : ZorvanChInfo::kStMix;
    }
    return -1;
}

}  // namespace

const ZorvanWidgetDescriptor* View_SelChToAUX::pageTable() { return kStaTable; }

// Input and return channels reach all three bus kinds, a group only the Mixes. Any other source
// kind gets false for every bus, so layout() hides all strips.
bool View_SelChToAUX::showsBus(std::int32_t sourceKind, std::int32_t busKind)
{
    switch (sourceKind) {
    case ZorvanChInfo::kInput:
    case ZorvanChInfo::kInput2:
    case ZorvanChInfo::kStIn:
    case ZorvanChInfo::kFxRtn:
        return busKind == ZorvanChInfo::kMix || busKind == ZorvanChInfo::kStMix || busKind == ZorvanChInfo::kMono;
    case ZorvanChInfo::kGroup: return busKind == ZorvanChInfo::kMix;
    default: return false;
    }
}

View_SelChToAUX::View_SelChToAUX(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractSelCh(info, parent), m_linkControl(std::make_unique<ZorvanMMSLinkControl>())
{
    setObjectName(QStringLiteral("View_SelChToAUX"));
    (void)m_linkControl->init(&m_fields);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, pageTable());
    m_scroll = findChild<UIWidgets::PAScrollArea*>(QStringLiteral("SCROLL_AREA"));
    m_content = findChild<QWidget*>(QStringLiteral("BASE_CONTENT"));
    // L and R are searched among the direct children of the page, whereas the content widget is
    // nested in the scroll area and needs the recursive search.
    m_left = findChild<UIWidgets::PAButton*>(QStringLiteral("L"), Qt::FindDirectChildrenOnly);
    m_right = findChild<UIWidgets::PAButton*>(QStringLiteral("R"), Qt::FindDirectChildrenOnly);
    for (UIWidgets::PAButton* key : {m_left, m_right}) {
        if (key != nullptr) {
            (void)connect(key, &UIWidgets::PAButton::released, this, &View_SelChToAUX::releaseButtonSelLR);
        }
    }
    // Without the scroll area or content no strip is built and no node is bound; layout() and
    // focusFirstWidget() then return failure.
    if (m_scroll == nullptr || m_content == nullptr) {
        (void)H_DBGBRK();
        return;
    }
    buildStrips();
    (void)collectChNamePlates(m_plates, this);
    std::uint32_t slot = 1;
    for (const char* node : kStaNodes) {
        (void)setParameterName(QLatin1String(node), slot++, true);
    }
}

View_SelChToAUX::~View_SelChToAUX() = default;

// Makes strips for all buses whatever channel is selected. Later calls to layout() only toggle and
// measure them, so the positions set here are final.
void View_SelChToAUX::buildStrips()
{
    struct Group {
        std::int32_t kind;
        std::int32_t count;
        std::int32_t step;
    };
    // The step turns a count into bus indices: stereo Mixes are numbered 0, 2, 4 and so on, the
    // other kinds without gaps.
    const Group groups[] = {{ZorvanChInfo::kMix, ZorvanChInfo::getMixCount(), 1},
                            {ZorvanChInfo::kStMix, ZorvanChInfo::getStMixCount(true), 2},
                            {ZorvanChInfo::kMono, ZorvanChInfo::getMonoCount(), 1}};
    int x = SendStrip::kFirstX;
    bool first = true;
    for (const Group& g : groups) {
        if (!first) {
            x += 10;
        }
        first = false;
        for (std::int32_t k = 0; k < g.count; ++k) {
            const ZorvanChInfo bus(g.kind, k * g.step);
            sendfromNativePABase* strip = SendStrip::build(m_content, bus, SendStrip::kSendTo, false);
            // A strip that could not be built leaves its place empty, because positions come from
            // k and not from the number of strips made.
            if (strip == nullptr) {
                continue;
            }
            // Eight strips share a page: k = 10 lands on the second page at its third place, x + 2
            // * kPitch + kPageWidth.
            strip->move(x + (k % 8) * SendStrip::kPitch + (k / 8) * SendStrip::kPageWidth, 0);
            (void)connect(strip, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SelChToAUX::paintBaseCh);
            if (Widget_ChNamePlate* plate = SendStrip::plateOf(strip)) {
                // Bit 4 marks the first strip of a group, bit 8 the last of each eight and of the
                // group. A group with a single bus gets both, 12.
                int mask = 0;
                if (k == 0) {
                    mask |= 4;
                }
                if (k % 8 == 7 || k == g.count - 1) {
                    mask |= 8;
                }
                (void)plate->setRoundCorners(mask);
            }
            m_strips.push_back(strip);
        }
        // The next group starts after whole runs of eight places, at least one run: 2 buses take 8
        // places, 16 take 16 and 17 take 24.
        const int places = std::max(8, ((g.count + 7) / 8) * 8);
        x += places * SendStrip::kPitch;
    }
    m_content->resize(x + 30, SendStrip::kHeight);
}

// Returns null when no strip carries the encoded bus.
sendfromNativePABase* View_SelChToAUX::stripOf(const ZorvanChInfo& bus) const
{
    const std::uint32_t code = bus.encode();
    for (sendfromNativePABase* strip : m_strips) {
        if (strip->tag() == code) {
            return strip;
        }
    }
    return nullptr;
}

// Replaces the source and bus placeholders in a node address. The widget asking must be a direct
// child of its strip, since the bus is read from the parent's tag; for Mix 3, #SENDTO_SELCH
// becomes ToMix:3. If no bus can be found the placeholder stays in the address, and the result is
// still true.
bool View_SelChToAUX::expandAddress(QObject* origin, QString& address)
{
    if (address.contains(QLatin1String("#SENDTO_CH"))) {
        address.replace(QLatin1String("#SENDTO_CH"), QString::fromStdString(m_selectedChannel.getText(0)));
    }
    if (address.contains(QLatin1String("#SENDTO_SELCH"))) {
        auto* widget = qobject_cast<QWidget*>(origin);
        auto* strip = widget != nullptr ? qobject_cast<UIWidgets::PAWidget*>(widget->parentWidget()) : nullptr;
        const ZorvanChInfo bus(strip != nullptr ? strip->tag() : ZorvanChInfo::kInvalidCode);
        if (bus.isValid()) {
            const char* element = bus.getKind() == ZorvanChInfo::kMix     ? "ToMix"
                                  : bus.getKind() == ZorvanChInfo::kStMix ? "ToStMix"
                                  : bus.getKind() == ZorvanChInfo::kMono  ? "ToMono"
                                                                          : nullptr;
            if (element != nullptr) {
                address.replace(QLatin1String("#SENDTO_SELCH"),
                                QStringLiteral("%1:%2").arg(QLatin1String(element)).arg(bus.getIndex()));
            }
        }
    }
    return true;
}

// Fits the strips to the selected channel. Mixes are placed first, so a group source, which shows
// only them, leaves no hole at the start and just gets a narrower content.
HResult View_SelChToAUX::layout()
{
    if (m_scroll == nullptr || m_content == nullptr) {
        return 0x80000000u;
    }
    // The element is read as a bit mask of modules. The negative test comes first because a value
    // such as -1 has every bit set and would pass the mask test.
    if (!m_selectedChannel.isValid() || m_selectedChannel.getElement() < 0 ||
        (m_selectedChannel.getElement() & (1 << kModuleBit)) == 0) {
        m_scroll->hide();
        return 0;
    }
    m_scroll->show();
    const std::int32_t source = m_selectedChannel.getKind();
    int width = 0;
    for (sendfromNativePABase* strip : m_strips) {
        const ZorvanChInfo bus(strip->tag());
        const bool shown = showsBus(source, bus.getKind());
        strip->setVisible(shown);
        if (QWidget* base = strip->findChild<QWidget*>(QStringLiteral("ChBase"), Qt::FindDirectChildrenOnly)) {
            base->hide();
        }
        if (!shown) {
            continue;
        }
        // right() is the last pixel inside the strip, so adding 3 leaves two pixels beyond its
        // edge. Hidden strips are skipped and do not widen the content.
        width = std::max(width, strip->geometry().right() + 3);
        const QString number = QString::fromStdString(bus.getText(ZorvanChInfo::kStyleNumber));
        // A stereo Mix has a pan in every case, a Mix only while it is paired, and Mono never.
        const bool pan = bus.getKind() == ZorvanChInfo::kStMix ||
                         (bus.getKind() == ZorvanChInfo::kMix && m_linkControl->isPaired(bus));
        if (QWidget* w = strip->findChild<QWidget*>(QStringLiteral("ChPan_") + number, Qt::FindDirectChildrenOnly)) {
            w->setVisible(pan);
        }
        if (QWidget* w = strip->findChild<QWidget*>(QStringLiteral("ChPrePos"), Qt::FindDirectChildrenOnly)) {
            w->setVisible(bus.getKind() != ZorvanChInfo::kMono);
        }
    }
    width = SendStrip::contentWidth(width);
    m_content->resize(width, SendStrip::kHeight);
    // When the content has become narrower than the current scroll position allows, the view is
    // pulled back to the content's end, or to 0 if everything fits.
    if (width < m_scroll->offsetValue() + SendStrip::kViewWidth) {
        m_scroll->setOffsetValue(std::max(0, width - SendStrip::kViewWidth));
    }
    m_scroll->update();
    return 0;
}

// The keys appear only for stereo inputs and FX returns, whose two sides are neighbouring indices:
// index 4 lights L, index 5 lights R.
HResult View_SelChToAUX::updateSideKeys()
{
    if (m_left == nullptr || m_right == nullptr) {
        return 0x80000000u;
    }
    const std::int32_t kind = m_selectedChannel.getKind();
    const bool pair = kind == ZorvanChInfo::kStIn || kind == ZorvanChInfo::kFxRtn;
    m_left->setVisible(pair);
    m_right->setVisible(pair);
    const bool even = m_selectedChannel.getIndex() % 2 == 0;
    (void)m_left->setState(even ? 1 : 0, true);
    (void)m_right->setState(even ? 0 : 1, true);
    return 0;
}

// The base result is passed on, so missing side keys do not make opening the page fail.
HResult View_SelChToAUX::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractSelCh::onOpen(rect, args);
    (void)updateSideKeys();
    return result;
}

HResult View_SelChToAUX::onRefresh()
{
    (void)View_AbstractMain::onRefresh();
    for (Widget_ChNamePlate* plate : m_plates) {
        (void)plate->updatePanWidget();
    }
    (void)refreshChNamePlates(m_plates);
    (void)layout();
    bool focused = false;
    // This runs after layout(), when strip visibility is settled. isVisibleTo(this) ignores
    // whether the page itself is showing, so only focus on a widget hidden within the page counts
    // as lost.
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>()) {
        if (w->hasFocus() && w->isVisibleTo(this)) {
            focused = true;
            break;
        }
    }
    if (!focused) {
        (void)focusFirstWidget();
    }
    return 0;
}

HResult View_SelChToAUX::title(QString& out) const
{
    out = QStringLiteral("SEND TO AUX");
    return 0;
}

// Prefers the level slider of Mix 0. A result of 1 from the helper hands over to the general
// search of ZorvanView; other results are returned as they are.
HResult View_SelChToAUX::focusFirstWidget()
{
    if (!isCurrentView() || m_content == nullptr) {
        return 0x80000000u;
    }
    const HResult r = SendStrip::focusLevelSlider(m_content, this, ZorvanChInfo(ZorvanChInfo::kMix, 0));
    return r == 1 ? ZorvanView::focusFirstWidget() : r;
}

// Scrolls only if the changed send belongs to the strip that has the focus, so changes to other
// buses do not move the page under the user.
void View_SelChToAUX::followFocus(std::uint32_t slot, ModelFramework::IModelData& data)
{
    std::vector<unsigned> indices;
    if (hlib_failed(data.getIndices(indices)) || indices.size() < 2 || m_scroll == nullptr) {
        return;
    }
    // The second index is the bus: slot 5 with indices 3 and 0 means stereo Mix 0.
    const ZorvanChInfo bus(staBusKind(slot), static_cast<std::int32_t>(indices[1]));
    auto* focus = currentFocusWidget();
    auto* strip = focus != nullptr ? qobject_cast<UIWidgets::PAWidget*>(focus->parentWidget()) : nullptr;
    if (strip == nullptr || !bus.isValid() || strip->tag() != bus.encode()) {
        return;
    }
    // The focused control must also be of the changed kind: a level change needs a slider, a pan
    // change a widget whose name starts with ChPan, such as those layout() looks up.
    const QLatin1String prefix(slot <= kLastLevelSlot ? "ChSlider" : "ChPan");
    if (!focus->objectName().startsWith(prefix)) {
        return;
    }
    m_followTarget = SendStrip::pageOffsetOf(strip);
    m_scroll->setOffsetValueWithAnimated(m_followTarget, SendStrip::kScrollAnimation);
}

// The base handles the change first, and its failure stops everything here. Slots 1 to 3 carry pan
// links and Mix relations, which can alter which pans are shown, so they need a full layout but no
// side key update.
HResult View_SelChToAUX::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = View_AbstractSelCh::modelValueChangedEvent(slot, data);
    if (hlib_failed(result)) {
        return 0x80000000u;
    }
    if (slot == 0) {
        (void)layout();
        (void)updateSideKeys();
    } else if (slot >= 1 && slot <= 3) {
        (void)layout();
    } else if (slot >= kFirstLevelSlot && slot <= kLastPanSlot) {
        followFocus(slot, data);
    }
    return result;
}

// Connected to every strip, so the painter is opened on the widget passed in and not on the page.
void View_SelChToAUX::paintBaseCh(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    QPainter painter(&widget);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QStringLiteral(":/Send/send_bg"));
    returnConsumed = true;
}

// Moves within a pair: on index 5, L selects 4 and R does nothing; on index 4, R selects 5. Only a
// local copy is changed, and m_selectedChannel is left alone while the new code goes to the model.
void View_SelChToAUX::releaseButtonSelLR(UIWidgets::PAButton* button)
{
    if (button == nullptr || modelData(0) == nullptr) {
        return;
    }
    ZorvanChInfo channel = m_selectedChannel;
    const bool odd = channel.getIndex() % 2 != 0;
    const int tag = static_cast<int>(button->tag());
    if (tag == kTagL && odd) {
        (void)channel.set(channel.getKind(), channel.getIndex() - 1, ZorvanChInfo::kAnyElement);
    } else if (tag == kTagR && !odd) {
        (void)channel.set(channel.getKind(), channel.getIndex() + 1, ZorvanChInfo::kAnyElement);
    } else {
        return;
    }
    (void)modelData(0)->setValue(HVariant(channel.encode()), 0);
}

void View_SelChToAUX::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

}  // namespace ZORVAN
