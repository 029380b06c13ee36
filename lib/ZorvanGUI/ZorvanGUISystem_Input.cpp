// Panel, keyboard and mouse input: the application event filter (keys,
// wheel, right double click), the routing of panel events by run mode and
// control, the FX, HOME, LIBRARY, context-menu and user-defined keys, and
// the screen capture.
#include "ZorvanGUISystem.h"

#include "ZorvanGUIResources.h"
#include "ZorvanView.h"

#include "ThreadMessage.h"
#include "ThreadRepository.h"
#include "ZorvanChInfo.h"
#include "ZorvanKeyPanelId.h"
#include "ZorvanProductInfo.h"
#include "ZorvanUserDefinedKeyManager.h"
#include "fsw.h"
#include "fsw_failure.h"
#include "gui_PAScrollArea.h"
#include "gui_PanelEvents.h"
#include "gui_View.h"
#include "gui_ViewCourse.h"
#include "gui_WheelStep.h"
#include "wmsg_WarningManager.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <QWheelEvent>

#include <string>

namespace ZORVAN {

namespace {

// These two names stand for the main views that the panel code treats specially: event() hands
// them the encoder, onFxKey() lets them pass without a module id, and homeTarget() chooses between
// them.
const QString kInOverview = QStringLiteral("View_Overview");
const QString kInSelChView = QStringLiteral("View_SelChView");
// onHomeKey() writes 0 here on most of its ways out, but not when the press is handed on to the
// overview itself.
constexpr const char* kSendsOnFaderTarget = "/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0";
constexpr const char* kModuleAddress = "/ConsoleStatus/GUI:0/Module:0";
constexpr int kFlushAttempts = 100;
// The pause between two tries of postFlushStorage(); it is spent in the event loop, so the screen
// stays responsive.
constexpr int kFlushRetryMs = 100;

}  // namespace

// ---------------------------------------------------------------------------
// Application filter

bool ZorvanGUISystem::eventFilter(QObject* watched, QEvent* e)
{
    // Noted before the event is classified, so input that is swallowed below still counts as user
    // activity. Releases and double clicks are not counted.
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        noteUserInput();
        break;
    default:
        break;
    }
    // True ends delivery here: the watched object never sees the event.
    if (classifyInputEvent(watched, e)) {
        return true;
    }
    return QObject::eventFilter(watched, e);
}

// Returns true when the event has been consumed and false when Qt should deliver it as usual. The
// receiver is ignored, so a shortcut works the same whichever widget it was meant for.
bool ZorvanGUISystem::classifyInputEvent(QObject*, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return handleMouseEvent(static_cast<QMouseEvent*>(e));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return handleKeyCommand(static_cast<QKeyEvent*>(e));
    case QEvent::Wheel:
        return handleWheel(static_cast<QWheelEvent*>(e));
    default:
        return false;
    }
}

bool ZorvanGUISystem::handleMouseEvent(QMouseEvent* e)
{
    // Only the right double click is swallowed. The single presses and releases around it return
    // false and reach their widget.
    return e->type() == QEvent::MouseButtonDblClick && e->button() == Qt::RightButton;
}

