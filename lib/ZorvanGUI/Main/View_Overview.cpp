// The overview's life cycle, notifications, menus and fader-bank changes;
// the table, bars, scrolling and input live in View_Overview_Bars.cpp.
#include "View_Overview.h"

#include "ZorvanMeterTicker.h"

#include "Widget_ChBar.h"
#include "Widget_ScrollBar.h"
#include "ZorvanChannelMenu.h"
#include "ZorvanGUIResources.h"
#include "ZorvanGUISystem.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanChStripCollection.h"
#include "ZorvanMMSLinkControl.h"
#include "ZorvanProductInfo.h"
#include "hlib_debug.h"

#include <QPainter>
#include <QEasingCurve>
#include <QTimeLine>
#include <QTimerEvent>

#include <cstring>
#include <new>

namespace ZORVAN {

namespace {

const ScrollBarProperty kOvwScrollBarFace = {
    nullptr, 1, {HVariant(std::int32_t(0)), 1, "white"}, {HVariant(std::int32_t(0)), 1, "#484848"},
    -1, 0, true, 1.0f,
    {HVariant(std::int32_t(0)), 0, "white", nullptr, nullptr, 1, "white", nullptr}, 0};

// The constructor looks the scroll bar up by the name in the first row, so the two must change
// together. The kZwEnd row closes the list.
const ZorvanWidgetDescriptor kOvwTable[] = {
    {kZwScrollBar, "ScrollBar", 0, 0, 430, 800, 4, nullptr, nullptr, nullptr, false, false, true, nullptr, nullptr,
     &kOvwScrollBarFace, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

// Serves both as the property name on the view info and as the argument key that saveState writes
// and onOpen reads, so a change here affects saved states as well.
const QString kOvwModeKey = QStringLiteral("_OverviewMode");
constexpr const char* kOvwHomeKeyMode = "/StaticSetup/Preference:0/HomeKey:0/Mode:0";

// The channel of a "_ChInfo" argument; invalid when it holds none.
ZorvanChInfo ovwChannelArg(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<ZorvanChInfo>()) {
        return value.value<ZorvanChInfo>();
    }
    return ZorvanChInfo(ZorvanChInfo::kInvalidCode);
}

}  // namespace

// ---------------------------------------------------------------------------
// Holder

View_Overview::ViewHolder_Overview::ViewHolder_Overview(QObject* parent, const char* layerName, const char* viewName,
                                                        bool persistent)
    : UIWidgets::ViewHolder(parent, layerName, viewName, persistent)
{
}

// Refuses only when the stored mode can be read and is 3; without a model collection or the data
// item the opening is allowed. The raw stored value is compared here, not the one
// effectiveHomeKeyMode adjusts for the editor.
bool View_Overview::ViewHolder_Overview::canOpen(QVariantMap& args)
{
    if (args.value(QStringLiteral("_Reason")).toString() == QLatin1String("Bookmark")) {
        return true;
    }
    ModelFramework::IModelDataCollection* models = guiSystem()->modelCollection();
    if (models == nullptr) {
        return true;
    }
    ModelFramework::IModelData* data = nullptr;
    if (hlib_failed(models->getModelDataByPath(&data, kOvwHomeKeyMode,
                                               static_cast<unsigned>(std::strlen(kOvwHomeKeyMode)))) ||
        data == nullptr) {
        return true;
    }
    // The value is copied out before the reference is given back, since data must not be used
    // after release.
    const std::int32_t mode = data->getValue().toInt();
    (void)data->release();
    return mode != 3;
}

UIWidgets::View* View_Overview::ViewHolder_Overview::createInstance(QWidget* parent)
{
    return new (std::nothrow) View_Overview(&info(), parent);
}

// ---------------------------------------------------------------------------
// Construction

View_Overview::View_Overview(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractMain(info, parent), m_linkControl(std::make_unique<ZorvanMMSLinkControl>())
{
    (void)qRegisterMetaType<OverviewMode>("ZORVAN::View_Overview::OverviewMode");
    setObjectName(QStringLiteral("View_Overview"));
    m_meterTicker = new ZorvanMeterTicker(this, kMeterPeriodMs, [this] { updateShownMeters(); });
    m_homeKeyModeAtOpening = effectiveHomeKeyMode();
    setOverviewMode(kModuleMode);
    (void)m_linkControl->init(&m_fields);

    m_base = new UIWidgets::PAWidget(this);
    m_base->setObjectName(QStringLiteral("OverviewBase"));
    // The view may not have a height yet at this point; 434 then stands in for it, as it does for
    // the floating widget below.
    m_base->setGeometry(0, 0, kPageWidth, height() > 0 ? height() : 434);
    m_base->setClickable(false);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kOvwTable);
    m_scrollBar = findChild<Widget_ScrollBar*>(QStringLiteral("ScrollBar"));

    if (ZorvanChStripCollection* c = collection()) {
        const std::int32_t bank = c->getSelectedBank();
        // A bank outside 0 to 6 falls back to 0. Without a strip collection m_bankId keeps its
        // initial kNoBank.
        m_bankId = bank >= 0 && bank < kNoBank ? bank : 0;
    }
    // Remembered so that the destructor takes the callback back only if it was really registered.
    m_bankCallbackRegistered =
        !hlib_failed(FaderBank::DCAChList::getInstance().addFaderBankChangedCallback(this));

    (void)setParameterName(QLatin1String(kModuleAddress), 1, true);
    (void)setParameterName(QLatin1String(kOvwHomeKeyMode), 2, true);
    (void)setParameterName(QLatin1String(kCurrentUserAddress), 3, true);

    // A black cover over the page for the fade-in. It stays hidden until onOpen shows it, and
    // paintFloated draws it through the delegate signal.
    m_floating = new UIWidgets::PAWidget(this);
    m_floating->setObjectName(QStringLiteral("FloatingWidget"));
    m_floating->setGeometry(0, 0, kPageWidth, height() > 0 ? height() : 434);
    (void)m_floating->setOpaque(false);
    m_floating->setClickable(false);
    m_floating->hide();
    (void)connect(m_floating, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_Overview::paintFloated);
    // Each step of the time line repaints the cover, and its end calls opened, which completes an
    // opening that onOpen answered with kLater.
    m_fade = new QTimeLine(kFadeMs, this);
    m_fade->setUpdateInterval(60);
    m_fade->setLoopCount(1);
    m_fade->setEasingCurve(QEasingCurve(QEasingCurve::Linear));
    (void)connect(m_fade, &QTimeLine::valueChanged, m_floating, [this](qreal) { m_floating->update(); });
    (void)connect(m_fade, &QTimeLine::finished, this, &View_Overview::opened);

    // One bar per channel of the first kinds, made now into the cache.
    struct PreBuilt {
        std::int32_t kind;
        std::int32_t count;
        std::int32_t step;
    };
    // The step turns a running number into a channel index. Kinds counted with true advance by
    // two, so i = 0, 1, 2 gives the indices 0, 2, 4 and one bar serves each pair.
    const PreBuilt rows[] = {
        {ZorvanChInfo::kInput, ZorvanChInfo::getInputChannelCount(), 1},
        {ZorvanChInfo::kInput2, ZorvanChInfo::getInputChannel2Count(), 1},
        {ZorvanChInfo::kStIn, ZorvanChInfo::getStInChannelCount(true), 2},
        {ZorvanChInfo::kFxRtn, ZorvanChInfo::getFxRtnChannelCount(true), 2},
        {ZorvanChInfo::kDCA, ZorvanChInfo::getDCACount(), 1},
        {ZorvanChInfo::kMix, ZorvanChInfo::getMixCount(), 1},
        {ZorvanChInfo::kStMix, ZorvanChInfo::getStMixCount(true), 2},
        {ZorvanChInfo::kMonitor, ZorvanChInfo::getMonitorCount(true), 2},
        {ZorvanChInfo::kMono, ZorvanChInfo::getMonoCount(), 1},
        {ZorvanChInfo::kStereo, ZorvanChInfo::getStereoCount(true), 2},
    };
    for (const PreBuilt& row : rows) {
        for (std::int32_t i = 0; i < row.count; ++i) {
            const ZorvanChInfo channel(row.kind, i * row.step);
            // Skips indices that form no valid channel and channels that already have a cell,
            // since the cache holds one cell per channel.
            if (!channel.isValid() || m_cache.count(channel) != 0) {
                continue;
            }
            // These bars belong to no strip and no table yet, hence the -1 and the null parent;
            // they go straight to the cache for rebuildTable to draw on later.
            if (UIWidgets::PATableCell* cell = cellFor(-1, channel, nullptr)) {
                returnToCache(cell);
            }
        }
    }
}

View_Overview::~View_Overview()
{
    // The ticker's callback captures this view, and as a child object the ticker is destroyed only
    // after this body has run, so it has to be stopped first.
    if (m_meterTicker != nullptr) {
        m_meterTicker->stop();
    }
    // The callback list is a singleton that outlives the view, so leaving the entry in it would
    // have it call a destroyed object.
    if (m_bankCallbackRegistered) {
        (void)FaderBank::DCAChList::getInstance().removeFaderBankChangedCallback(this);
    }
    for (auto& entry : m_cache) {
        delete entry.second;
    }
    m_cache.clear();
}

// The mode is kept as a property of the view info, not in a member. The property may hold the enum
// or a plain number; a missing property or any value other than kFaderMode reads as module mode.
View_Overview::OverviewMode View_Overview::overviewMode() const
{
    if (viewInfo() == nullptr) {
        return kModuleMode;
    }
    const QVariant v = viewInfo()->property(kOvwModeKey);
    const int mode = v.userType() == qMetaTypeId<OverviewMode>() ? static_cast<int>(v.value<OverviewMode>()) : v.toInt();
    return mode == kFaderMode ? kFaderMode : kModuleMode;
}

void View_Overview::setOverviewMode(OverviewMode mode)
{
    if (viewInfo() != nullptr) {
        (void)viewInfo()->setProperty(kOvwModeKey, QVariant::fromValue(mode));
    }
}

// Null when the GUI system is of another type or has no such collection, so callers have to test
// the result.
ZorvanChStripCollection* View_Overview::collection() const
{
    auto* gui = dynamic_cast<ZorvanGUISystem*>(guiSystem());
    return gui != nullptr ? dynamic_cast<ZorvanChStripCollection*>(gui->getChStripCollection()) : nullptr;
}

// Yields 0 for an unreadable value and for anything outside 0 to 6. A stored 5 stays 5 on the
// console but becomes 0 in the editor, while 3 and 4 pass unchanged in both.
int View_Overview::effectiveHomeKeyMode()
{
    HVariant value;
    if (hlib_failed(valueOf(value, QLatin1String(kOvwHomeKeyMode))) || !value.isValid()) {
        return 0;
    }
    const std::int32_t mode = value.toInt();
    if (mode < 0 || mode > 6) {
        return 0;
    }
    if ((mode == 1 || mode == 2 || mode == 5 || mode == 6) &&
        ZorvanProductInfo::getInstance().getApplicationType() == ZorvanProductInfo::kAppEditor) {
        return 0;
    }
    return mode;
}

// ---------------------------------------------------------------------------
// Opening, refresh, closing

HResult View_Overview::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult base = View_AbstractMain::onOpen(rect, args);
    if (hlib_failed(base)) {
        return base;
    }
    // This flag picks the path: a bookmark opening finishes within this call, another one starts
    // the fade and finishes later. onRefresh consults it again, together with the home-key mode
    // noted here.
    m_openedByBookmark = args.value(QStringLiteral("_Reason")).toString() == QLatin1String("Bookmark");
    m_homeKeyModeAtOpening = effectiveHomeKeyMode();

