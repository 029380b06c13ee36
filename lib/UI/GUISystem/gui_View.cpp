/*
 * Takes a screen from creation to deletion. A ViewHolder first makes the view with instantiate(),
 * and its open, refresh, close and notify calls then forward to that view, failing with 0x80000000
 * while there is none. The view wraps each step around a hook that subclasses override, and a hook
 * that answers kLater leaves the final step to a later call of opened() or closed(). Holder and
 * view stay in step through Qt's destroyed signal, which clears the holder's pointer.
 */
#include "gui_View.h"

#include "gui_Debug.h"

#include <QMouseEvent>
#include <QPainter>

namespace UIWidgets {

namespace {
const char* const kViewFile = "lib/UI/GUISystem/gui_View";
}

View::View(ViewInfo* info, QWidget* parent) : PAWidget(parent), m_info(info)
{
    // An explicit hide keeps the view hidden when its parent is shown; openView shows it once it
    // has been filled.
    hide();
}

View::~View() = default;

HResult View::openView(const QRect& rect, QVariantMap& args)
{
    // The right and bottom edges of a QRect are inclusive, so one pixel has left equal to right
    // and passes, while an empty rectangle is refused. The rectangle goes to onOpen; nothing here
    // applies it as geometry.
    if (rect.left() > rect.right() || rect.top() > rect.bottom()) {
        return 0x80000002u;
    }
    const HResult r = onOpen(rect, args);
    if (hlib_failed(r)) {
        (void)reportDebugBreak(kViewFile, 72);
        return 0x80000002u;
    }
    if (hlib_failed(refreshView())) {
        (void)reportDebugBreak(kViewFile, 80);
        return 0x80000002u;
    }
    show();
    // With kLater the view is already visible, but onOpened has not run; the subclass must call
    // opened() when it is ready.
    if (r != kLater) {
        (void)opened();
    }
    return 0;
}

HResult View::refreshView()
{
    (void)refreshParameters(true);
    // Only the hook can fail a refresh; the result of refreshParameters is dropped.
    if (hlib_failed(onRefresh())) {
        (void)reportDebugBreak(kViewFile, 113);
        return 0x80000002u;
    }
    return 0;
}

HResult View::closeView()
{
    const HResult r = onClose();
    if (hlib_failed(r)) {
        (void)reportDebugBreak(kViewFile, 139);
        return 0x80000002u;
    }
    // The widget stays open until the subclass calls closed() itself, yet the caller gets 0 at
    // once.
    if (r == kLater) {
        return 0;
    }
    return closed();
}

HResult View::notifyView(QVariantMap& args)
{
    (void)onNotify(args);
    return 0;
}

// The default hooks answer 0, not kLater, so a view that overrides none of them opens and closes
// in one go.
HResult View::onOpen(const QRect& /*rect*/, QVariantMap& /*args*/) { return 0; }
HResult View::onRefresh() { return 0; }
HResult View::onOpened() { return 0; }
HResult View::onClose() { return 0; }
HResult View::onClosed() { return 0; }
HResult View::onNotify(QVariantMap& /*args*/) { return 0; }

herr_t View::opened()
{
    const HResult r = onOpened();
    if (hlib_failed(r)) {
        (void)reportDebugBreak(kViewFile, 170);
        return 0;
    }
    return r;
}

herr_t View::closed()
{
    // A non-persistent view only schedules its deletion here.
    if (!close()) {
        return 0x80000008u;
    }
    return onClosed();
}

IGUISystem* View::guiSystem() const
{
    auto* w = qobject_cast<Window*>(window());
    if (w == nullptr) {
        (void)reportDebugBreak(kViewFile, 246);
        // Outside a Window the caller gets the null object, not a null pointer, and can call it
        // without a check.
        return NullGUISystem::instance();
    }
    return w->guiSystem();
}

// ---------------------------------------------------------------------------

LocalPopup::LocalPopup(QWidget* parent, bool dim) : PAWidget(parent), m_dim(dim)
{
    if (parent != nullptr) {
        setGeometry(parent->rect());
    }
    (void)setOpaque(false);
}

void LocalPopup::mousePressEvent(QMouseEvent* /*event*/)
{
    // Hidden before the signal, so a directly connected slot already finds the popup gone. Presses
    // that a child widget accepts do not arrive here.
    hide();
    Q_EMIT canceled();
}

void LocalPopup::paintEvent(QPaintEvent* /*event*/)
{
    if (m_dim) {
        QPainter painter(this);
        // An alpha of 192 out of 255 covers what lies below with about 75 percent black.
        painter.fillRect(rect(), QColor(0, 0, 0, 192));
    }
}

// ---------------------------------------------------------------------------

ViewHolder::ViewHolder(QObject* parent, const char* layerName, const char* viewName, bool persistent)
    : QObject(parent), m_info(QString::fromLatin1(layerName), QString::fromLatin1(viewName)), m_persistent(persistent)
{
}

ViewHolder::~ViewHolder()
{
    if (m_view != nullptr) {
        View* v = m_view;
        // The pointer is cleared and the signal disconnected before the delete, so
        // instanceDestroyed does not run on a holder that is being destroyed. Deleting here also
        // keeps m_info alive for as long as a view that points to it.
        m_view = nullptr;
        disconnect(v, nullptr, this, nullptr);
        delete v;
    }
}

bool ViewHolder::canOpen(QVariantMap& /*args*/) { return true; }
bool ViewHolder::canClose() { return true; }
// Without an override there is no view to make, and instantiate() fails.
View* ViewHolder::createInstance(QWidget* /*parent*/) { return nullptr; }

IGUISystem* ViewHolder::guiSystem() const
{
    return m_guiSystem != nullptr ? m_guiSystem : NullGUISystem::instance();
}

HResult ViewHolder::instantiate()
{
    if (m_guiSystem == nullptr) {
        return 0x80000000u;
    }
    // A persistent view is made once and reused; any other is made anew on each call.
    if (m_view != nullptr && m_persistent) {
        return 0;
    }
    ViewCourse* c = m_guiSystem->courseOfView(m_info.viewName());
    if (c->isNull()) {
        return 0x80000000u;
    }
    View* v = createInstance(c->containerWidget());
    if (v == nullptr) {
        return 0x80000000u;
    }
    if (m_view != nullptr) {
        // The old instance is not deleted here, only cut off from this holder.
        disconnect(m_view, nullptr, this, nullptr);
    }
    m_view = v;
    connect(v, &QObject::destroyed, this, &ViewHolder::instanceDestroyed);
    (void)m_info.setSize(QSize(v->geometry().width(), v->geometry().height()));
    // A view that is not persistent deletes itself after closing, and instanceDestroyed then
    // clears m_view.
    v->setAttribute(Qt::WA_DeleteOnClose, !m_persistent);
    return 0;
}

void ViewHolder::instanceDestroyed(QObject* pDestroyedWidget)
{
    // Only the address is compared, as the view part of the object is already gone. The check
    // keeps a newer instance from being forgotten.
    if (pDestroyedWidget == m_view) {
        m_view = nullptr;
    }
}

HResult ViewHolder::openView(const QRect& rect, QVariantMap& args)
{
    return m_view != nullptr ? m_view->openView(rect, args) : 0x80000000u;
}

HResult ViewHolder::refreshView()
{
    return m_view != nullptr ? m_view->refreshView() : 0x80000000u;
}

HResult ViewHolder::closeView()
{
    return m_view != nullptr ? m_view->closeView() : 0x80000000u;
}

HResult ViewHolder::notifyView(QVariantMap& args)
{
    return m_view != nullptr ? m_view->notifyView(args) : 0x80000000u;
}

}  // namespace UIWidgets
