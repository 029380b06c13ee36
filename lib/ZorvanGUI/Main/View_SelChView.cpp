/*
 * Shows one selected channel as a set of live panels and thumbnails, made once in the constructor
 * and re-targeted by rebuild(). A channel change arrives in modelValueChangedEvent(), which runs
 * rebuild(): it settles the current module, fills m_shownPanels and m_shownThumbs, marks the
 * current module and restarts the timer. Marking, metering and key dispatch work on those two
 * lists, so they must be filled before any of this runs. The current module lives in the console
 * model, not in a member; presses write it there and the marks are read back from it. onRefresh()
 * and home-key changes may hand over to the overview instead.
 */
#include "View_SelChView.h"

#include "View_SelChNavigation.h"
#include "ZorvanChannelMenu.h"

#include "SelChModule/Widget_ModuleThumbAssign.h"
#include "SelChModule/Widget_ModuleThumbDynamics.h"
#include "SelChModule/Widget_ModuleThumbMember.h"
#include "SelChModule/Widget_SelChModuleComp.h"
#include "SelChModule/Widget_SelChModuleEQ.h"
#include "SelChModule/Widget_SelChModuleGEQ.h"
#include "SelChModule/Widget_SelChModuleGate.h"
#include "SelChModule/Widget_SelChModuleInput.h"
#include "Widget_AbstractModuleThumb.h"
#include "ZorvanGUIResources.h"

#include "ZorvanKeyServices.h"
#include "ZorvanProductInfo.h"
#include "gui_PanelEvents.h"
#include "gui_Painting.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTimerEvent>

#include <cstring>
#include <new>

