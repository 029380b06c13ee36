/*
 * Hosts one `Widget_GEQ` panel for the selected channel and decides when that panel may hold the
 * faders and receive panel buttons. An opening sets the fader state from its arguments before the
 * base opens; the refresh then loads the channel into the panel and marks the page active. From
 * then on model changes and page notifications steer the panel, and closing starts a timer that
 * gives the faders back a little later. `m_active` spans refresh to close, while `m_panelActive`
 * is false as long as another view covers the page.
 */
#include "View_SelChGEQ.h"

#include "ZorvanChannelMenu.h"
#include "ZorvanModuleMenu.h"

#include "ZorvanContextMenu.h"
#include "ZorvanGUIResources.h"

#include "ZorvanUserLevel.h"
#include "gui_PanelEvents.h"

#include <QCoreApplication>
#include <QTimerEvent>

namespace ZORVAN {

namespace {

constexpr std::int32_t kSgqModule = 4;
constexpr std::int32_t kSgqOperationGroup = 3;
constexpr const char* kSgqMenuName = "GEQ";

// `updateMenuState()` finds entries by the `kMenu...` positions, so the row order and those
// constants have to change together. `SLOT()` only makes a string: the compiler does not notice
// when a slot is renamed.
const ZorvanContextMenuEntry kSgqMenu[] = {
    {1, "Copy", 1, 1, ":/Common/ContextMenu/icon_copy", SLOT(menuCopy())},
    {1, "Paste", 0, 1, ":/Common/ContextMenu/icon_paste", SLOT(menuPaste())},
    {1, "Compare", 0, 0, ":/Common/ContextMenu/icon_compare", SLOT(menuCompare())},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "Default", 1, 1, ":/Common/ContextMenu/icon_default", SLOT(menuDefault())},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

// The layers whose views cover the page.
bool sgqCoveringLayer(const QString& layer)
{
    // Compared exactly, case included. `onNotify()` ignores page changes on other layers, so they
    // never enter the covering list.
    static const char* const kLayers[] = {"LayerConfirmation", "LayerLibrarySub", "LayerLibrary",
                                          "LayerIncoming",     "LayerService",    "LayerChView"};
    for (const char* l : kLayers) {
        if (layer == QLatin1String(l)) {
            return true;
        }
    }
    return false;
}

}  // namespace

View_SelChGEQ::View_SelChGEQ(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractSelCh(info, parent), m_panel(this, m_selectedChannel, this)
{
    setObjectName(QStringLiteral("View_SelChGEQ"));
    m_panel.setGeometry(0, 0, 696, 434);
    (void)contextMenu()->setItems(this, kSgqMenu);
    (void)connect(&m_panel, &Widget_GEQ::requestViewOpen, this, &View_SelChGEQ::requestViewOpen);
    (void)setParameterName(QStringLiteral("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0"), kSlotTargetBus, true);
    (void)setParameterName(QLatin1String(kCurrentUserAddress), kSlotUser, true);
    (void)setParameterName(QStringLiteral("/ConsoleSetup/Preference:0/RTA:0/Offset:0"), kSlotRtaOffset, true);
}

View_SelChGEQ::~View_SelChGEQ()
{
    // Zero stands for no pending release.
    if (m_releaseTimer != 0) {
        killTimer(m_releaseTimer);
    }
}

bool View_SelChGEQ::hasGEQ() const
{
    // Validity is tested first, so an invalid channel never reaches the module query.
    return m_selectedChannel.isValid() && hasChModule(m_selectedChannel, kSgqModule);
}

// Falls back to 0 while the slot has no data.
int View_SelChGEQ::rtaOffset() { return modelData(kSlotRtaOffset) != nullptr ? intValue(kSlotRtaOffset) : 0; }

HResult View_SelChGEQ::title(QString& out) const
{
    out = QStringLiteral("GEQ");
    return 0;
}

HResult View_SelChGEQ::saveState(QVariantMap& args) const
{
    HVariant on;
    // A failed read counts as off. The flag is written in either case, so an opening given this
    // map takes the `setGEQOnFader()` branch of `onOpen()`, even for false.
    const bool value = hlib_succeeded(m_panel.valueOf(on, QStringLiteral("/ConsoleSetup/Common:0/GEQOnFader:0/On:0"))) &&
                       on.toInt() != 0;
    args.insert(QStringLiteral("_GEQOnFader"), QVariant(static_cast<unsigned>(value ? 1 : 0)).toBool());
    return 0;
}

// ---------------------------------------------------------------------------
// Life cycle

HResult View_SelChGEQ::onOpen(const QRect& rect, QVariantMap& args)
{
    // A release pending from the last closing must not switch off what this
    // opening sets.
    if (m_releaseTimer != 0) {
        killTimer(m_releaseTimer);
        m_releaseTimer = 0;
    }
    m_covering.clear();
    m_panelActive = true;
    if (args.contains(QStringLiteral("_GEQOnFader"))) {
        (void)m_panel.setGEQOnFader(args.value(QStringLiteral("_GEQOnFader")).toBool());
    } else {
        (void)m_panel.releaseGEQOnFader();
    }
    if (args.contains(QStringLiteral("_FaderPage"))) {
        // Absent band arguments become 0, since an invalid `QVariant` converts to 0.
        const std::uint32_t page = args.value(QStringLiteral("_FaderPage")).toUInt();
        const std::uint32_t start = args.value(QStringLiteral("_StartBand")).toUInt();
        const std::uint32_t end = args.value(QStringLiteral("_EndBand")).toUInt();
        int focus = -1;
        if (args.contains(QStringLiteral("_FocusBand"))) {
            bool ok = false;
            const uint f = args.value(QStringLiteral("_FocusBand")).toUInt(&ok);
            // `kBands - 1` is the highest band accepted; `kBands` itself or text that is no number
            // leaves the focus at -1.
            focus = ok && f < static_cast<uint>(Widget_GEQ::kBands) ? static_cast<int>(f) : -1;
        }
        (void)m_panel.showFaderPage(page, start, end, focus);
    }
    return View_AbstractSelCh::onOpen(rect, args);
}

// Always returns 0, as the results of the panel calls are dropped; `onRefresh()` therefore reports
// just the base's result.
HResult View_SelChGEQ::refreshPanel()
{
    if (hasGEQ()) {
        (void)m_panel.setChannel(m_selectedChannel);
        (void)m_panel.updateTargetGEQ();
        (void)m_panel.updateLinkButtons(false);
        (void)m_panel.updateRecallSafe();
        // The flag passed to `updateShiftLed()` is inverted: false while the panel is active, true
        // while it is covered or the channel has no GEQ.
        m_panel.markCurveDirty();
        (void)m_panel.updateShiftLed(!m_panelActive);
        m_panel.show();
    } else {
        (void)m_panel.releaseGEQOnFader();
        (void)m_panel.updateShiftLed(true);
        m_panel.hide();
    }
    return 0;
}

HResult View_SelChGEQ::onRefresh()
{
    const HResult base = View_AbstractMain::onRefresh();
    const HResult panel = refreshPanel();
    (void)updateMenuState();
    m_active = true;
    // Takes the present bus as the baseline for the next change. With a stale 0 here, a change
    // from 3 to 5 would look like 0 to 5 and release the faders.
    m_lastTargetBus = intValue(kSlotTargetBus);
    return base | panel;
}

HResult View_SelChGEQ::onClose()
{
    const HResult result = View_AbstractSelCh::onClose();
    m_active = false;
    // An older timer must be stopped before its id is overwritten; otherwise it would go on firing
    // with an id that `timerEvent()` no longer recognises.
    if (m_releaseTimer != 0) {
        killTimer(m_releaseTimer);
    }
    m_releaseTimer = startTimer(kReleaseDelayMs, Qt::CoarseTimer);
    return result;
}

void View_SelChGEQ::timerEvent(QTimerEvent* event)
{
    // Qt timers repeat, so the first tick kills this one to make it a single shot. Other timer ids
    // go on to the base.
    if (event != nullptr && event->timerId() == m_releaseTimer && m_releaseTimer != 0) {
        killTimer(m_releaseTimer);
        m_releaseTimer = 0;
        (void)m_panel.releaseGEQOnFader();
        return;
    }
    View_AbstractSelCh::timerEvent(event);
}

HResult View_SelChGEQ::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    // The base handles the change first. If it fails, nothing below runs and the caller gets
    // 0x80000000 instead of the base's own code.
    if (hlib_failed(View_AbstractSelCh::modelValueChangedEvent(slot, data))) {
        return 0x80000000u;
    }
    switch (slot) {
    case 0:
        (void)refreshPanel();
        (void)updateMenuState();
        break;
    case kSlotTargetBus: {
        const std::int32_t bus = data.getValue().toInt();
        // Only the step from zero to a bus releases the faders: 0 to 3 does, 3 to 5 and 5 to 0 do
        // not.
        if (m_lastTargetBus == 0 && bus != 0) {
            (void)m_panel.releaseGEQOnFader();
        }
        m_lastTargetBus = bus;
        break;
    }
    case kSlotUser: (void)updateMenuState(); break;
    default: break;
    }
    return 0;
}

HResult View_SelChGEQ::onNotify(QVariantMap& args)
{
    const HResult result = View_AbstractSelCh::onNotify(args);
    const QString type = args.value(QStringLiteral("_NotificationType")).toString();
    if (type == QLatin1String("_MenuCommand")) {
        const QString command = args.value(QStringLiteral("_CommandType")).toString();
        if (command == QLatin1String("_Copy")) {
            menuCopy();
        } else if (command == QLatin1String("_Paste")) {
            menuPaste();
        }
        return result;
    }
    // Page changes that arrive before the first refresh or after closing are ignored.
    if (type != QLatin1String("_PageChanged") || !m_active) {
        return result;
    }
    const QString layer = args.value(QStringLiteral("_LayerName")).toString();
    if (!sgqCoveringLayer(layer)) {
        return result;
    }
    const QString view = args.value(QStringLiteral("_ViewName")).toString();
    const QString state = args.value(QStringLiteral("_OpenClose")).toString();
    if (state == QLatin1String("_Opened")) {
        // Each view is listed once, so a repeated opening still needs only one closing.
        if (!m_covering.contains(view)) {
            m_covering.append(view);
        }
        m_panelActive = false;
        // A confirmation stops the buttons but leaves the faders with the panel; the other
        // covering layers release them too.
        if (layer != QLatin1String("LayerConfirmation")) {
            (void)m_panel.releaseGEQOnFader();
        }
        (void)m_panel.updateShiftLed(true);
    } else if (state == QLatin1String("_Closed")) {
        m_covering.removeAll(view);
        // With views A and B open, closing A changes nothing yet; closing B empties the list and
        // reactivates the panel. Released faders are not taken back here.
        if (m_covering.isEmpty()) {
            m_panelActive = true;
            (void)m_panel.updateShiftLed(false);
        }
    }
    return result;
}

bool View_SelChGEQ::panelButtonPressEvent(UIWidgets::HUIButtonEvent* event)
{
    // `sendEvent()` delivers at once and leaves ownership of the event with the caller. The method
    // returns true even when nothing was forwarded.
    if (event != nullptr && m_panelActive) {
        (void)QCoreApplication::sendEvent(&m_panel, event);
    }
    return true;
}

bool View_SelChGEQ::panelButtonReleaseEvent(UIWidgets::HUIButtonEvent* event)
{
    if (event != nullptr && m_panelActive) {
        (void)QCoreApplication::sendEvent(&m_panel, event);
    }
    return true;
}

void View_SelChGEQ::requestViewOpen(const QString& viewName)
{
    QVariantMap args;
    // Only this view is told the channel; others open with empty arguments.
    if (viewName == QLatin1String("View_SettingRecallSafe")) {
        args.insert(QStringLiteral("_ChInfo"), QVariant::fromValue(m_selectedChannel));
    }
    (void)guiSystem()->openView(viewName, args, true);
}

// ---------------------------------------------------------------------------
// Menu

HResult View_SelChGEQ::updateMenuState()
{
    ZorvanContextMenu* menu = contextMenu();
    if (ZorvanContextMenuItem* copy = menu->item(kMenuCopy)) {
        copy->enabled = true;
    }
    // Paste and Compare share one test, so they are enabled or disabled together.
    const bool fits = modulePasteAllowed(kCopyKindGEQ, m_selectedChannel);
    for (int index : {kMenuPaste, kMenuCompare}) {
        if (ZorvanContextMenuItem* item = menu->item(index)) {
            item->enabled = fits;
        }
    }
    if (ZorvanContextMenuItem* item = menu->item(kMenuDefault)) {
        // Depends on the user's rights, which is why a change of `kSlotUser` runs this method
        // again.
        ZorvanUserLevelFacade level;
        item->enabled = level.isChannelOperationPermitted(m_selectedChannel, kSgqOperationGroup);
    }
    return announceMenuChange(*this, false);
}

void View_SelChGEQ::menuCopy()
{
    // A new copy can change whether Paste and Compare fit this channel.
    if (hlib_succeeded(copyModule(kCopyKindGEQ, m_selectedChannel, kSgqMenuName))) {
        (void)updateMenuState();
    }
}

void View_SelChGEQ::menuPaste()
{
    const HResult r = pasteModule(kCopyKindGEQ, m_selectedChannel, kSgqMenuName);
    // The result 8 is excluded separately from failures and leaves the panel as it is.
    if (r != 8 && hlib_succeeded(r)) {
        (void)refreshPanel();
    }
}

void View_SelChGEQ::menuCompare()
{
    const HResult r = compareModule(kCopyKindGEQ, m_selectedChannel, kSgqMenuName);
    if (r != 8 && hlib_succeeded(r)) {
        (void)refreshPanel();
    }
}

void View_SelChGEQ::menuDefault()
{
    (void)askModuleDefault(*this, QStringLiteral("View_SelChGEQ"), m_selectedChannel, kCopyKindGEQ);
}

}  // namespace ZORVAN
