/*
 * Shows the senders that feed the selected bus as rows of strips in a scroll area. The constructor
 * builds a strip per possible sender once, and layout afterwards only shows, hides and places them
 * in pages of eight for the current bus. Strip tags hold the sender and m_selectedChannel holds
 * the bus; expandAddress combines the two into the address of a send. Model changes arrive by slot
 * number, so the order of the node tables fixes what each slot means. The menu commands write
 * through the visible strips by way of visitSends, which checks permissions and reports the
 * outcome.
 */
#include "View_SelChSendFrom.h"

#include "ZorvanSendStrip.h"

#include "Widget_ChNamePlate.h"
#include "Widget_Slider.h"
#include "ZorvanChNamePlates.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanCopyBuffer.h"
#include "ZorvanMMSLinkControl.h"
#include "ZorvanUserLevel.h"
#include "gui_PAButton.h"
#include "gui_PAScrollArea.h"
#include "hlib_debug.h"
#include "wmsg_WarningManager.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace ZORVAN {

namespace {

using UIWidgets::FaceProperty;
using UIWidgets::ScrollAreaProperty;

HVariant ssfInt(std::int32_t v) { return HVariant(v); }

const ScrollAreaProperty kSsfScroll = {1, 650, 300};
const FaceProperty kSsfContent = {ssfInt(0), 0, nullptr};
const FaceProperty kSsfShadeL = {ssfInt(0), 2, ":/Send/send_shade_l"};
const FaceProperty kSsfShadeR = {ssfInt(0), 2, ":/Send/send_shade_r"};
const FaceProperty kSsfTitle = {ssfInt(0), 2, ":/Send/sendfrom_ttl"};

#define SSF_NONE nullptr, nullptr, nullptr

// Holds only the empty carrier for the strips. The strips are added in buildStrips, and layout
// replaces the width of 700 with the one the visible strips need.
const ZorvanWidgetDescriptor kSsfContentTable[] = {
    {kZwBase, "BASE_CONTENT", 0, 0, 0, 700, 424, SSF_NONE, false, false, false, nullptr, nullptr, &kSsfContent,
     nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SSF_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// The right shade starts at 671 and is 29 wide, so it ends at 700, flush with the scroll area.
// Shades and title are siblings of the scroll area and stay put while the strips move.
const ZorvanWidgetDescriptor kSsfTable[] = {
    {kZwScrollArea, "SCROLL_AREA", 101, 0, 0, 700, 466, SSF_NONE, true, false, false, nullptr, nullptr, &kSsfScroll,
     kSsfContentTable},
    {kZwBase, nullptr, 102, 0, 0, 29, 424, SSF_NONE, false, false, false, nullptr, nullptr, &kSsfShadeL, nullptr},
    {kZwBase, nullptr, 103, 671, 0, 29, 424, SSF_NONE, false, false, false, nullptr, nullptr, &kSsfShadeR, nullptr},
    {kZwBase, nullptr, 100, 10, 12, 240, 42, SSF_NONE, false, false, false, nullptr, nullptr, &kSsfTitle, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SSF_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// SLOT() turns a slot's signature into text, so the compiler does not notice when a slot is
// renamed and its entry is not. The enabled state of entries that depend on the bus is set later
// by refreshMenuState.
const ZorvanContextMenuEntry kSsfMenu[] = {
    {1, "All Pre", 1, 1, ":/Common/ContextMenu/icon_setall", SLOT(menuAllPre())},
    {1, "All Post", 1, 1, ":/Common/ContextMenu/icon_clearall", SLOT(menuAllPost())},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "All Nominal", 1, 1, ":/Common/ContextMenu/icon_allnominal", SLOT(menuAllNominal())},
    {2, "Dup. STEREO", 1, 1, ":/Common/ContextMenu/icon_copyfaderlevel", SLOT(menuCopyFader())},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "Copy", 1, 1, ":/Common/ContextMenu/icon_copy", SLOT(menuCopy())},
    {1, "Paste", 0, 1, ":/Common/ContextMenu/icon_paste", SLOT(menuPaste())},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

// The order is fixed: the constructor numbers these from kFirstLevelSlot on, and ssfSenderKind
// looks the sender up by the same position. Entry 4, "/Mixing/FxRtnChannel/ToMix/Level", is slot 5
// and must match levels[4], which is 6. A node added or moved here needs the same change there.
const char* const kSsfLevelNodes[15] = {
    "/Mixing/InputChannel/ToMix/Level",  "/Mixing/InputChannel/ToStMix/Level", "/Mixing/InputChannel/ToFX/Level",
    "/Mixing/InputChannel/ToMono/Level", "/Mixing/FxRtnChannel/ToMix/Level",   "/Mixing/FxRtnChannel/ToStMix/Level",
    "/Mixing/FxRtnChannel/ToMono/Level", "/Mixing/StInChannel/ToMix/Level",    "/Mixing/StInChannel/ToStMix/Level",
    "/Mixing/StInChannel/ToFX/Level",    "/Mixing/StInChannel/ToMono/Level",   "/Mixing/Mix/ToMatrix/Level",
    "/Mixing/StMix/ToMatrix/Level",      "/Mixing/Mono/ToMatrix/Level",        "/Mixing/Stereo/ToMatrix/Level"};
// These continue the numbering after the 15 levels. Entry 5, "/Mixing/StInChannel/ToMix/Pan", is
// slot 21 and matches pans[21 - 16], which is 5.
const char* const kSsfPanNodes[10] = {
    "/Mixing/InputChannel/ToMix/Pan", "/Mixing/InputChannel/ToStMix/Pan", "/Mixing/InputChannel/ToMono/Pan",
    "/Mixing/FxRtnChannel/ToMix/Pan", "/Mixing/FxRtnChannel/ToStMix/Pan", "/Mixing/StInChannel/ToMix/Pan",
    "/Mixing/StInChannel/ToStMix/Pan", "/Mixing/Mix/ToMatrix/Pan",       "/Mixing/StMix/ToMatrix/Pan",
    "/Mixing/Stereo/ToMatrix/Pan"};
// A change on one of these may mean that channels were paired or separated, so it leads to
// updatePans.
const char* const kSsfRelations[3] = {"/Mixing/InputChannel/Signal/Relation", "/Mixing/Mix/Signal/Relation",
                                      "/Mixing/Matrix/Signal/Relation"};

// The sending kind of a level (1-15) or pan (16-25) slot; 3 stands for both
// input blocks.
std::int32_t ssfSenderKind(std::uint32_t slot)
{
    static const std::int32_t levels[15] = {3, 3, 3, 3, 6, 6, 6, 5, 5, 5, 5, 9, 10, 12, 13};
    static const std::int32_t pans[10] = {3, 3, 3, 6, 6, 5, 5, 9, 10, 13};
    if (slot >= 1 && slot <= 15) {
        return levels[slot - 1];
    }
    if (slot >= 16 && slot <= 25) {
        return pans[slot - 16];
    }
    // For slots that are neither a level nor a pan.
    return -1;
}

}  // namespace

const ZorvanWidgetDescriptor* View_SelChSendFrom::pageTable() { return kSsfTable; }

// Decides which strips layout shows. Stereo mixes also feed Mono; layout starts them on a new page
// there, and isSendPermitted checks them under a different permission group. A bus kind not listed
// has no senders, so its strips are all hidden.
bool View_SelChSendFrom::showsSender(std::int32_t busKind, std::int32_t senderKind)
{
    const bool input = senderKind == ZorvanChInfo::kInput || senderKind == ZorvanChInfo::kInput2;
    switch (busKind) {
    case ZorvanChInfo::kFxRtn: return input || senderKind == ZorvanChInfo::kStIn;
    case ZorvanChInfo::kMix:
    case ZorvanChInfo::kStMix: return input || senderKind == ZorvanChInfo::kStIn || senderKind == ZorvanChInfo::kFxRtn;
    case ZorvanChInfo::kMono:
        return input || senderKind == ZorvanChInfo::kStIn || senderKind == ZorvanChInfo::kFxRtn ||
               senderKind == ZorvanChInfo::kStMix;
    case ZorvanChInfo::kMatrix:
        return senderKind == ZorvanChInfo::kMix || senderKind == ZorvanChInfo::kStMix ||
               senderKind == ZorvanChInfo::kMono || senderKind == ZorvanChInfo::kStereo;
    default: return false;
    }
}

// Names the bus part of a send address, such as "ToMix:3" for Mix index 3. A kind that receives no
// sends gives an empty text, which expandAddress takes as a sign to leave the placeholder alone.
QString View_SelChSendFrom::sendElement(const ZorvanChInfo& bus)
{
    const std::int32_t i = bus.getIndex();
    switch (bus.getKind()) {
    // Two neighbouring FX return indices share one FX send: 4 / 2 and 5 / 2 are both 2, so either
    // gives "ToFX:2".
    case ZorvanChInfo::kFxRtn: return QStringLiteral("ToFX:%1").arg(i / 2);
    case ZorvanChInfo::kMix: return QStringLiteral("ToMix:%1").arg(i);
    case ZorvanChInfo::kStMix: return QStringLiteral("ToStMix:%1").arg(i);
    case ZorvanChInfo::kMono: return QStringLiteral("ToMono:%1").arg(i);
    case ZorvanChInfo::kMatrix: return QStringLiteral("ToMatrix:%1").arg(i);
    default: return QString();
    }
}

// The strips must exist before the name plates are collected, and the parameters are bound last.
// If the scroll area or its content is missing the body ends early; there are no strips then, and
// layout fails.
View_SelChSendFrom::View_SelChSendFrom(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractSelCh(info, parent), m_linkControl(std::make_unique<ZorvanMMSLinkControl>())
{
    setObjectName(QStringLiteral("View_SelChSendFrom"));
    (void)m_linkControl->init(&m_fields);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, pageTable());
    m_scroll = findChild<UIWidgets::PAScrollArea*>(QStringLiteral("SCROLL_AREA"));
    m_content = findChild<QWidget*>(QStringLiteral("BASE_CONTENT"));
    if (m_scroll == nullptr || m_content == nullptr) {
        (void)H_DBGBRK();
        return;
    }
    buildStrips();
    (void)contextMenu()->setItems(this, kSsfMenu);
    (void)collectChNamePlates(m_plates, this);
    // One counter runs through the three node tables, so levels, pans and relations get
    // consecutive slots. modelValueChangedEvent tells them apart by range.
    std::uint32_t slot = kFirstLevelSlot;
    for (const char* node : kSsfLevelNodes) {
        (void)setParameterName(QLatin1String(node), slot++, true);
    }
    for (const char* node : kSsfPanNodes) {
        (void)setParameterName(QLatin1String(node), slot++, true);
    }
    for (const char* node : kSsfRelations) {
        (void)setParameterName(QLatin1String(node), slot++, true);
    }
    (void)setParameterName(QLatin1String(kCurrentUserAddress), kSlotUser, true);
}

View_SelChSendFrom::~View_SelChSendFrom() = default;

// Creates strips for all sender kinds whatever the bus, so that a change of bus needs no new
// widgets.
void View_SelChSendFrom::buildStrips()
{
    struct Block {
        std::int32_t kind;
        std::int32_t count;
    };
    // This order is the order of m_strips and thus the left-to-right order on screen. Of the kinds
    // shown for a Mono bus, the stereo mixes come last, which lets layout begin their page with a
    // single jump.
    const Block blocks[] = {{ZorvanChInfo::kInput, ZorvanChInfo::getInputChannelCount()},
                            {ZorvanChInfo::kInput2, ZorvanChInfo::getInputChannel2Count()},
                            {ZorvanChInfo::kStIn, ZorvanChInfo::getStInChannelCount()},
                            {ZorvanChInfo::kFxRtn, ZorvanChInfo::getFxRtnChannelCount()},
                            {ZorvanChInfo::kMix, ZorvanChInfo::getMixCount()},
                            {ZorvanChInfo::kStMix, ZorvanChInfo::getStMixCount()},
                            {ZorvanChInfo::kStereo, ZorvanChInfo::getStereoCount()},
                            {ZorvanChInfo::kMono, ZorvanChInfo::getMonoCount()}};
    for (const Block& b : blocks) {
        for (std::int32_t i = 0; i < b.count; ++i) {
            const ZorvanChInfo channel(b.kind, i);
            if (!channel.isValid()) {
                continue;
            }
            if (sendfromNativePABase* strip =
                    SendStrip::build(m_content, channel, SendStrip::kSendFrom, true)) {
                m_strips.push_back(strip);
                // The level slider uses slot 0 for the send. Slot 1 is added here for the sender's
                // own fader, which duplicateStereoLevels reads as its source.
                if (auto* fader = strip->findChild<Widget_Slider*>(
                        QStringLiteral("ChSlider_") +
                        QString::fromStdString(channel.getText(ZorvanChInfo::kStyleNumber)))) {
                    (void)fader->setParameterName(
                        QString::fromStdString(channel.getText(ZorvanChInfo::kStyleAddress)) +
                            QLatin1String("/Fader:0/Level:0"),
                        1, false);
                }
            }
        }
    }
}

// A strip's tag is the encoded sender. Null when no strip was built for the channel.
sendfromNativePABase* View_SelChSendFrom::stripOf(const ZorvanChInfo& channel) const
{
    const std::uint32_t code = channel.encode();
    for (sendfromNativePABase* strip : m_strips) {
        if (strip->tag() == code) {
            return strip;
        }
    }
    return nullptr;
}

// Sender and bus come from different places: the sender from the tag of the asking widget, the bus
// from m_selectedChannel. Widgets inside a strip must therefore carry the sender's code
// themselves.
bool View_SelChSendFrom::expandAddress(QObject* origin, QString& address)
{
    if (address.contains(QLatin1String("#SENDFROM_CH"))) {
        auto* widget = qobject_cast<UIWidgets::PAWidget*>(origin);
        // An origin that is null or not a PAWidget counts as the invalid channel.
        const ZorvanChInfo sender(widget != nullptr ? widget->tag() : ZorvanChInfo::kInvalidCode);
        address.replace(QLatin1String("#SENDFROM_CH"), QString::fromStdString(sender.getText(0)));
    }
    if (address.contains(QLatin1String("#SENDFROM_SELCH"))) {
        const QString element = sendElement(m_selectedChannel);
        if (!element.isEmpty()) {
            address.replace(QLatin1String("#SENDFROM_SELCH"), element);
        }
    }
    return true;
}

// Places the visible strips from left to right, sizes the content to fit, corrects the scroll
// position and then updates Pre keys, pans and menu. updatePans has to come after the strips are
// shown or hidden, because it asks whether they are visible.
HResult View_SelChSendFrom::layout()
{
    if (m_scroll == nullptr || m_content == nullptr) {
        return 0x80000000u;
    }
    const std::int32_t bus = m_selectedChannel.getKind();
    // The element value is a bit mask of modules. Negative values are ruled out first, since their
    // bits would pass the mask test by chance. A channel without this module hides the strips and
    // still counts as success.
    if (!m_selectedChannel.isValid() || m_selectedChannel.getElement() < 0 ||
        (m_selectedChannel.getElement() & (1 << kModuleBit)) == 0) {
        m_scroll->hide();
        return 0;
    }
    m_scroll->show();
    // x is the next position, n counts placed strips and m counts name plates. The last two are
    // kept apart because a strip may have no plate.
    int x = SendStrip::kFirstX;
    int n = 0;
    int m = 0;
    Widget_ChNamePlate* lastPlate = nullptr;
    bool stMixSeen = false;
    for (sendfromNativePABase* strip : m_strips) {
        const std::int32_t kind = ZorvanChInfo(strip->tag()).getKind();
        const bool shown = showsSender(bus, kind);
        strip->setVisible(shown);
        if (!shown) {
            continue;
        }
        // Moves the first stereo mix of a Mono bus to a new page. With 13 strips placed, n becomes
        // (13 / 8 + 1) * 8 = 16 and x the start of the page with index 2. With exactly 16 placed,
        // the strip already begins a page and nothing is skipped.
        if (bus == ZorvanChInfo::kMono && kind == ZorvanChInfo::kStMix && !stMixSeen) {
            stMixSeen = true;
            if (n % 8 != 0) {
                n = (n / 8 + 1) * 8;
                m = (m / 8 + 1) * 8;
                x = (n / 8) * SendStrip::kPageWidth + SendStrip::kFirstX;
                // The plate before the jump now ends its row, so it gets the closing corners that
                // normally go to the eighth plate.
                if (lastPlate != nullptr) {
                    (void)lastPlate->setRoundCorners(lastPlate->cornerMask() | 8);
                }
            }
        }
        strip->move(x, strip->y());
        // The eighth strip of a page is followed by the wider step to the next page. This sum
        // agrees with the jump above only if seven pitches and one page gap add up to kPageWidth.
        x += n % 8 == 7 ? SendStrip::kPageGap : SendStrip::kPitch;
        ++n;
        if (Widget_ChNamePlate* plate = SendStrip::plateOf(strip)) {
            (void)plate->setRoundCorners(m % 8 == 0 ? 4 : m % 8 == 7 ? 8 : 0);
            lastPlate = plate;
            ++m;
        }
    }
    // Closes the row after the last plate. With 9 plates the last one also starts a page, so its
    // mask becomes 4 | 8 = 12; with 10 it is 0 | 8 = 8.
    if (lastPlate != nullptr) {
        (void)lastPlate->setRoundCorners(lastPlate->cornerMask() | 8);
    }
    const int width = SendStrip::contentWidth(x);
    m_content->resize(width, SendStrip::kHeight);
    // A bus with fewer senders can leave the old offset beyond the new end. It is then pulled back
    // to the last full view, or to 0 when the content is narrower than the view.
    if (width < m_scroll->offsetValue() + SendStrip::kViewWidth) {
        m_scroll->setOffsetValue(std::max(0, width - SendStrip::kViewWidth));
    }
    m_scroll->update();
    // This is the same condition as prePost in refreshMenuState; keep them alike, because
    // visitSends skips hidden Pre keys.
    const bool preShown = bus != ZorvanChInfo::kMono && bus != ZorvanChInfo::kMatrix;
    for (sendfromNativePABase* strip : m_strips) {
        if (auto* pre = strip->findChild<UIWidgets::PAWidget*>(QStringLiteral("ChPrePos"),
                                                               Qt::FindDirectChildrenOnly)) {
            pre->setVisible(preShown);
        }
    }
    (void)updatePans();
    return refreshMenuState();
}

// Pans appear for a stereo mix, and for a Mix or Matrix only while the selected bus is paired. It
// runs alone when a relation changes, since pairing does not alter which strips are shown.
HResult View_SelChSendFrom::updatePans()
{
    const std::int32_t bus = m_selectedChannel.getKind();
    bool shown = false;
    if (bus == ZorvanChInfo::kMix || bus == ZorvanChInfo::kMatrix) {
        shown = m_selectedChannel.isValid() && m_linkControl->isPaired(m_selectedChannel);
    } else if (bus == ZorvanChInfo::kStMix) {
        shown = true;
    }
    for (sendfromNativePABase* strip : m_strips) {
        const ZorvanChInfo sender(strip->tag());
        const QString name =
            QStringLiteral("ChPan_") + QString::fromStdString(sender.getText(ZorvanChInfo::kStyleNumber));
        auto* pan = strip->findChild<Widget_Slider*>(name, Qt::FindDirectChildrenOnly);
        if (pan == nullptr) {
            continue;
        }
        pan->setVisible(shown);
        if (shown) {
            // Given that pans are shown here, ruling out both mix kinds leaves only a paired
            // Matrix. A visible sender that is itself paired gets a balance there instead of a
            // pan. The plain field does not repaint the slider, so update is called, but only on a
            // change.
            const bool balance = bus != ZorvanChInfo::kMix && bus != ZorvanChInfo::kStMix && strip->isVisibleTo(this) &&
                                 m_linkControl->isPaired(sender);
            if (pan->balance != balance) {
                pan->balance = balance;
                pan->update();
            }
        }
    }
    return 0;
}

// Must run after anything that changes the bus, the copy buffer or the user; layout, menuCopy,
// menuPaste and the user slot call it.
HResult View_SelChSendFrom::refreshMenuState()
{
    const std::int32_t bus = m_selectedChannel.getKind();
    const bool hasModule = m_selectedChannel.isValid() && m_selectedChannel.getElement() >= 0 &&
                           (m_selectedChannel.getElement() & (1 << kModuleBit)) != 0;
    ZorvanContextMenu* menu = contextMenu();
    const bool prePost = bus != ZorvanChInfo::kMono && bus != ZorvanChInfo::kMatrix;
    const bool notMatrix = bus != ZorvanChInfo::kMatrix;
    // Paste needs three things: a bus with this module, sends in the copy buffer, and a buffer
    // that accepts this target. menuPaste checks the same conditions again.
    const std::pair<int, bool> states[] = {
        {kMenuPaste, hasModule && ZorvanCopyBuffer::getContent() == kCopyKindSends &&
                         ZorvanCopyBuffer::canPasteTo(m_selectedChannel)},
        {kMenuAllPre, prePost},
        {kMenuAllPost, prePost},
        {kMenuAllNominal, notMatrix},
        {kMenuDupStereo, notMatrix}};
    for (const auto& s : states) {
        if (ZorvanContextMenuItem* item = menu->item(s.first)) {
            item->enabled = s.second;
        }
    }
    return refreshMenu();
}

// The focus test follows layout on purpose, because layout may have just hidden the widget that
// had the focus.
HResult View_SelChSendFrom::onRefresh()
{
    const HResult result = View_AbstractMain::onRefresh();
    for (Widget_ChNamePlate* plate : m_plates) {
        (void)plate->updatePanWidget();
    }
    (void)refreshChNamePlates(m_plates);
    (void)layout();
    // A visible widget keeps its focus, so a refresh does not pull the user back to the first
    // strip.
    bool focused = false;
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>()) {
        if (w->hasFocus() && w->isVisibleTo(this)) {
            focused = true;
            break;
        }
    }
    if (!focused) {
        (void)focusFirstWidget();
    }
    return result;
}

HResult View_SelChSendFrom::title(QString& out) const
{
    out = QStringLiteral("SEND FROM");
    return 0;
}

// Fails for a page that is not the current view. Input 0 is passed as the sender; a result of 1
// falls back to the general choice of ZorvanView, and other results are handed on.
HResult View_SelChSendFrom::focusFirstWidget()
{
    if (!isCurrentView() || m_content == nullptr) {
        return 0x80000000u;
    }
    const HResult r = SendStrip::focusLevelSlider(m_content, this, ZorvanChInfo(ZorvanChInfo::kInput, 0));
    return r == 1 ? ZorvanView::focusFirstWidget() : r;
}

// Scrolls to the strip whose value has just changed, but only if the changed control has the
// focus. Changes made elsewhere leave the scroll position alone.
void View_SelChSendFrom::followFocus(std::uint32_t slot, ModelFramework::IModelData& data)
{
    std::vector<unsigned> indices;
    if (hlib_failed(data.getIndices(indices)) || indices.empty() || m_scroll == nullptr) {
        return;
    }
    std::int32_t kind = ssfSenderKind(slot);
    std::int32_t index = static_cast<std::int32_t>(indices[0]);
    // One model node covers both input blocks with a running index. If the first block had 32
    // channels, index 35 would become index 3 of the second block.
    if (kind == ZorvanChInfo::kInput && index >= ZorvanChInfo::getInputChannelCount()) {
        kind = ZorvanChInfo::kInput2;
        index -= ZorvanChInfo::getInputChannelCount();
    }
    const ZorvanChInfo sender(kind, index);
    auto* focus = qobject_cast<UIWidgets::PAWidget*>(currentFocusWidget());
    if (focus == nullptr || !sender.isValid() || focus->tag() != sender.encode()) {
        return;
    }
    // Slider and pan of a strip share the sender's tag, so the name decides which of them has the
    // focus. A level change must not scroll for a focused pan.
    const QLatin1String prefix(slot <= kLastLevelSlot ? "ChSlider" : "ChPan");
    if (!focus->objectName().startsWith(prefix)) {
        return;
    }
    QWidget* strip = focus->parentWidget();
    if (strip == nullptr) {
        return;
    }
    m_followTarget = SendStrip::pageOffsetOf(strip);
    m_scroll->setOffsetValueWithAnimated(m_followTarget, SendStrip::kScrollAnimation);
}

// The base handles the change first, and its failure ends the call. Slot 0 needs the full layout,
// which includes pans and menu; the other slots update only the part they affect.
HResult View_SelChSendFrom::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = View_AbstractSelCh::modelValueChangedEvent(slot, data);
    if (hlib_failed(result)) {
        return 0x80000000u;
    }
    if (slot == 0) {
        (void)layout();
    } else if (slot >= kFirstLevelSlot && slot <= kLastPanSlot) {
        followFocus(slot, data);
    } else if (slot >= kFirstRelationSlot && slot <= kLastRelationSlot) {
        (void)updatePans();
    } else if (slot == kSlotUser) {
        (void)refreshMenuState();
    }
    return result;
}

// Checks a single send, judged by its sender. Stereo mix to Mono uses permission group 8, other
// sends use 5. An invalid sender or bus is not refused here.
bool View_SelChSendFrom::isSendPermitted(const ZorvanChInfo& sender)
{
    if (!sender.isValid() || !m_selectedChannel.isValid()) {
        return true;
    }
    const bool monoFromStMix =
        m_selectedChannel.getKind() == ZorvanChInfo::kMono && sender.getKind() == ZorvanChInfo::kStMix;
    ZorvanUserLevelFacade level;
    return level.isChannelOperationPermitted(sender, monoFromStMix ? 8 : 5);
}

// Shared loop behind the three "All" and "Dup." commands. The bus must pass permission group 9 or
// nothing is written. After that each sender is checked on its own: a refused one is skipped, and
// the others are still written. Returns 0 when none was refused, 1 when some were, and 0x80000000
// when the bus was.
template <class Write>
HResult View_SelChSendFrom::visitSends(const char* prefix, Write write)
{
    ZorvanUserLevelFacade level;
    if (!level.isChannelOperationPermitted(m_selectedChannel, 9)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        return 0x80000000u;
    }
    bool refused = false;
    // Pre keys have the same name in every strip, while slider names end in the channel, so those
    // are matched by their beginning.
    const bool exact = std::strcmp(prefix, "ChPrePos") == 0;
    for (sendfromNativePABase* strip : m_strips) {
        if (!strip->isVisibleTo(this)) {
            continue;
        }
        for (UIWidgets::PAWidget* w : strip->findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            const bool named = exact ? w->objectName() == QLatin1String(prefix)
                                     : w->objectName().startsWith(QLatin1String(prefix));
            // Hidden widgets and those without a model on slot 0 are left out and do not count as
            // refused.
            if (!named || !w->isVisibleTo(this) || w->modelData(0) == nullptr) {
                continue;
            }
            if (!isSendPermitted(ZorvanChInfo(strip->tag()))) {
                refused = true;
                continue;
            }
            write(*w);
        }
    }
    (void)WMSG::showWarning(refused ? "WMID_PERMISSION_DENIED" : "WMID_MENU_GENERIC_DONE");
    return refused ? 1 : 0;
}

// Writes 1 for pre and 0 for post to slot 0 of the Pre keys.
HResult View_SelChSendFrom::setAllPre(bool pre)
{
    return visitSends("ChPrePos", [pre](UIWidgets::PAWidget& w) {
        (void)w.setValue(HVariant(std::int32_t(pre ? 1 : 0)), 0);
    });
}

// The nominal value is asked from the model of each slider, so no level is fixed in this code.
HResult View_SelChSendFrom::setAllNominal()
{
    return visitSends("ChSlider", [](UIWidgets::PAWidget& w) {
        ModelFramework::IModelData* data = w.modelData(0);
        if (data != nullptr) {
            (void)w.setValue(data->getNominal(), 0);
        }
    });
}

// Copies the sender's own fader, bound to slot 1 in buildStrips, into its send on slot 0. A slider
// without that second binding is left unchanged.
HResult View_SelChSendFrom::duplicateStereoLevels()
{
    return visitSends("ChSlider", [](UIWidgets::PAWidget& w) {
        ModelFramework::IModelData* fader = w.modelData(1);
        if (fader != nullptr) {
            (void)w.setValue(fader->getValue(), 0);
        }
    });
}

// The menu slots can drop the result, because visitSends has already shown the message for it.
void View_SelChSendFrom::menuAllPre()
{
    (void)setAllPre(true);
}

void View_SelChSendFrom::menuAllPost()
{
    (void)setAllPre(false);
}

void View_SelChSendFrom::menuAllNominal()
{
    (void)setAllNominal();
}

void View_SelChSendFrom::menuCopyFader()
{
    (void)duplicateStereoLevels();
}

// A successful copy refreshes the menu, since it may make Paste available.
void View_SelChSendFrom::menuCopy()
{
    if (hlib_failed(ZorvanCopyBuffer::copy(kCopyKindSends, m_selectedChannel))) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
        return;
    }
    const QByteArray text = QByteArray::fromStdString(m_selectedChannel.getText(ZorvanChInfo::kStyleNumber));
    // The size includes the closing zero byte that QByteArray keeps after its data, so a name of 4
    // bytes is passed as 5. text must outlive the call that uses arg.
    HVariant arg(text.constData(), text.size() + 1);
    (void)WMSG::showWarningWithArg("WMID_MENU_COPY", &arg);
    (void)refreshMenuState();
}