    // The offset starts at 0 and is taken from the arguments only if they name the channel of the
    // selected strip and the value converts to a number; an offset saved for another channel is
    // dropped.
    m_rememberedOffset = 0;
    const int strip = exactStripOf(m_selectedChannel, false);
    const auto scroll = args.constFind(QStringLiteral("_ScrollVertical"));
    if (strip >= 0 && scroll != args.constEnd() &&
        m_bars.at(strip)->chInfo().isSameChannel(ovwChannelArg(args.value(QStringLiteral("_ChInfo"))))) {
        bool ok = false;
        const int offset = scroll->toInt(&ok);
        if (ok) {
            m_rememberedOffset = offset;
        }
    }
    (void)guiSystem()->closeView(QStringLiteral("LayerNavigation"), QString(), false);

    m_meterTicker->stop();
    m_meterTicker->start();

    if (!m_openedByBookmark) {
        m_floating->raise();
        m_floating->show();
        m_fade->stop();
        // Rewinding before the start makes the cover begin fully black, even if an earlier fade
        // was cut short.
        m_fade->setCurrentTime(0);
        m_fade->start();
        return kLater;
    }
    // Reached only for bookmarks, so a mode in the arguments of an ordinary opening has no effect.
    const auto mode = args.constFind(kOvwModeKey);
    if (mode != args.constEnd()) {
        bool ok = false;
        const int m =
            mode->userType() == qMetaTypeId<OverviewMode>() ? static_cast<int>(mode->value<OverviewMode>()) : mode->toInt(&ok);
        if (m == kModuleMode || m == kFaderMode) {
            // A text that is no number converts to 0, which would pass for kModuleMode; ok tells
            // the two apart. The enum type needs no such test.
            if (mode->userType() == qMetaTypeId<OverviewMode>() || ok) {
                setOverviewMode(static_cast<OverviewMode>(m));
            }
        }
    }
    m_floating->hide();
    return base;
}

HResult View_Overview::onOpened()
{
    m_floating->hide();
    return View_AbstractMain::onOpened();
}

HResult View_Overview::onRefresh()
{
    const HResult r = View_AbstractMain::onRefresh();
    (void)rebuildTable(true);
    // After a bookmark opening the home-key mode is not applied while it equals the one noted at
    // opening, so the bookmarked mode is not overridden by a refresh. With 1 at opening, a refresh
    // at 1 skips it; a refresh at 2 applies it and clears the flag, after which each refresh
    // applies it.
    if (m_openedByBookmark) {
        if (effectiveHomeKeyMode() != m_homeKeyModeAtOpening) {
            (void)applyHomeKeyMode();
            m_openedByBookmark = false;
        }
    } else {
        (void)applyHomeKeyMode();
    }
    m_firstRefresh = false;
    installMenu();
    (void)refreshChannelMenuState(false);
    return r;
}

HResult View_Overview::onClose()
{
    m_meterTicker->stop();
    // Stopping a QTimeLine does not emit finished, so closing during the fade does not trigger
    // opened.
    m_fade->stop();
    for (Widget_ChBar* bar : m_bars) {
        for (Widget_AbstractModuleThumb* t : bar->findChildren<Widget_AbstractModuleThumb*>()) {
            (void)t->clearFocusAll();
        }
        bar->update();
    }
    return View_AbstractMain::onClose();
}

HResult View_Overview::title(QString& out) const
{
    out = QStringLiteral("OVERVIEW");
    return 0;
}

HResult View_Overview::saveState(QVariantMap& args) const
{
    args.insert(kOvwModeKey, QVariant::fromValue(overviewMode()));
    return 0;
}

// Both focus requests ignore which widget is meant and reselect the remembered strip; with -1,
// updateSelection looks for the selected channel's strip itself.
HResult View_Overview::focusFirstWidget() { return updateSelection(m_selectedStrip); }

HResult View_Overview::setFocusTo(QWidget*) { return updateSelection(m_selectedStrip); }

void View_Overview::paintFloated(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    returnConsumed = true;
    QPainter painter(&widget);
    // The cover grows more transparent as the fade advances: 200 ms into the linear 800 ms the
    // value is 0.25, so black is drawn at 0.75.
    painter.setOpacity(1.0 - m_fade->currentValue());
    painter.fillRect(widget.rect(), Qt::black);
}

void View_Overview::updateShownMeters()
{
    if (m_modeSwitchAnimating) {
        return;
    }
    // Only the eight strips of the current page are checked. Page 1 covers strips 8 to 15; with 20
    // bars, page 2 ends at strip 19 because of the size test.
    const int first = currentPage() * kStripsPerPage;
    for (int i = first; i < first + kStripsPerPage && i < m_bars.size(); ++i) {
        (void)m_bars.at(i)->updateThumbMeters();
    }
}

// ---------------------------------------------------------------------------
// Notifications and parameter changes

HResult View_Overview::onNotify(QVariantMap& args)
{
    const HResult r = View_AbstractMain::onNotify(args);
    const QString type = args.value(QStringLiteral("_NotificationType")).toString();
    if (type == QLatin1String("_MenuCommand")) {
        const QString command = args.value(QStringLiteral("_CommandType")).toString();
        if (command == QLatin1String("_Copy")) {
            menuCopy();
        } else if (command == QLatin1String("_Paste")) {
            menuPaste();
        }
    } else if (type == QLatin1String("_ChangedFocus")) {
        const QVariant moduleArg = args.value(QStringLiteral("_ModuleType"));
        bool ok = true;
        // A missing module type counts as module 0 and is accepted, whereas one that does not
        // convert to a number clears ok and is refused below.
        const int module = !moduleArg.isValid()                              ? 0
                           : moduleArg.userType() == qMetaTypeId<ModuleType>() ? static_cast<int>(moduleArg.value<ModuleType>())
                                                                               : moduleArg.toInt(&ok);
        const ZorvanChInfo channel = ovwChannelArg(args.value(QStringLiteral("_ChInfo")));
        if (!channel.isValid() || !ok || module < 0 || module > kModuleReserved21) {
            return 0x80000000u;
        }
        // Only the low byte of the factor is used, as the source tag that stripOfTag decodes: 99,
        // the letter c, means strip 2.
        const auto tag = static_cast<std::uint8_t>(args.value(QStringLiteral("_Factor")).toUInt() & 0xffu);
        jumpToStrip(stripOfTag(tag));
        for (Widget_ChBar* bar : m_bars) {
            // Every bar of a kind above kRollOut is called, not just the matching ones; the last
            // argument tells a bar whether the focused channel is its own.
            if (bar->chInfo().getKind() > ZorvanChInfo::kRollOut) {
                (void)bar->selectModule(module, tag, bar->chInfo().isSameChannel(channel));
            }
        }
    } else if (type == QLatin1String("_ChangedSelectedStrip")) {
        const auto tag = static_cast<std::uint8_t>(args.value(QStringLiteral("_Factor")).toUInt() & 0xffu);
        const int strip = stripOfTag(tag);
        if (strip >= 0) {
            const ZorvanChInfo channel = strip < m_bars.size() ? m_bars.at(strip)->chInfo() : m_selectedChannel;
            // A monitor strip does not become the selected strip. If the strip has no bar, the
            // selected channel's kind is tested instead.
            if (channel.getKind() != ZorvanChInfo::kMonitor) {
                m_selectedStrip = strip;
            }
        }
    }
    return r;
}

HResult View_Overview::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    (void)View_AbstractMain::modelValueChangedEvent(slot, data);
    unsigned char tag = 0;
    (void)data.getValue(false, &tag);
    // Slots 1, 2 and 3 are the module, home-key mode and current user addresses that the
    // constructor registers. Slot 0 is handled as a change of the selected channel.
    switch (slot) {
    case 0: {
        bool forced = false;
        // The menu exists in a form with sends and one without. When the new channel needs the
        // other form, an open context menu is closed before the replacement is installed;
        // installMenu also updates m_menuWithSends.
        if (channelMenuWithSends(m_selectedChannel) != m_menuWithSends) {
            (void)guiSystem()->closeView(QStringLiteral("LayerContextMenu"), QString(), false);
            installMenu();
            forced = true;
        }
        (void)refreshChannelMenuState(forced);
        // The tag & names no strip. Without this exit the fallback below would turn the page to
        // the selected channel's strip, although the change is marked not to move the view.
        if (tag == '&') {
            break;
        }
        int strip = stripOfTag(tag);
        // A tag that points outside the bars is replaced by the first strip showing the selected
        // channel. If there is none, the page stays and updateSelection still runs with -1.
        if (strip < 0 || strip >= m_bars.size()) {
            strip = exactStripOf(m_selectedChannel, false);
        }
        if (strip >= 0) {
            jumpToStrip(strip);
        }
        (void)updateSelection(strip);
        break;
    }
    case 1:
        if (tag == '&') {
            break;
        }
        // The loop does not stop at the first match, because several strips may show the selected
        // channel.
        for (Widget_ChBar* bar : m_bars) {
            if (bar->chInfo().getKind() > ZorvanChInfo::kRollOut && bar->chInfo().isSameChannel(m_selectedChannel)) {
                (void)bar->refreshBlink();
            }
        }
        (void)updateSelection(stripOfTag(tag));
        break;
    case 2:
        (void)applyHomeKeyMode();
        break;
    case 3:
        (void)refreshChannelMenuState(false);
        break;
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Fader bank

HResult View_Overview::onFaderBankChanged(std::int32_t bankId)
{
    if (bankId < 0 || bankId >= kNoBank) {
        (void)hlib_logPrintf("*** fader bank changed (wrong value !!): %d\n", static_cast<int>(bankId));
        return 0x80000000u;
    }
    // Strip index and scroll offset belong to the old bank and are forgotten. A repeated notice of
    // the same bank keeps both but still rebuilds the table, as its strips may have changed.
    if (bankId != m_bankId) {
        m_selectedStrip = -1;
        m_rememberedOffset = 0;
    }
    m_bankId = bankId;
    return rebuildTable(false);
}

// ---------------------------------------------------------------------------
// Menus

void View_Overview::installMenu() { (void)installChannelMenu(*contextMenu(), this, m_selectedChannel, &m_menuWithSends); }

HResult View_Overview::refreshChannelMenuState(bool quiet)
{
    return refreshChannelMenu(*this, *contextMenu(), m_selectedChannel, quiet);
}

void View_Overview::menuCopy()
{
    (void)copyChannel(kCopyKindChannel, m_selectedChannel);
    (void)refreshChannelMenuState(false);
}

// Differs from menuCopy only in the copy kind. The _Copy command handled in onNotify leads to
// menuCopy, so this slot has to be invoked directly.
void View_Overview::menuCopyWithSend()
{
    (void)copyChannel(kCopyKindChannelWithSends, m_selectedChannel);
    (void)refreshChannelMenuState(false);
}

void View_Overview::menuPaste()
{
    // A failed paste leaves the bars as they are; after a successful one, each bar showing the
    // channel refreshes its thumbnails.
    if (hlib_failed(pasteChannel(m_selectedChannel))) {
        return;
    }
    for (Widget_ChBar* bar : m_bars) {
        if (bar->chInfo().isSameChannel(m_selectedChannel)) {
            (void)bar->refreshModuleThumbs();
        }
    }
}

void View_Overview::menuDefault()
{
    (void)askChannelDefault(*this, QStringLiteral("View_Overview"), m_selectedChannel);
}

}  // namespace ZORVAN