namespace ZORVAN {

namespace {

// These numbers are given to setParameterName() in the constructor and come back as the slot in
// modelValueChangedEvent(), so both places must use the same ones. Slot 0 belongs to the base
// class.
constexpr std::uint32_t kScvSlotModule = 1;
constexpr std::uint32_t kScvSlotHomeKey = 2;
constexpr std::uint32_t kScvSlotUser = 3;

// The order in which a channel's current module is chosen.
constexpr std::int32_t kScvSearchOrder[] = {0, 19, 3, 4, 6, 7, 21, 8, 9, 10, 11, 2, 16, 12, 15, 1};

// Callers pass the result of effectiveHomeKeyMode(), so a mode that cannot be read counts as 0 and
// leads to the overview.
bool scvBackToOverview(std::int32_t mode) { return mode == 0 || mode == 1 || mode == 2 || mode == 7; }

}  // namespace

// ---------------------------------------------------------------------------
// Holder

View_SelChView::ViewHolder_SelChView::ViewHolder_SelChView(QObject* parent, const char* layerName,
                                                           const char* viewName, bool persistent)
    : UIWidgets::ViewHolder(parent, layerName, viewName, persistent)
{
}

// The stored mode is tested here as it stands, without the editor rule of effectiveHomeKeyMode().
// In the editor a stored 5 therefore lets the view open, and onRefresh(), which reads it as 0,
// then asks for the overview.
bool View_SelChView::ViewHolder_SelChView::canOpen(QVariantMap& args)
{
    if (args.value(QStringLiteral("_Reason")).toString() == QLatin1String("Bookmark")) {
        return true;
    }
    ModelFramework::IModelDataCollection* models = guiSystem()->modelCollection();
    if (models == nullptr) {
        return true;
    }
    ModelFramework::IModelData* data = nullptr;
    if (hlib_failed(models->getModelDataByPath(&data, kHomeKeyModeAddress,
                                               static_cast<unsigned>(std::strlen(kHomeKeyModeAddress)))) ||
        data == nullptr) {
        return true;
    }
    // The value is copied out before the model data is released; data must not be used after that.
    const std::int32_t mode = data->getValue().toInt();
    (void)data->release();
    return mode < 0 || mode > 2;
}

UIWidgets::View* View_SelChView::ViewHolder_SelChView::createInstance(QWidget* parent)
{
    return new (std::nothrow) View_SelChView(&info(), parent);
}

// ---------------------------------------------------------------------------
// Construction

View_SelChView::View_SelChView(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractMain(info, parent)
{
    setObjectName(QStringLiteral("View_SelChView"));
    // The five panels, in this order; the graphic EQ shares the gate's place
    // (a channel has one or the other).
    Widget_SelChModuleAbstract* panels[] = {new Widget_SelChModuleInput(this), new Widget_SelChModuleEQ(this),
                                            new Widget_SelChModuleGate(this), new Widget_SelChModuleComp(this),
                                            new Widget_SelChModuleGEQ(this)};
    // Panels and thumbnails start hidden, as no channel is known yet; rebuild() shows those the
    // channel has.
    for (Widget_SelChModuleAbstract* p : panels) {
        p->setGeometry(Widget_SelChModuleAbstract::panelRect(p->moduleKind()));
        p->setTag(static_cast<std::uint32_t>(p->moduleKind()));
        p->hide();
        m_panels.append(p);
    }
    // Index 0 is the input panel only because it stands first in the array above; a new order
    // there must be followed here.
    if (Widget_SelChModuleAbstract* input = m_panels.value(0)) {
        for (Widget_AbstractModuleThumb* t : input->findChildren<Widget_AbstractModuleThumb*>()) {
            // Thumbnails inside the input panel carry the panel's tag, so pressing one makes the
            // input module the current one. They are not put into m_thumbs; rebuild() finds them
            // through their panel.
            t->setTag(input->tag());
            (void)connect(t, &UIWidgets::PAButton::pressed, this, &View_SelChView::pressedModuleThumb);
        }
    }
    struct ThumbRow {
        Widget_AbstractModuleThumb* thumb;
        std::int32_t module;
        QRect area;
    };
    // A QRect made from two points includes both corners: 356 to 451 is 96 pixels wide and 0 to 88
    // is 89 high. Automixer and delay use the same place.
    const ThumbRow thumbs[] = {
        {new Widget_ModuleThumbAutoMixer(this, 2), kModuleAutoMixer, QRect(QPoint(356, 0), QPoint(451, 88))},
        {new Widget_ModuleThumbDelay(this, 2), kModuleDelay, QRect(QPoint(356, 0), QPoint(451, 88))},
        {new Widget_ModuleThumbLibrary(this), kModuleLibrary, QRect(QPoint(455, 0), QPoint(550, 88))},
    };
    for (const ThumbRow& row : thumbs) {
        // The tag is the module id; rebuild(), markThumbnails(), thumbnail() and
        // pressedModuleThumb() all rely on it.
        row.thumb->setTag(static_cast<std::uint32_t>(row.module));
        row.thumb->setGeometry(row.area);
        (void)row.thumb->setBackgroundCached(false);
        row.thumb->hide();
        (void)connect(row.thumb, &UIWidgets::PAButton::pressed, this, &View_SelChView::pressedModuleThumb);
        (void)connect(row.thumb, &Widget_AbstractModuleThumb::paintBackground, this,
                      &View_SelChView::paintModuleThumbBackground);
        m_thumbs.append(row.thumb);
    }
    (void)setParameterName(QLatin1String(kModuleAddress), kScvSlotModule, true);
    (void)setParameterName(QLatin1String(kHomeKeyModeAddress), kScvSlotHomeKey, true);
    (void)setParameterName(QLatin1String(kCurrentUserAddress), kScvSlotUser, true);
}

View_SelChView::~View_SelChView() { stopRefreshTimer(); }

// ---------------------------------------------------------------------------
// Modules of a channel

bool View_SelChView::channelHasModule(const ZorvanChInfo& channel, std::int32_t module)
{
    if (!channel.isValid() || channel.getKind() < ZorvanChInfo::kInput) {
        return false;
    }
    // Each id from 0 to 18 is one bit of the element mask: module 3 tests 0x8, module 18 tests
    // 0x40000. A negative mask is refused first, because -1 has all bits set and would claim all
    // these modules.
    if (module >= 0 && module <= 18) {
        return channel.getElement() >= 0 && (channel.getElement() & (1 << module)) != 0;
    }
    const std::int32_t kind = channel.getKind();
    if (module == kModuleAutoMixer) {
        return kind == ZorvanChInfo::kInput && channel.getIndex() >= 0 && channel.getIndex() <= 7;
    }
    // The library has an id above 18 and so no bit in the mask; the channel kind alone decides.
    if (module == kModuleLibrary) {
        return kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 9 || kind == 10 || kind == 12 ||
               kind == 13 || kind == 14;
    }
    // Negative ids, 20 and kNoModuleId end here. chooseCurrentModule() relies on it: with no
    // module current, the answer is false and a new one is searched.
    return false;
}

std::int32_t View_SelChView::firstModuleOf(const ZorvanChInfo& channel)
{
    // The first hit wins, not the lowest id. An input whose mask holds bits 3 and 4 gets 19 when
    // its index is 0 to 7, since the automixer is asked earlier, and 3 when its index is 8.
    for (std::int32_t m : kScvSearchOrder) {
        if (channelHasModule(channel, m)) {
            return m;
        }
    }
    return kNoModuleId;
}

std::int32_t View_SelChView::currentModule() const
{
    // A missing model value must not read as 0, because 0 is a real module id.
    return modelData(kScvSlotModule) != nullptr ? intValue(kScvSlotModule) : kNoModuleId;
}

// The result lies between 0 and 6, and in the editor it is 0, 3 or 4. A stored 5, for example,
// stays 5 on the console but becomes 0 in the editor.
std::int32_t View_SelChView::effectiveHomeKeyMode() const
{
    if (modelData(kScvSlotHomeKey) == nullptr) {
        return 0;
    }
    const std::int32_t mode = intValue(kScvSlotHomeKey);
    if (mode < 0 || mode > 6) {
        return 0;
    }
    if ((mode == 1 || mode == 2 || mode == 5 || mode == 6) &&
        ZorvanProductInfo::getInstance().getApplicationType() == ZorvanProductInfo::kAppEditor) {
        return 0;
    }
    return mode;
}

// Searches all five panels, also those hidden for the present channel; currentPanel() looks at the
// shown ones only.
Widget_SelChModuleAbstract* View_SelChView::panel(std::int32_t module) const
{
    for (Widget_SelChModuleAbstract* p : m_panels) {
        if (p->moduleKind() == module) {
            return p;
        }
    }
    return nullptr;
}

Widget_SelChModuleAbstract* View_SelChView::currentPanel() const
{
    // Each panel is asked whether it is selected; the module slot of this view is not compared
    // here.
    for (Widget_SelChModuleAbstract* p : m_shownPanels) {
        if (p->isSelectedModule()) {
            return p;
        }
    }
    return nullptr;
}

Widget_AbstractModuleThumb* View_SelChView::thumbnail(std::int32_t module) const
{
    // Covers the view's own three thumbnails, hidden or not, but not those inside the input panel.
    for (Widget_AbstractModuleThumb* t : m_thumbs) {
        if (static_cast<std::int32_t>(t->tag()) == module) {
            return t;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Rebuild

HResult View_SelChView::chooseCurrentModule()
{
    if (!m_selectedChannel.isValid()) {
        return 0x80000000u;
    }
    // A module the new channel also has is kept, so stepping through channels stays on the EQ,
    // say, as long as each has one. Only otherwise is the first module of the search order written
    // to the model.
    if (channelHasModule(m_selectedChannel, currentModule())) {
        return 0;
    }
    return hlib_failed(setValue(HVariant(firstModuleOf(m_selectedChannel)), kScvSlotModule)) ? 0x80000000u : 0;
}

// The module is settled before anything is shown, because focusFirstWidget() near the end marks
// whatever is current by then. The results of both calls are ignored: panels and timer are set up
// even if the write fails or the view is not in front.
HResult View_SelChView::rebuild()
{
    stopRefreshTimer();
    (void)chooseCurrentModule();
    m_shownPanels.clear();
    for (Widget_SelChModuleAbstract* p : m_panels) {
        // An invalid channel has no modules, so all panels and thumbnails are hidden and both
        // shown lists stay empty.
        if (channelHasModule(m_selectedChannel, p->moduleKind())) {
            p->show();
            (void)p->setChInfo(m_selectedChannel);
            m_shownPanels.append(p);
        } else {
            (void)p->clearChildFocus();
            p->hide();
        }
    }
    m_shownThumbs.clear();
    for (Widget_AbstractModuleThumb* t : m_thumbs) {
        if (channelHasModule(m_selectedChannel, static_cast<std::int32_t>(t->tag()))) {
            t->show();
            (void)t->setChInfo(m_selectedChannel);
            (void)t->refreshParameters(true);
            (void)t->updateContents();
            (void)t->invalidateBackground();
            m_shownThumbs.append(t);
        } else {
            (void)t->setBlink(false);
            (void)t->clearFocusAll();
            t->hide();
        }
    }
    // Thumbnails inside shown panels join the list too, so that they get meter updates, marks and
    // key events. Being in m_shownThumbs but not in m_thumbs is how markThumbnails() recognises
    // them.
    for (Widget_SelChModuleAbstract* p : m_shownPanels) {
        for (Widget_AbstractModuleThumb* t : p->findChildren<Widget_AbstractModuleThumb*>()) {
            m_shownThumbs.append(t);
        }
    }
    (void)focusFirstWidget();
    startRefreshTimer();
    update();
    return 0;
}

HResult View_SelChView::refreshPanels()
{
    for (Widget_SelChModuleAbstract* p : m_shownPanels) {
        (void)p->updateMeters();
    }
    for (Widget_AbstractModuleThumb* t : m_shownThumbs) {
        (void)t->updateMeterRegion();
    }
    return 0;
}

void View_SelChView::startRefreshTimer()
{
    // Stopping first keeps to one timer: overwriting m_refreshTimer would lose the old id, and
    // that timer could no longer be killed. A coarse timer may be off by about 5 percent, some 2.5
    // ms at 50 ms, which is enough for meters.
    stopRefreshTimer();
    m_refreshTimer = startTimer(kRefreshMs, Qt::CoarseTimer);
}

void View_SelChView::stopRefreshTimer()
{
    // Zero stands for no timer. Resetting the id makes a second call harmless, as happens when
    // rebuild() stops the timer and startRefreshTimer() stops it again.
    if (m_refreshTimer != 0) {
        killTimer(m_refreshTimer);
        m_refreshTimer = 0;
    }
}

void View_SelChView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_refreshTimer) {
        (void)refreshPanels();
        return;
    }
    // Timers with other ids belong to the base classes and must be passed on.
    View_AbstractMain::timerEvent(event);
}

// ---------------------------------------------------------------------------
// Marks and focus

void View_SelChView::markPanels(std::int32_t module)
{
    // A module without a panel, such as 19, matches none, so all shown panels give up their child
    // focus.
    for (Widget_SelChModuleAbstract* p : m_shownPanels) {
        if (p->moduleKind() == module) {
            (void)p->restoreChildFocus();
        } else {
            (void)p->clearChildFocus();
        }
    }
}

void View_SelChView::markThumbnails(std::int32_t module)
{
    // The tag cannot tell the thumbnails inside the input panel apart, since they share the
    // panel's. They are therefore left to their panel, found by ancestry, while the view's own are
    // matched by tag.
    for (Widget_AbstractModuleThumb* t : m_shownThumbs) {
        if (!m_thumbs.contains(t)) {
            // A thumbnail inside a panel (the input panel's head-amplifier
            // blocks): its panel marks the block of the channel itself.
            for (Widget_SelChModuleAbstract* p : m_shownPanels) {
                if (p->isAncestorOf(t)) {
                    (void)(p->moduleKind() == module ? p->restoreChildFocus() : p->clearChildFocus());
                }
            }
            continue;
        }
        if (static_cast<std::int32_t>(t->tag()) == module) {
            (void)t->setBlink(true);
            // Only a module that is on takes the focus. For one that is off, the focus is dropped
            // altogether; otherwise panelEncoderEvent() would go on sending encoder turns to the
            // widget used before.
            if (t->isModuleOn()) {
                (void)t->takeFocus();
            } else if (QWidget* focus = currentFocusWidget()) {
                focus->clearFocus();
            }
        } else {
            (void)t->setBlink(false);
            (void)t->clearFocusAll();
        }
    }
}

HResult View_SelChView::focusFirstWidget()
{
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    const std::int32_t module = currentModule();
    // Panels come first. For module 19 they give up their child focus, and only then does the
    // automixer thumbnail take it.
    markPanels(module);
    markThumbnails(module);
    if (guiSystem() != nullptr) {
        (void)guiSystem()->notifyView(
            QVariantMap{{QStringLiteral("_UpdateFocusFromSelChView"), QStringLiteral("_UpdateFocus")}},
            QStringLiteral("LayerNavigation"), QStringLiteral("View_SelChNavigation"), false);
    }
    return 0;
}

// The widget asked for is ignored: the current module alone decides where the focus goes.
HResult View_SelChView::setFocusTo(QWidget* /*widget*/) { return focusFirstWidget(); }

// ---------------------------------------------------------------------------
// View operations

bool View_SelChView::expandAddress(QObject* /*origin*/, QString& address)
{
    expandSelectedChannelMacro(address, m_selectedChannel);
    return false;
}

HResult View_SelChView::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractMain::onOpen(rect, args);
    // The reason and the mode are kept together, because onRefresh() honours a bookmark only while
    // the mode is the one found here.
    m_openedByBookmark = args.value(QStringLiteral("_Reason")).toString() == QLatin1String("Bookmark");
    m_modeAtOpening = effectiveHomeKeyMode();
    UIWidgets::IGUISystem* gui = guiSystem();
    if (gui == nullptr) {
        return result;
    }
    QVariantMap strip{{QStringLiteral("ViewType"), QVariant::fromValue(View_SelChNavigation::kBesideSelChView)}};
    const QString navigationLayer = QStringLiteral("LayerNavigation");
    const QString navigation = QStringLiteral("View_SelChNavigation");
    // A navigation layer that already shows a view is only told the new strip type; an empty one
    // gets the strip opened with it.
    if (UIWidgets::ViewLayer* layer = gui->layer(navigationLayer); layer != nullptr && !layer->currentView().isEmpty()) {
        (void)gui->notifyView(strip, navigationLayer, navigation, false);
    } else {
        (void)gui->openView(navigation, strip, false);
    }
    if (UIWidgets::ViewHolder* tip = gui->viewHolder(QStringLiteral("View_UserDefinedKnobTip"));
        tip != nullptr && tip->view() != nullptr) {
        (void)gui->closeView(tip->info().layerName(), QString(), true);
    }
    return result;
}

void View_SelChView::openOverview()
{
    if (guiSystem() != nullptr) {
        (void)guiSystem()->openView(QStringLiteral("View_Overview"),
                                    QVariantMap{{QStringLiteral("_ChInfo"), QVariant::fromValue(m_selectedChannel)}},
                                    true);
    }
}

HResult View_SelChView::onRefresh()
{
    const HResult result = View_AbstractMain::onRefresh();
    // A bookmarked view stays although the mode would lead to the overview, as long as the mode
    // has not changed. Opened at mode 0 it stays at 0; a refresh at mode 1 clears the flag and
    // opens the overview. Going back to 0 later does not restore the flag.
    if (!(m_openedByBookmark && effectiveHomeKeyMode() == m_modeAtOpening)) {
        m_openedByBookmark = false;
        if (scvBackToOverview(effectiveHomeKeyMode())) {
            openOverview();
        }
    }
    (void)rebuild();
    // The entries are installed before they are refreshed. This and the rebuild run even if the
    // overview was just asked for.
    installMenu();
    (void)refreshChannelMenu(*this, *contextMenu(), m_selectedChannel, false);
    // Set last, so that page changes notified before the first refresh leave the Shift lamp alone
    // in onNotify().
    m_active = true;
    return result;
}

HResult View_SelChView::onClose()
{
    stopRefreshTimer();
    // From here on onNotify() ignores page changes, so a closed view no longer switches the lamp.
    m_active = false;
    (void)setPanelLEDState("Shift", 0, 0);
    return View_AbstractMain::onClose();
}

HResult View_SelChView::onNotify(QVariantMap& args)
{
    const HResult result = View_AbstractMain::onNotify(args);
    const QString type = args.value(QStringLiteral("_NotificationType")).toString();
    // Copy and paste sent as notifications run the same slots as the channel menu.
    if (type == QLatin1String("_MenuCommand")) {
        const QString command = args.value(QStringLiteral("_CommandType")).toString();
        if (command == QLatin1String("_Copy")) {
            menuCopy();
        } else if (command == QLatin1String("_Paste")) {
            menuPaste();
        }
    } else if (type == QLatin1String("_PageChanged") && m_active &&
               args.value(QStringLiteral("_OpenClose")).toString() == QLatin1String("_Opened")) {
        // A screen over this one takes the panel keys: the Shift lamp goes out.
        static const char* const kCovering[] = {"LayerLibrarySub", "LayerLibrary", "LayerIncoming", "LayerService",
                                                "LayerChView"};
        const QString layer = args.value(QStringLiteral("_LayerName")).toString();
        for (const char* name : kCovering) {
            if (layer == QLatin1String(name)) {
                (void)setPanelLEDState("Shift", 0, 0);
                break;
            }
        }
    }
    return result;
}

HResult View_SelChView::title(QString& out) const
{
    out = QStringLiteral("SELCHVIEW");
    return 0;
}

HResult View_SelChView::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    (void)View_AbstractMain::modelValueChangedEvent(slot, data);
    switch (slot) {
    case 0: {
        (void)rebuild();
        bool rebuilt = false;
        // The menu comes in two forms, and m_menuWithSends holds the one installed. It is
        // installed anew only when the new channel needs the other form, after closing a context
        // menu that may still show the old entries.
        if (channelMenuWithSends(m_selectedChannel) != m_menuWithSends) {
            if (guiSystem() != nullptr) {
                (void)guiSystem()->closeView(QStringLiteral("LayerContextMenu"), QString(), false);
            }
            installMenu();
            rebuilt = true;
        }
        (void)refreshChannelMenu(*this, *contextMenu(), m_selectedChannel, rebuilt);
        break;
    }
    case kScvSlotModule:
        // Of the panels, only those with thumbnails inside are touched here; the others are marked
        // by focusFirstWidget().
        markThumbnails(currentModule());
        break;
    case kScvSlotHomeKey:
        // The bookmark flag is not asked here: a change to mode 0, 1 or 2 leads to the overview
        // from a bookmarked view too.
        if (scvBackToOverview(effectiveHomeKeyMode())) {
            openOverview();
        }
        break;
    case kScvSlotUser:
        (void)refreshChannelMenu(*this, *contextMenu(), m_selectedChannel, false);
        break;
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Thumbnails and panel keys

void View_SelChView::pressedModuleThumb(UIWidgets::PAButton* button)
{
    auto* pressed = qobject_cast<Widget_AbstractModuleThumb*>(button);
    if (pressed == nullptr) {
        return;
    }
    // Blinking marks the current thumbnail, so it takes two presses to open a module: the first
    // selects it, the next one, finding it blinking, opens its view. Both write the tag as the
    // current module at the end.
    if (pressed->isBlinking()) {
        (void)pressed->openModuleView();
    } else {
        // Compared by pointer, not by tag, as the thumbnails inside the input panel share one tag
        // and only the pressed one may blink.
        for (Widget_AbstractModuleThumb* t : m_shownThumbs) {
            (void)t->setBlink(t == pressed);
            if (t != pressed) {
                (void)t->clearFocusAll();
            }
        }
        if (pressed->isModuleOn()) {
            (void)pressed->takeFocus();
        } else if (QWidget* focus = currentFocusWidget()) {
            focus->clearFocus();
        }
    }
    (void)setValue(HVariant(static_cast<std::int32_t>(pressed->tag())), kScvSlotModule);
}

bool View_SelChView::panelEncoderEvent(UIWidgets::HUIEncoderEvent* event)
{
    QWidget* focus = currentFocusWidget();
    auto* target = qobject_cast<UIWidgets::PAWidget*>(focus);
    // The event goes only to a widget inside this view. Sending it to the view itself would lead
    // straight back here.
    if (event == nullptr || target == nullptr || target == this || !isAncestorOf(target)) {
        return false;
    }
    // Cleared so that an acceptance from an earlier handler is not taken for the target's own.
    event->setAccepted(false);
    return QCoreApplication::sendEvent(target, event);
}

bool View_SelChView::panelButtonPressEvent(UIWidgets::HUIButtonEvent* event)
{
    if (event == nullptr) {
        return false;
    }
    if (event->id.controlType() == 4) {
        // The HOME key leads to the overview in the modes that have both.
        const std::int32_t mode = effectiveHomeKeyMode();
        // In mode 3, and in modes read as 0 to 2, the key is left unhandled for others.
        if (mode >= 4 && mode <= 6) {
            openOverview();
            return true;
        }
        return false;
    }
    // Presses and releases share one dispatch; the event is passed on as it came, so the receiver
    // can still tell which it is.
    return panelButtonReleaseEvent(event);
}

bool View_SelChView::panelButtonReleaseEvent(UIWidgets::HUIButtonEvent* event)
{
    if (event == nullptr) {
        return false;
    }
    bool taken = false;
    for (Widget_SelChModuleAbstract* p : m_shownPanels) {
        if (p->isVisible() && p->isSelectedModule()) {
            event->setAccepted(false);
            // sendEvent() stands before the "|| taken" on purpose: the other way round, the first
            // taker would keep the event from the remaining receivers.
            taken = QCoreApplication::sendEvent(p, event) || taken;
        }
    }
    for (Widget_AbstractModuleThumb* t : m_shownThumbs) {
        if (t->hasFocus()) {
            event->setAccepted(false);
            taken = QCoreApplication::sendEvent(t, event) || taken;
        }
    }
    return taken;
}

// ---------------------------------------------------------------------------
// Menu

void View_SelChView::installMenu()
{
    (void)installChannelMenu(*contextMenu(), this, m_selectedChannel, &m_menuWithSends);
}

// The menu is refreshed after copying, so that its entries can follow what has just been copied.
void View_SelChView::menuCopy()
{
    (void)copyChannel(kCopyKindChannel, m_selectedChannel);
    (void)refreshChannelMenu(*this, *contextMenu(), m_selectedChannel, false);
}

void View_SelChView::menuCopyWithSend()
{
    (void)copyChannel(kCopyKindChannelWithSends, m_selectedChannel);
    (void)refreshChannelMenu(*this, *contextMenu(), m_selectedChannel, false);
}

// Only the target is given; whether sends are included was settled by the copy kind.
void View_SelChView::menuPaste() { (void)pasteChannel(m_selectedChannel); }

void View_SelChView::menuDefault()
{
    (void)askChannelDefault(*this, QStringLiteral("View_SelChView"), m_selectedChannel);
}

// ---------------------------------------------------------------------------
// Painting

void View_SelChView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    (void)UIWidgets::drawPixmap(p, QPoint(0, 0), QStringLiteral(":/SelChView/selch_bg"));
}

// Serves all three thumbnails of this view with the same picture. The painter comes from the
// thumbnail's signal, so no painter is opened here.
void View_SelChView::paintModuleThumbBackground(Widget_AbstractModuleThumb& /*widget*/, QPainter& painter)
{
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QStringLiteral(":/SelChView/Library/selch_lib_bg"));
}

}  // namespace ZORVAN