// Every path returns true, so a wheel event never gets as far as the widget under the pointer; the
// turn goes to the focused control instead.
bool ZorvanGUISystem::handleWheel(QWheelEvent* e)
{
    // Only the vertical wheel steps: a sideways tilt (y delta 0) moves
    // nothing.
    const int dy = e->angleDelta().y();
    if (dy == 0) {
        return true;
    }
    const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0;
    // The control the turn reaches: the focus widget of the encoder's course
    // (the console screen may stand in a window of its own, inside the
    // editor's view), else the application's.
    QWidget* control = nullptr;
    // A container's focusWidget() names the child that last took the focus inside it, even while
    // its window is not the active one, which QApplication::focusWidget() would not do.
    if (courseCount() > 0 && courseAt(0) != nullptr && courseAt(0)->containerWidget() != nullptr) {
        control = courseAt(0)->containerWidget()->focusWidget();
    }
    if (control == nullptr) {
        control = QApplication::focusWidget();
    }
    if (control == nullptr) {
        return true;
    }
    // A high-resolution wheel sends parts of a notch: they add up to one.
    auto* counter = findChild<UIWidgets::WheelNotches*>(QStringLiteral("WheelNotches"), Qt::FindDirectChildrenOnly);
    // The counter has to outlive the event, because it holds the part of a notch not yet used. It
    // is found again by its object name, so it must carry the name looked up here; otherwise each
    // event would start a new one.
    if (counter == nullptr) {
        counter = new UIWidgets::WheelNotches(this);
    }
    std::int32_t notches = counter->add(dy, control);
    // Not a whole notch yet: the part is kept by the counter and the event counts as handled.
    if (notches == 0) {
        return true;
    }
    // A drum (a list whose own vertical table fills it) follows the wheel as
    // a list does: down brings the next entry.
    auto* table = control->findChild<UIWidgets::PAScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    // A child's geometry is given in its parent's coordinates, so equality with the control's rect
    // means that the table covers it exactly. A table filling only part of the control does not
    // reverse the turn. One notch up, +1, becomes -1 for a drum.
    if (table != nullptr && table->orientation() == 2 && table->geometry() == control->rect()) {
        notches = -notches;
    }
    // Each notch moves what the control shows by one shown step, written
    // once; a control that does not say what it steps takes one encoder
    // turn first, found in the bound values of its screen.
    QWidget* screen = control;
    // The climb begins with the control itself, so a control that is a View is its own screen.
    // With no View above it the pointer ends as null, and the control is passed in place of the
    // screen.
    while (screen != nullptr && qobject_cast<UIWidgets::View*>(screen) == nullptr) {
        screen = screen->parentWidget();
    }
    (void)UIWidgets::stepByWheel(control, screen != nullptr ? screen : control, notches, shift,
                                 [&](int turn) { (void)sendEncoderTurn(turn, 1, shift); });
    return true;
}

// Turns a keyboard key into the panel event of the matching button and sends it to this object, so
// it takes the same route by run mode and control type as a panel key. sendEvent() is synchronous,
// which is why the event may live on the stack.
bool ZorvanGUISystem::sendKeyButton(std::uint32_t panelId, bool press)
{
    const UIWidgets::PanelEventTypes& t = UIWidgets::PanelEventTypes::get();
    UIWidgets::HUIButtonEvent ev(UIWidgets::PanelId(panelId), press ? t.buttonPress : t.buttonRelease);
    (void)QCoreApplication::sendEvent(this, &ev);
    return true;
}

