/*
 * Keeps the layers of a course in the order they were added and finds them by name. A ViewCourse
 * needs init() with a container before addLayer() accepts anything. Lookups that find nothing
 * answer the shared NullViewLayer, so callers get an object in any case. The course stores plain
 * layer pointers, and no method here deletes them.
 */
#include "gui_ViewCourse.h"

#include "gui_Debug.h"

namespace UIWidgets {

namespace {
const char* const kViewCourseFile = "lib/UI/GUISystem/gui_ViewCourse";
}

HResult ViewLayer::init(const QString& name, const QString& parentName, int x, int y, int width, int height)
{
    m_name = name;
    m_parentName = parentName;
    // The corners are inclusive, hence the - 1: x = 10 with width 100 ends at 109.
    m_rect = QRect(QPoint(x, y), QPoint(x + width - 1, y + height - 1));
    return 0;
}

HResult ViewLayer::setCurrentView(const QString& viewName)
{
    m_currentView = viewName;
    return 0;
}

HResult ViewLayer::clearCurrentView()
{
    m_currentView.clear();
    return 0;
}

HResult ViewLayer::centeredRect(QRect& out, const QSize& size) const
{
    // A size of 300 in a layer 800 wide starting at 0 gets left = 250. A size larger than the
    // layer gives a negative offset and sticks out on both sides.
    const int left = m_rect.left() + (m_rect.width() - size.width()) / 2;
    const int top = m_rect.top() + (m_rect.height() - size.height()) / 2;
    out = QRect(QPoint(left, top), QPoint(left + size.width() - 1, top + size.height() - 1));
    return 0;
}

NullViewLayer* NullViewLayer::instance()
{
    static NullViewLayer layer;
    return &layer;
}

HResult ViewCourse::init(const QString& name, QWidget* container)
{
    // A null container is refused before anything changes; a valid one also empties the list of
    // layers.
    if (container == nullptr) {
        return 0x80000000u;
    }
    m_name = name;
    m_container = container;
    m_layers.clear();
    return 0;
}

HResult ViewCourse::addLayer(ViewLayer* layer)
{
    if (m_container == nullptr) {
        (void)reportDebugBreak(kViewCourseFile, 60);
        return 0x80000000u;
    }
    if (layer == nullptr) {
        return 0x80000000u;
    }
    m_layers.append(layer);
    return 0;
}

ViewLayer* ViewCourse::findLayer(const QString& name) const
{
    if (m_container == nullptr) {
        // A null course is expected to have no container, so only a real course that was not
        // initialised is reported.
        if (!isNull()) {
            (void)reportDebugBreak(kViewCourseFile, 78);
        }
        return NullViewLayer::instance();
    }
    for (ViewLayer* layer : m_layers) {
        if (layer->name() == name) {
            return layer;
        }
    }
    return NullViewLayer::instance();
}

// Appends the names of direct children to out without clearing it. The search starts after the
// parent, so a child must have been added later than its parent to be found.
HResult ViewCourse::childLayers(QStringList& out, const QString& layerName) const
{
    if (m_container == nullptr) {
        (void)reportDebugBreak(kViewCourseFile, 112);
        return 0x80000000u;
    }
    int at = -1;
    for (int i = 0; i < m_layers.size(); ++i) {
        if (m_layers.at(i)->name() == layerName) {
            at = i;
            break;
        }
    }
    // An unknown layer is an error, while a known layer without children returns 0 and adds
    // nothing.
    if (at < 0) {
        return 0x80000000u;
    }
    for (int i = at + 1; i < m_layers.size(); ++i) {
        if (m_layers.at(i)->parentName() == layerName) {
            out.append(m_layers.at(i)->name());
        }
    }
    return 0;
}

NullViewCourse* NullViewCourse::instance()
{
    static NullViewCourse course;
    return &course;
}

}  // namespace UIWidgets
