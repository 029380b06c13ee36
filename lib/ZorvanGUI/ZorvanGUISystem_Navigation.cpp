// View navigation: which console view is on top, the current view that owns
// the keyboard focus, what follows a view's opening or closing, the topmost
// pop-up's close, bookmarks and the FX page state.
#include "ZorvanGUISystem.h"

#include "ZorvanBookmark.h"
#include "ZorvanGUIResources.h"
#include "ZorvanView.h"

#include "ZorvanChInfo.h"

#include <QApplication>

namespace ZORVAN {

namespace {

const QString kNavLayerMain = QStringLiteral("LayerMain");
const QString kNavOverview = QStringLiteral("View_Overview");
const QString kNavSelChView = QStringLiteral("View_SelChView");

const QStringList& coveringPopupLayers()
{
    static const QStringList l{QStringLiteral("LayerLogin"), QStringLiteral("LayerConfirmation"),
                               QStringLiteral("LayerHelp")};
    return l;
}

// Layers that can hide the main view. LayerLogin and LayerConfirmation are left out, so opening
// one of them alone leaves the main view shown.
const QStringList& mainCoverLayers()
{
    static const QStringList l{QStringLiteral("LayerHelp"),     QStringLiteral("LayerLibrarySub"),
                               QStringLiteral("LayerLibrary"),  QStringLiteral("LayerIncoming"),
                               QStringLiteral("LayerService"),  QStringLiteral("LayerChView")};
    return l;
}

// Topmost first: hidePopupMenus starts at the opened layer's position and works down, so this
// order decides which layers an opening can reach.
const QStringList& popupMenuLayers()
{
    static const QStringList l{QStringLiteral("LayerLogin"),      QStringLiteral("LayerConfirmation"),
                               QStringLiteral("LayerContextMenu"), QStringLiteral("LayerHelp"),
                               QStringLiteral("LayerLibrarySub"), QStringLiteral("LayerLibrary"),
                               QStringLiteral("LayerIncoming"),   QStringLiteral("LayerService"),
                               QStringLiteral("LayerMain")};
    return l;
}

}  // namespace

// Top layer first. The searches stop at the first layer with a view, so moving a name changes
// which view gets the focus and the menu commands.
const QStringList& ZorvanGUISystem::fullLayers()
{
    static const QStringList l{QStringLiteral("LayerLogin"),      QStringLiteral("LayerConfirmation"),
                               QStringLiteral("LayerHelp"),       QStringLiteral("LayerLibrarySub"),
                               QStringLiteral("LayerLibrary"),    QStringLiteral("LayerIncoming"),
                               QStringLiteral("LayerService"),    QStringLiteral("LayerChView"),
                               QStringLiteral("LayerMain")};
    return l;
}

const QStringList& ZorvanGUISystem::fullLayersWithContextMenu()
{
    static const QStringList l = [] {
        QStringList out = fullLayers();
        // Index 2 puts the context menu behind LayerLogin (0) and LayerConfirmation (1) and ahead
        // of LayerHelp, which moves to 3. The number depends on the order in fullLayers(), so a
        // layer added near the front there changes what belongs here.
        out.insert(2, QStringLiteral("LayerContextMenu"));
        return out;
    }();
    return l;
}

const QStringList& ZorvanGUISystem::mainLayers()
{
    static const QStringList l{QStringLiteral("LayerChView"), kNavLayerMain};
    return l;
}

// ---------------------------------------------------------------------------
// Searches

ZorvanView* ZorvanGUISystem::consoleView(const QString& viewName)
{
    // An empty name, a missing holder and a view that is not a ZorvanView all give null, so
    // callers need a single test.
    UIWidgets::ViewHolder* holder = viewName.isEmpty() ? nullptr : viewHolder(viewName);
    return holder != nullptr ? qobject_cast<ZorvanView*>(holder->view()) : nullptr;
}

// Lets the first layer that has a view holder decide. If its view is not a ZorvanView the answer
// is false with out empty, even when a lower layer shows a console view; only layers without a
// current view or holder are passed over.
bool ZorvanGUISystem::findTopmostView(const QStringList& layers, QString& out)
{
    out.clear();
    for (const QString& name : layers) {
        const QString current = layer(name)->currentView();
        UIWidgets::ViewHolder* holder = current.isEmpty() ? nullptr : viewHolder(current);
        if (holder == nullptr) {
            continue;
        }
        if (qobject_cast<ZorvanView*>(holder->view()) != nullptr) {
            out = current;
        }
        return !out.isEmpty();
    }
    return false;
}

// The same walk as findTopmostView, but any non-null view counts. closeTopmostPopup uses it for
// the context menu, whose view need not be a ZorvanView.
bool ZorvanGUISystem::findTopmostAnyView(const QStringList& layers, QString& out)
{
    out.clear();
    for (const QString& name : layers) {
        const QString current = layer(name)->currentView();
        UIWidgets::ViewHolder* holder = current.isEmpty() ? nullptr : viewHolder(current);
        if (holder == nullptr) {
            continue;
        }
        if (holder->view() != nullptr) {
            out = current;
        }
        return !out.isEmpty();
    }
    return false;
}

bool ZorvanGUISystem::getTopmostViewName(QString& out) { return findTopmostView(fullLayers(), out); }

// ---------------------------------------------------------------------------
// Opening and closing

HResult ZorvanGUISystem::onViewOpened(const QString& layerName, const QString& viewName)
{
    // Must come before the updates below, because updateMainViewVisibility tests
    // m_currentMainView. m_lastHomeView keeps its value when the main layer opens any other view.
    if (layerName == kNavLayerMain) {
        m_currentMainView = viewName;
        if (viewName == kNavOverview || viewName == kNavSelChView) {
            m_lastHomeView = viewName;
        }
    }
    (void)updateViewStates();
    (void)updateCurrentView();
    (void)hidePopupMenus(layerName);
    (void)updateMainViewVisibility();
    (void)notifyPageChanged(QStringLiteral("_Opened"), layerName, viewName);
    return 0;
}

HResult ZorvanGUISystem::onViewClosed(const QString& layerName, const QString& viewName)
{
    // A burst of closes updates the states once, half a second after the
    // first.
    if (m_viewStateTimer == 0 && !m_shutDown) {
        m_viewStateTimer = startTimer(kViewStateDelayMs, Qt::CoarseTimer);
    }
    // pollWarnings skips an alert whose text equals m_alertOnScreen. Without this reset, the same
    // warning raised again after the dialog closed would not open.
    if (viewName == QLatin1String("View_ConfirmWarning")) {
        m_alertOnScreen.clear();
    }
    (void)updateCurrentView();
    (void)updateMainViewVisibility();
    (void)notifyPageChanged(QStringLiteral("_Closed"), layerName, viewName);
    return 0;
}

HResult ZorvanGUISystem::notifyPageChanged(const QString& openClose, const QString& layerName,
                                           const QString& viewName)
{
    const QVariantMap args{{QStringLiteral("_NotificationType"), QStringLiteral("_PageChanged")},
                           {QStringLiteral("_OpenClose"), openClose},
                           {QStringLiteral("_LayerName"), layerName},
                           {QStringLiteral("_ViewName"), viewName}};
    return notifyAllViews(args);
}

HResult ZorvanGUISystem::updateViewStates()
{
    killTimer(m_viewStateTimer);
    ++m_viewStateUpdates;
    QVariantMap scratch;
    (void)onLibraryAvailable(prepareLibraryArgs(scratch));
    (void)onChannelViewShown(isChannelViewOnTop());
    // One state drives both calls, so the two pages are never reported shown together: 1 gives
    // true and false, 2 gives false and true, 0 gives false twice.
    const int s = getFxViewState();
    (void)onFxViewShown(0, s == 1);
    (void)onFxViewShown(1, s == 2);
    return 0;
}

// Moves the keyboard focus when the topmost console view changes: the old owner stores its focus
// widget's name, the focus is cleared, then the new view gets its remembered widget or its first
// one. With no console view on top the current one is forgotten, so the next view found counts as
// a change.
HResult ZorvanGUISystem::updateCurrentView()
{
    QString name;
    ZorvanView* view = nullptr;
    if (getTopmostViewName(name)) {
        view = consoleView(name);
    }
    if (view == nullptr) {
        m_currentConsoleView.clear();
        return 0x80000000u;
    }
    if (view == m_currentConsoleView.data()) {
        return 0;
    }
    m_currentConsoleView = view;

    // The view that loses the focus remembers which of its widgets had it.
    if (QWidget* focus = QApplication::focusWidget()) {
        ZorvanView* owner = nullptr;
        // The climb ends at the nearest enclosing ZorvanView. A focus widget outside any console
        // view leaves owner null and is not cleared here.
        for (QWidget* w = focus->parentWidget(); w != nullptr && owner == nullptr; w = w->parentWidget()) {
            owner = qobject_cast<ZorvanView*>(w);
        }
        if (owner != nullptr && owner->viewInfo() != nullptr) {
            (void)owner->viewInfo()->setFocusWidgetName(focus->objectName());
            if (focus->window() != nullptr) {
                focus->window()->clearFocus();
            }
            focus->clearFocus();
        }
    }

    UIWidgets::ViewHolder* holder = viewHolder(name);
    // The widget is looked up again by object name, so an empty name, or one that no PAWidget
    // inside the view bears, falls back to the first widget.
    const QString remembered = holder != nullptr ? holder->info().focusWidgetName() : QString();
    UIWidgets::PAWidget* target =
        remembered.isEmpty() ? nullptr : view->findChild<UIWidgets::PAWidget*>(remembered);
    const HResult r = target != nullptr ? view->setFocusTo(target) : view->focusFirstWidget();
    // Forgetting the view lets the next call try again; otherwise the equality test above would
    // return before any focus is set. The answer is 0 all the same.
    if (hlib_failed(r)) {
        m_currentConsoleView.clear();
    }
    return 0;
}

HResult ZorvanGUISystem::updateMainViewVisibility()
{
    // Only these two main views are hidden and shown here; with any other the call changes nothing
    // and answers 0x80000000.
    if (m_currentMainView != kNavOverview && m_currentMainView != kNavSelChView) {
        return 0x80000000u;
    }
    const QString shown = layer(kNavLayerMain)->currentView();
    ZorvanView* main = consoleView(shown);
    if (main == nullptr) {
        return 0x80000000u;
    }
    QString cover;
    if (findTopmostView(mainCoverLayers(), cover)) {
        // isHidden() reports the widget's own state, whatever its parents show. The two tests keep
        // repeated calls from refreshing again: the refresh runs only when a hidden view comes
        // back.
        if (!main->isHidden()) {
            main->hide();
        }
    } else if (main->isHidden()) {
        main->show();
        (void)refreshView(shown, true);
    }
    return 0;
}

HResult ZorvanGUISystem::hidePopupMenus(const QString& layerName)
{
    const QStringList& list = popupMenuLayers();
    // Opening LayerHelp gives 3, so the login, confirmation and context menu layers (0 to 2) are
    // left alone. A layer outside the list gives -1 and nothing is hidden.
    const int from = list.indexOf(layerName);
    if (from < 0) {
        return 0x80000000u;
    }
    for (int i = from; i < list.size(); ++i) {
        const QString current = layer(list.at(i))->currentView();
        UIWidgets::ViewHolder* holder = current.isEmpty() ? nullptr : viewHolder(current);
        if (holder == nullptr) {
            break;
        }
        if (holder->view() != nullptr) {
            (void)hideZorvanPopupMenus(*holder->view());
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Pop-ups, menu commands and bookmarks

HResult ZorvanGUISystem::closeIfHolderAllows(const QString& viewName)
{
    // closeView's result is dropped below: an answer of 0 means that the close was allowed and
    // requested, not that it succeeded.
    UIWidgets::ViewHolder* holder = viewName.isEmpty() ? nullptr : viewHolder(viewName);
    if (holder == nullptr || !holder->canClose()) {
        return 0x80000000u;
    }
    (void)closeView(holder->info().layerName(), QString(), true);
    return 0;
}

// Holder and view must both agree, and a view that is not a ZorvanView is refused, unlike in
// closeIfHolderAllows.
HResult ZorvanGUISystem::closeIfAllowed(const QString& viewName)
{
    UIWidgets::ViewHolder* holder = viewName.isEmpty() ? nullptr : viewHolder(viewName);
    if (holder == nullptr || !holder->canClose()) {
        return 0x80000000u;
    }
    auto* view = qobject_cast<ZorvanView*>(holder->view());
    if (view == nullptr || !view->canClose()) {
        return 0x80000000u;
    }
    (void)closeView(holder->info().layerName(), QString(), true);
    return 0;
}

// Tries three groups of layers from the top and acts on the first that yields a view. If that view
// refuses, the refusal is returned and no lower pop-up is tried. LayerMain is in no group, so the
// main view is not closed from here; with nothing to close the answer is 0.
HResult ZorvanGUISystem::closeTopmostPopup()
{
    QString name;
    if (findTopmostView({QStringLiteral("LayerLogin"), QStringLiteral("LayerConfirmation")}, name)) {
        return closeIfAllowed(name);
    }
    if (findTopmostAnyView({QStringLiteral("LayerContextMenu")}, name)) {
        return closeIfHolderAllows(name);
    }
    static const QStringList third{QStringLiteral("LayerHelp"),     QStringLiteral("LayerLibrarySub"),
                                   QStringLiteral("LayerLibrary"),  QStringLiteral("LayerIncoming"),
                                   QStringLiteral("LayerService"),  QStringLiteral("LayerChView")};
    if (findTopmostView(third, name)) {
        return closeIfAllowed(name);
    }
    return 0;
}

HResult ZorvanGUISystem::notifyMenuCommand(const QString& commandType)
{
    const QVariantMap args{{QStringLiteral("_NotificationType"), QStringLiteral("_MenuCommand")},
                           {QStringLiteral("_CommandType"), commandType}};
    QString name;
    if (!getTopmostViewName(name)) {
        return 0x80000000u;
    }
    UIWidgets::ViewHolder* holder = viewHolder(name);
    if (holder == nullptr) {
        return 0x80000000u;
    }
    return notifyView(args, holder->info().layerName(), QString(), true);
}

HResult ZorvanGUISystem::saveBookmark(QString& out, const QString& viewName, const QVariantMap& args)
{
    QString name = viewName;
    // An empty name stands for the topmost view. The context menu layer counts here, so a menu
    // that is not a ZorvanView ends the search and no bookmark is made.
    if (name.isEmpty() && !findTopmostView(fullLayersWithContextMenu(), name)) {
        return 0x80000000u;
    }
    ZorvanView* view = consoleView(name);
    if (view == nullptr || !view->isBookmarkable()) {
        return 0x80000000u;
    }
    QString title;
    (void)view->title(title);
    // The view writes its state into a copy, which leaves the caller's args unchanged.
    QVariantMap copy = args;
    (void)view->saveState(copy);
    return ZORVAN::makeBookmark(out, title, name, copy);
}

HResult ZorvanGUISystem::parseBookmark(const QString& text, QString& viewName, QVariantMap& args)
{
    QString title;
    return ZORVAN::parseBookmark(title, viewName, args, text);
}

// ---------------------------------------------------------------------------
// States of the topmost views

bool ZorvanGUISystem::isChannelViewOnTop()
{
    QString name;
    if (!getTopmostViewName(name)) {
        return false;
    }
    ZorvanView* view = consoleView(name);
    return view != nullptr && view->isChannelView();
}

// Answers 1 when the selected channel is kFxRtn 0 or 1, 2 when it is kFxRtn 2 or 3, and 0 for any
// other channel or when neither FX view is on top.
int ZorvanGUISystem::getFxViewState()
{
    QString name;
    if (!getTopmostViewName(name) ||
        (name != QLatin1String("View_SelChFx") && name != QLatin1String("View_FxSelectType")) ||
        m_selectedChannel == nullptr) {
        return 0;
    }
    const ZorvanChInfo selected(static_cast<std::uint32_t>(m_selectedChannel->getValue().toInt()));
    for (int index = 0; index < 4; ++index) {
        if (selected.isSameChannel(ZorvanChInfo(ZorvanChInfo::kFxRtn, index))) {
            return index < 2 ? 1 : 2;
        }
    }
    return 0;
}

// Adds "_SelectedChannel" only when the selected channel is of one of the three input kinds; any
// other valid kind answers 0 with args untouched. Module 9 gives kFxRtn 0 and module 10 gives
// kFxRtn 2, the first of each pair that getFxViewState tells apart. A failure makes
// prepareLibraryArgs answer false.
HResult ZorvanGUISystem::fillFxReturnChannel(QVariantMap& args)
{
    const ZorvanChInfo selected(
        static_cast<std::uint32_t>(readParameter("/ConsoleSetup/Common:0/SelectedCH:0").toInt()));
    if (!selected.isValid()) {
        return 0x80000000u;
    }
    const std::int32_t kind = selected.getKind();
    if (kind != ZorvanChInfo::kInput && kind != ZorvanChInfo::kInput2 && kind != ZorvanChInfo::kStIn) {
        return 0;
    }
    ZorvanView* fx = consoleView(QStringLiteral("View_SelChFx"));
    if (fx == nullptr) {
        return 0x80000000u;
    }
    const std::int32_t module = fx->moduleId();
    if (module != 9 && module != 10) {
        return 0x80000000u;
    }
    args.insert(QStringLiteral("_SelectedChannel"),
                ZorvanChInfo(ZorvanChInfo::kFxRtn, module == 9 ? 0 : 2).encode());
    return 0;
}

bool ZorvanGUISystem::prepareLibraryArgs(QVariantMap& args)
{
    QString name;
    if (findTopmostView(coveringPopupLayers(), name)) {
        return false;
    }
    if (!findTopmostView(mainLayers(), name)) {
        return false;
    }
    UIWidgets::ViewHolder* library = viewHolder(QStringLiteral("View_ServiceLibrary"));
    if (library == nullptr) {
        return false;
    }
    if (name == QLatin1String("View_SelChFx") && hlib_failed(fillFxReturnChannel(args))) {
        return false;
    }
    args.insert(QStringLiteral("_CurrentView"), name);
    // args is complete before canOpen judges it, and the entries stay in it when the answer is
    // false.
    return library->canOpen(args);
}

}  // namespace ZORVAN