// Returns true for a key that is used up here; false leaves it to the focused widget, so ordinary
// typing still works. Presses go through three tables, from the most modifiers to the fewest, and
// a key not found in one falls through to the next.
bool ZorvanGUISystem::handleKeyCommand(QKeyEvent* e)
{
    const Qt::KeyboardModifiers m = e->modifiers();
    const bool ctrl = (m & Qt::ControlModifier) != 0;
    const bool shift = (m & Qt::ShiftModifier) != 0;
    const int key = e->key();
    // Only Escape and Ctrl+L act as panel buttons, so only they need a release event; the other
    // shortcuts are complete with the press.
    if (e->type() == QEvent::KeyRelease) {
        if (key == Qt::Key_Escape && !ctrl) {
            return sendKeyButton(kHomeKeyId, false);
        }
        if (key == Qt::Key_L && ctrl && !shift) {
            return sendKeyButton(kLibraryKeyId, false);
        }
        return false;
    }
    if (e->type() != QEvent::KeyPress) {
        return false;
    }
    // A chord missing from this table goes on to the Ctrl table, so Ctrl+Shift+5 opens the scene
    // view just as Ctrl+5 does.
    if (ctrl && shift) {
        switch (key) {
        case Qt::Key_C: (void)notifyMenuCommand(QStringLiteral("_Copy")); return true;
        case Qt::Key_V: (void)notifyMenuCommand(QStringLiteral("_Paste")); return true;
        case Qt::Key_X: (void)notifyMenuCommand(QStringLiteral("_Cut")); return true;
        default: break;
        }
    }
    // The unmatched keys go on to the last switch: Ctrl+Up still turns the encoder by one.
    if (ctrl) {
        switch (key) {
        case Qt::Key_5: (void)openView(QStringLiteral("View_ServiceScene"), QVariantMap(), true); return true;
        case Qt::Key_6: (void)openView(QStringLiteral("View_ServiceMeter"), QVariantMap(), true); return true;
        case Qt::Key_Left: (void)selectAdjacentChannel(false); return true;
        case Qt::Key_Right: (void)selectAdjacentChannel(true); return true;
        default: break;
        }
    }
    switch (key) {
    // Shift is not a separate command here; it travels with the turn as the step mode.
    case Qt::Key_Up: (void)sendEncoderTurn(1, 1, shift); return true;
    case Qt::Key_Down: (void)sendEncoderTurn(-1, 1, shift); return true;
    case Qt::Key_F2:
        if (shift) {
            return false;
        }
        (void)openView(QStringLiteral("View_KeyboardChAttribute"), QVariantMap(), true);
        return true;
    case Qt::Key_Escape:
        // Ctrl+Escape is left to Qt, on the press as on the release.
        return ctrl ? false : sendKeyButton(kHomeKeyId, true);
    case Qt::Key_L:
        return ctrl && !shift ? sendKeyButton(kLibraryKeyId, true) : false;
    default:
        return false;
    }
}

// Sends one encoder event to this object and returns after it has been handled, since nothing is
// queued. The result is 0 whether or not a view used the turn.
HResult ZorvanGUISystem::sendEncoderTurn(std::int32_t delta, std::int32_t speed, bool stepMode)
{
    auto* area = qobject_cast<UIWidgets::PAScrollArea*>(QApplication::focusWidget());
    // In a focused list of orientation 2 the sign is reversed: the Up key's +1 arrives as -1, so
    // that it leads to the entry above.
    if (area != nullptr && area->orientation() == 2) {
        delta = -delta;
    }
    UIWidgets::HUIEncoderEvent ev(UIWidgets::PanelId(kEncoderId), delta, speed, stepMode);
    (void)QCoreApplication::sendEvent(this, &ev);
    return 0;
}

// Takes encoder events of kind 2 out of the normal panel dispatch and gives them to the current
// main view while the focus lies inside it. Everything else, including a turn that fails one of
// the conditions, goes to the base class.
bool ZorvanGUISystem::event(QEvent* e)
{
    // The type must be tested before the cast, because id exists only in panel events and this
    // method receives events of every type.
    if (e != nullptr && e->type() == UIWidgets::PanelEventTypes::get().encoder &&
        static_cast<UIWidgets::HUIEvent*>(e)->id.kind() == 2) {
        ZorvanView* view = currentView();
        QWidget* focus = QApplication::focusWidget();
        if (view != nullptr && view->viewInfo() != nullptr &&
            (view->viewInfo()->viewName() == kInOverview || view->viewInfo()->viewName() == kInSelChView) &&
            focus != nullptr && view->isAncestorOf(focus)) {
            (void)QCoreApplication::sendEvent(view, e);
            // Reported as handled whatever the view answered, so the same turn is never dispatched
            // a second time by the base class.
            return true;
        }
    }
    return UIWidgets::GUISystem::event(e);
}