// The conditions are tested again because the buffer or the bus may differ from when the menu was
// last refreshed.
void View_SelChSendFrom::menuPaste()
{
    const bool hasModule = m_selectedChannel.isValid() && m_selectedChannel.getElement() >= 0 &&
                           (m_selectedChannel.getElement() & (1 << kModuleBit)) != 0;
    if (!hasModule || ZorvanCopyBuffer::getContent() != kCopyKindSends ||
        !ZorvanCopyBuffer::canPasteTo(m_selectedChannel)) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
        return;
    }
    // A result of 3 means that only part was pasted and has its own message. Other results that
    // are not failures count as complete.
    const HResult r = ZorvanCopyBuffer::paste(m_selectedChannel);
    if (hlib_failed(r)) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
    } else if (r == 3) {
        (void)WMSG::showWarning("WMID_MENU_CH_PASTE_PARTIALLY");
    } else {
        const QByteArray text = QByteArray::fromStdString(m_selectedChannel.getText(ZorvanChInfo::kStyleNumber));
        HVariant arg(text.constData(), text.size() + 1);
        (void)WMSG::showWarningWithArg("WMID_MENU_PASTE", &arg);
    }
    (void)refreshMenuState();
}

// Child widgets are painted after their parent, so the strips and the title appear on top of this
// black.
void View_SelChSendFrom::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

}  // namespace ZORVAN