// Steps the selection by decoding the stored channel, moving it with ZorvanChInfo and writing it
// back encoded. What follows the last or first channel is decided by moveNext() and
// movePrevious(), whose results are not looked at.
HResult ZorvanGUISystem::selectAdjacentChannel(bool next)
{
    const HVariant v = readParameter("/ConsoleSetup/Common:0/SelectedCH:0");
    // Without a readable selection there is nothing to step from, and nothing is written.
    if (!v.isValid()) {
        return 0x80000000u;
    }
    ZorvanChInfo channel(static_cast<std::uint32_t>(v.toInt()));
    if (next) {
        (void)channel.moveNext();
    } else {
        (void)channel.movePrevious();
    }
    (void)writeParameter("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(channel.encode()));
    return 0;
}

// ---------------------------------------------------------------------------
// Panel routing

bool ZorvanGUISystem::panelEncoderEvent(UIWidgets::HUIEncoderEvent* e)
{
    // The run mode picks the receiver: 0 the user-defined knobs, 1 the maintenance view, 2 the
    // diagnostic views. In any other mode the turn is swallowed.
    switch (m_runMode) {
    case 0: return onUserDefinedKnob(e);
    case 1: return forwardToMaintenanceView(e);
    case 2: return forwardToDiagView(e);
    default: return true;
    }
}

// All four phases share one route. The phase stays in the event's type, and each key handler picks
// out those it reacts to.
bool ZorvanGUISystem::panelButtonPressEvent(UIWidgets::HUIButtonEvent* e) { return dispatchPanelButton(e); }
bool ZorvanGUISystem::panelButtonHoldEvent(UIWidgets::HUIButtonEvent* e) { return dispatchPanelButton(e); }
bool ZorvanGUISystem::panelButtonRepeatEvent(UIWidgets::HUIButtonEvent* e) { return dispatchPanelButton(e); }
bool ZorvanGUISystem::panelButtonReleaseEvent(UIWidgets::HUIButtonEvent* e) { return dispatchPanelButton(e); }

// In modes 1 and 2 every button goes to the view as raw input, so HOME, LIBRARY and the other keys
// have none of their usual effects there.
bool ZorvanGUISystem::dispatchPanelButton(UIWidgets::HUIButtonEvent* e)
{
    switch (m_runMode) {
    case 0: return routeByControl(e);
    case 1: return forwardToMaintenanceView(e);
    case 2: return forwardToDiagView(e);
    default: return true;
    }
}

bool ZorvanGUISystem::routeByControl(UIWidgets::HUIButtonEvent* e)
{
    switch (e->id.controlType()) {
    case 0: return onFxKey(e);
    case 4: return onHomeKey(e);
    case 5: return onLibraryKey(e);
    case 6: return onContextMenuKey(e);
    case 7: return forwardToTopmostView(e);
    case KeyPanelId::kTypeUserDefinedKey:
    case KeyPanelId::kTypeFootSwitch: return onUserDefinedKey(e);
    // A button event on a knob goes where its turns go, so onUserDefinedKnob() must cope with both
    // kinds of event.
    case 12: return onUserDefinedKnob(e);
    default: return true;
    }
}

bool ZorvanGUISystem::forwardToMaintenanceView(QEvent* e)
{
    UIWidgets::ViewHolder* holder = viewHolder(QStringLiteral("View_Maintenance"));
    // A holder can exist without a view; the event is then swallowed and not passed to another
    // handler.
    if (holder == nullptr || holder->view() == nullptr) {
        return true;
    }
    return QCoreApplication::sendEvent(holder->view(), e);
}

bool ZorvanGUISystem::forwardToDiagView(QEvent* e)
{
    // The upper layer comes first, so a view standing over the diagnostic page gets the event and
    // the page below it does not.
    QString name = layer(QStringLiteral("LayerDiagUpper"))->currentView();
    if (name.isEmpty()) {
        name = layer(QStringLiteral("LayerDiag"))->currentView();
    }
    UIWidgets::ViewHolder* holder = name.isEmpty() ? nullptr : viewHolder(name);
    if (holder == nullptr || holder->view() == nullptr) {
        return true;
    }
    return QCoreApplication::sendEvent(holder->view(), e);
}

bool ZorvanGUISystem::forwardToTopmostView(QEvent* e)
{
    QString name;
    // With no view on top the button has no receiver and ends here.
    if (!getTopmostViewName(name)) {
        return true;
    }
    UIWidgets::ViewHolder* holder = viewHolder(name);
    if (holder == nullptr || holder->view() == nullptr) {
        return true;
    }
    return QCoreApplication::sendEvent(holder->view(), e);
}

// ---------------------------------------------------------------------------
// Keys

bool ZorvanGUISystem::onFxKey(UIWidgets::HUIButtonEvent* e)
{
    // Each of the two keys toggles its FX page, with three cases. If its page is showing, the key
    // returns to the bookmarked view. If no FX page is showing, it bookmarks the present view and
    // opens its page. If the other page is showing, it only switches, so the way back still leads
    // to where the user was before the first FX page.
    const UIWidgets::PanelEventTypes& t = UIWidgets::PanelEventTypes::get();
    if (e->type() != t.buttonPress || e->id.controlGroup() != 2 || e->id.controlIndex() > 1) {
        return true;
    }
    // Key index 0 belongs to state 1 and index 1 to state 2; state 0 means that neither page is
    // showing.
    const int k = static_cast<int>(e->id.controlIndex()) + 1;
    const int s = getFxViewState();
    if (s == k) {
        QString view;
        QVariantMap args{{QStringLiteral("_Reason"), QStringLiteral("Bookmark")}};
        // An unreadable bookmark leaves the FX page open.
        if (hlib_failed(parseBookmark(m_bookmark, view, args))) {
            return true;
        }
        const std::int32_t module = moduleIdFromViewName(view, args);
        // A bookmarked view must have a module id to be reopened; only the two main views are let
        // through without one.
        if (module == kNoModuleId && view != kInOverview && view != kInSelChView) {
            return true;
        }
        (void)openView(view, args, true);
        (void)writeParameter(kModuleAddress, HVariant(static_cast<std::uint32_t>(module)));
        return true;
    }
    if (s == 0) {
        QString top;
        if (findTopmostView(mainLayers(), top) && m_selectedChannel != nullptr) {
            QString text;
            const QVariantMap args{{QStringLiteral("_SelectedChannel"),
                                    static_cast<std::uint32_t>(m_selectedChannel->getValue().toInt())}};
            // If saving fails, the earlier bookmark is kept.
            if (hlib_succeeded(saveBookmark(text, top, args))) {
                m_bookmark = text;
            }
        }
    }
    // The key also chooses the channel: k = 1 gives FX return index 2 * 0 = 0, and k = 2 gives
    // index 2 * 1 = 2.
    const QVariantMap args{
        {QStringLiteral("_SelectedChannel"), ZorvanChInfo(ZorvanChInfo::kFxRtn, 2 * (k - 1)).encode()},
        {QStringLiteral("_Factor"), 35},
        {QStringLiteral("_FxKind"), 3u},
        {QStringLiteral("_Reason"), QStringLiteral("Bookmark")}};
    (void)openView(QStringLiteral("View_SelChFx"), args, true);
    (void)writeParameter(kModuleAddress, HVariant(std::int32_t(8)));
    return true;
}

// Decides where HOME leads, from its arguments alone; nothing is opened or written here. An empty
// result means stay. A result equal to mainView means that the view showing should handle the
// press itself.
QString ZorvanGUISystem::homeTarget(const QString& mainView, bool closed, std::int32_t mode,
                                    std::int32_t overviewMode, const QString& lastHome)
{
    const QString none;
    const bool known = mode >= 0 && mode <= 6;
    if (mainView == kInOverview) {
        // With nothing closed before, modes 3 to 5 leave for the selected-channel view, while 0,
        // 1, 2 and 6 return the overview itself. A mode outside 0 to 6 stays put.
        if (!closed) {
            if (!known) {
                return none;
            }
            return mode >= 3 && mode <= 5 ? kInSelChView : kInOverview;
        }
        // Closing something was already the effect of this press, so the overview usually just
        // stays. Modes 0 and 1 still return it when its own mode is the opposite one: mode 0 with
        // overviewMode 1, or mode 1 with overviewMode 0.
        switch (mode) {
        case 0: return overviewMode == 1 ? kInOverview : none;
        case 1: return overviewMode == 0 ? kInOverview : none;
        case 3: return kInSelChView;
        case 2:
        case 4:
        case 5:
        case 6: return none;
        default: return overviewMode == 1 ? kInOverview : none;
        }
    }
    if (mainView == kInSelChView) {
        if (mode >= 0 && mode <= 2) {
            return kInOverview;
        }
        // Modes 4 to 6 swap back to the overview only if the press closed nothing. Mode 3 and
        // unknown modes stay on the selected-channel view.
        return !closed && mode >= 4 && mode <= 6 ? kInOverview : none;
    }
    if (mode == 3) {
        return kInSelChView;
    }
    // From any other main view these modes return to the last home view; if none is remembered,
    // the empty name means stay.
    if (mode >= 4 && mode <= 6) {
        return lastHome;
    }
    return kInOverview;
}

// Works in a fixed order: close what stands over the main view, ask homeTarget() for the
// destination, then go there. Whether something was closed has to be known first, because it
// changes the answer.
bool ZorvanGUISystem::onHomeKey(UIWidgets::HUIButtonEvent* e)
{
    if (e->type() != UIWidgets::PanelEventTypes::get().buttonPress) {
        return true;
    }
    bool closed = false;
    // One press clears all of these layers, not just the topmost one that is open.
    for (const char* name : {"LayerHelp", "LayerIncoming", "LayerChView", "LayerLibrary", "LayerLibrarySub",
                             "LayerService"}) {
        const QString layerName = QLatin1String(name);
        if (!layer(layerName)->currentView().isEmpty()) {
            closed = true;
            (void)closeView(layerName, QString(), false);
        }
    }
    UIWidgets::ViewLayer* mainLayer = layer(QStringLiteral("LayerMain"));
    if (mainLayer->isNull()) {
        return true;
    }
    const QString main = mainLayer->currentView();
    const std::int32_t mode = readParameter("/StaticSetup/Preference:0/HomeKey:0/Mode:0").toInt();
    UIWidgets::ViewHolder* overview = viewHolder(kInOverview);
    const std::int32_t overviewMode =
        overview != nullptr ? overview->info().property(QStringLiteral("_OverviewMode")).toInt() : 0;
    // For example, with the library open over the overview, mode 0 and overview mode 0, closed is
    // true and the target is empty: the press closes the library, resets the sends-on-fader target
    // and leaves the overview alone.
    const QString target = homeTarget(main, closed, mode, overviewMode, m_lastHomeView);
    if (target.isEmpty()) {
        (void)writeParameter(kSendsOnFaderTarget, HVariant(std::int32_t(0)));
        return true;
    }
    if (target == main) {
        UIWidgets::ViewHolder* holder = viewHolder(main);
        ZorvanView* view = holder != nullptr ? qobject_cast<ZorvanView*>(holder->view()) : nullptr;
        // A view that may not be closed at present does not get the HOME press either.
        if (holder == nullptr || !holder->canClose() || view == nullptr) {
            return true;
        }
        // The overview receives the press with the sends-on-fader target untouched, so it can
        // still read the value.
        if (target != kInOverview) {
            (void)writeParameter(kSendsOnFaderTarget, HVariant(std::int32_t(0)));
        }
        return QCoreApplication::sendEvent(view, e);
    }
    QVariantMap args;
    // The scroll position and channel kept in the overview's holder are passed along, so that it
    // reopens where it was left.
    if (target == kInOverview && overview != nullptr) {
        args.insert(QStringLiteral("_ScrollVertical"), overview->info().property(QStringLiteral("_ChBarScroll")));
        args.insert(QStringLiteral("_ChInfo"), overview->info().property(QStringLiteral("_ChInfo")));
    }
    (void)openView(target, args, true);
    (void)writeParameter(kSendsOnFaderTarget, HVariant(std::int32_t(0)));
    return true;
}

bool ZorvanGUISystem::onLibraryKey(UIWidgets::HUIButtonEvent* e)
{
    if (e->type() != UIWidgets::PanelEventTypes::get().buttonPress) {
        return true;
    }
    const QString library = QStringLiteral("View_ServiceLibrary");
    if (layer(QStringLiteral("LayerLibrary"))->currentView() == library) {
        (void)closeView(QStringLiteral("LayerLibrary"), QString(), true);
        return true;
    }
    QVariantMap args;
    // If no arguments can be prepared, the library does not open and the service layer keeps its
    // view.
    if (prepareLibraryArgs(args)) {
        (void)openView(library, args, false);
        (void)closeView(QStringLiteral("LayerService"), QString(), true);
    }
    return true;
}

bool ZorvanGUISystem::onContextMenuKey(UIWidgets::HUIButtonEvent* e)
{
    if (e->type() != UIWidgets::PanelEventTypes::get().buttonPress) {
        return true;
    }
    UIWidgets::ViewLayer* menuLayer = layer(QStringLiteral("LayerContextMenu"));
    if (menuLayer->isNull()) {
        return true;
    }
    if (menuLayer->currentView() == QLatin1String("View_ContextMenu")) {
        (void)closeView(menuLayer->name(), QString(), true);
        return true;
    }
    QString top;
    // The name is taken before the menu opens and tells the menu which view it was called for;
    // with no view on top, no menu appears.
    if (getTopmostViewName(top)) {
        (void)openView(QStringLiteral("View_ContextMenu"), QVariantMap{{QStringLiteral("_CurrentView"), top}}, true);
    }
    return true;
}

bool ZorvanGUISystem::onUserDefinedKey(UIWidgets::HUIButtonEvent* e)
{
    const UIWidgets::PanelEventTypes& t = UIWidgets::PanelEventTypes::get();
    // While capture is enabled, user-defined key 0 belongs to it in all phases, so the key manager
    // never sees a hold or release without its press. A foot switch with index 0 has another
    // control type and is not affected.
    if (m_captureEnabled && e->id.controlType() == KeyPanelId::kTypeUserDefinedKey && e->id.controlIndex() == 0) {
        if (e->type() == t.buttonPress) {
            (void)captureScreen();
        }
        return true;
    }
    if (m_udKeyManager != nullptr) {
        const KeyPanelId id(e->id.value());
        if (e->type() == t.buttonPress) {
            (void)m_udKeyManager->onButtonPress(id);
        } else if (e->type() == t.buttonRelease) {
            (void)m_udKeyManager->onButtonRelease(id);
        } else if (e->type() == t.buttonRepeat) {
            (void)m_udKeyManager->onButtonRepeat(id);
        } else if (e->type() == t.buttonHold) {
            (void)m_udKeyManager->onButtonHold(id);
        }
    }
    return true;
}

// The first event opens the tip view and later ones are sent to it for as long as it stays the
// current view of its layer.
bool ZorvanGUISystem::onUserDefinedKnob(UIWidgets::HUIEvent* e)
{
    UIWidgets::ViewLayer* tipLayer = layer(QStringLiteral("LayerKnobTip"));
    if (tipLayer->isNull()) {
        return true;
    }
    const QString tip = QStringLiteral("View_UserDefinedKnobTip");
    if (tipLayer->currentView() != tip) {
        QVariantMap args{{QStringLiteral("_EncoderEvtType"), static_cast<int>(e->type())},
                         {QStringLiteral("_EncoderIndex"), static_cast<int>(e->id.controlIndex())}};
        // Only encoder events have a delta, and the cast is valid only after this test. A button
        // event opens the tip without _EncoderDelta.
        if (e->type() == UIWidgets::PanelEventTypes::get().encoder) {
            args.insert(QStringLiteral("_EncoderDelta"), static_cast<int>(static_cast<UIWidgets::HUIEncoderEvent*>(e)->delta));
        }
        (void)openView(tip, args, true);
        // The event is not sent to the new view as well: its arguments already carry this turn.
        return true;
    }
    UIWidgets::ViewHolder* holder = viewHolder(tip);
    if (holder == nullptr || holder->view() == nullptr) {
        return true;
    }
    return QCoreApplication::sendEvent(holder->view(), e);
}

// ---------------------------------------------------------------------------
// Screen capture

HResult ZorvanGUISystem::captureScreen()
{
    // The storage is checked first, even when a capture folder has been set, so no picture is
    // taken that could not be stored.
    if (readParameter("/Status/USBStorage:0/ConnectStatus:0").toInt() < 2) {
        (void)WMSG::showWarning("WMID_FILE_NO_STORAGE_ERROR");
        return 0x80000000u;
    }
    const QString folder = m_captureFolder.isEmpty()
                               ? QString::fromStdString(ZorvanProductInfo::getInstance().getStoragePath())
                               : m_captureFolder;
    // Both markers are filled in one call, so a percent sign in the folder's name is not taken for
    // a marker. The time has two digits per field, on the 24-hour clock, down to the second.
    const QString path = QStringLiteral("%0/screen_%1.png")
                             .arg(folder, QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmss")));
    UIWidgets::ViewCourse* main = course(QStringLiteral("MainCourse"));
    QWidget* widget = main->isNull() ? nullptr : main->containerWidget();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    (void)buffer.open(QIODevice::WriteOnly);
    // A missing course or container gives a null pixmap, which ends in the write-error warning
    // below. The PNG is encoded in memory first, so the file is written from complete data.
    const QPixmap picture = widget != nullptr ? widget->grab() : QPixmap();
    const bool encoded = !picture.isNull() && picture.save(&buffer, "PNG");
    // Saved whole as every file is (a temporary beside it under a name
    // nobody can foresee, then renamed into place): a second capture in the
    // same second replaces the first whole. Its own name anybody can
    // foresee: a link laid there is refused as it stands, never written
    // through, and only a regular file is replaced.
    const QByteArray target = path.toUtf8();
    fsw_clearLastFailure();
    // A picture that could not be encoded never reaches the disk, so an existing file of that name
    // stays as it is.
    const bool written =
        encoded && hlib_succeeded(fsw_saveFile(target.constData(), bytes.constData(),
                                               static_cast<std::uint32_t>(bytes.size()), FswSaveLinks::Never));
    if (written) {
        m_lastCaptureFile = path;
    } else {
        FSW_LOG_FAILURE("ZorvanGUISystem::captureScreen", "cannot save", target.constData(), 0x80000000u);
    }
    (void)WMSG::showWarning(written ? "WMID_SCREEN_CAPTURED" : "WMID_FILE_WRITE_ERROR");
    (void)postFlushStorage();
    // The result is 0 even when saving failed; the user learns of it from the warning.
    return 0;
}

// A result of 0 means that the request was sent or will be tried again, not that the storage has
// been flushed.
HResult ZorvanGUISystem::postFlushStorage(int attemptsLeft)
{
    // The Qt thread never waits for the device-control queue: a full queue
    // is tried again from the event loop (100 times, 100 ms apart).
    if (m_shutDown || attemptsLeft <= 0) {
        return 0x80000000u;
    }
    TMS::AbstractThread* thread = TMS::findThread("DeviceControl");
    // Only a failed send is retried; a missing device-control thread ends the attempts at once.
    if (thread == nullptr || thread->isNull()) {
        return 0x80000000u;
    }
    TMS::AbstractMessage message;
    (void)message.setCommand(2, 0);
    (void)message.setString("CommandName", "FlushStorage");
    if (hlib_failed(thread->sendMessage(message))) {
        // With this object as the timer's context, Qt drops the call if the object is destroyed
        // first. Each try passes on one attempt fewer, and both the count and the shutdown flag
        // are checked anew at the start.
        QTimer::singleShot(kFlushRetryMs, this, [this, attemptsLeft] { (void)postFlushStorage(attemptsLeft - 1); });
    }
    return 0;
}

}  // namespace ZORVAN
