/*
 * Forwards what user-defined keys ask of the console to the GUI system, to the namespace's free
 * bookmark and module functions, and to the scene facade. Most methods pass their arguments
 * straight on; closing a view and fetching a holder add logic of their own. Holders are created on
 * first request and owned by this object, so a pointer handed out is valid only while the object
 * lives. The GUI system pointer is used without a check and must outlive both.
 */
#include "ZorvanKeyGUIServices.h"

#include "ZorvanGUIResources.h"
#include "ZorvanGUISystem.h"
#include "ZorvanSceneFacade.h"

#include "gui_View.h"

namespace ZORVAN {

// Stores the view's name rather than the UIWidgets holder and looks it up again on each call. If
// the name no longer resolves, the answers are false, an empty string and an invalid QVariant.
class ZorvanKeyGUIServices::Holder : public IConsoleViewHolder {
public:
    Holder(ZorvanGUISystem* gui, const QString& viewName) : m_gui(gui), m_viewName(viewName) {}
    bool canOpen(const KeyViewArguments& arguments) override
    {
        UIWidgets::ViewHolder* h = m_gui->viewHolder(m_viewName);
        // The copy keeps the caller's arguments unchanged, whatever canOpen does with the map.
        QVariantMap copy = arguments;
        return h != nullptr && h->canOpen(copy);
    }
    QString layerName() override
    {
        UIWidgets::ViewHolder* h = m_gui->viewHolder(m_viewName);
        return h != nullptr ? h->info().layerName() : QString();
    }
    QVariant property(const QString& key) override
    {
        UIWidgets::ViewHolder* h = m_gui->viewHolder(m_viewName);
        return h != nullptr ? h->info().property(key) : QVariant();
    }

private:
    ZorvanGUISystem* m_gui;
    QString m_viewName;
};

ZorvanKeyGUIServices::ZorvanKeyGUIServices(ZorvanGUISystem* gui) : m_gui(gui) {}

ZorvanKeyGUIServices::~ZorvanKeyGUIServices() = default;

HResult ZorvanKeyGUIServices::openView(const QString& viewName, const KeyViewArguments& arguments, bool posted)
{
    return m_gui->openView(viewName, arguments, posted);
}

// The name may be that of a layer or of a view, and the layer reading wins when both exist.
// Otherwise the layer holding the view is found and the name is passed on as the view to close in
// it. A name that matches neither gives 0x80000000.
HResult ZorvanKeyGUIServices::closeView(const QString& name, const QString& /*reason*/, bool posted)
{
    UIWidgets::ViewLayer* layer = m_gui->layer(name);
    if (layer != nullptr && !layer->isNull()) {
        return m_gui->closeView(name, QString(), posted);
    }
    layer = m_gui->layerOfView(name);
    if (layer == nullptr || layer->isNull()) {
        return 0x80000000u;
    }
    return m_gui->closeView(layer->name(), name, posted);
}

HResult ZorvanKeyGUIServices::notifyView(const KeyViewArguments& arguments, const QString& layerName,
                                         const QString& viewName, bool posted)
{
    return m_gui->notifyView(arguments, layerName, viewName, posted);
}

IConsoleViewHolder* ZorvanKeyGUIServices::viewHolder(const QString& viewName)
{
    if (m_gui->viewHolder(viewName) == nullptr) {
        return nullptr;
    }
    // Indexing creates an empty slot for a new name, which is filled once; later calls return the
    // same pointer. Adding further names does not move it, since the map owns each holder through
    // a unique_ptr.
    std::unique_ptr<Holder>& slot = m_holders[viewName];
    if (!slot) {
        slot = std::make_unique<Holder>(m_gui, viewName);
    }
    return slot.get();
}

std::int32_t ZorvanKeyGUIServices::closeTopPopup()
{
    return static_cast<std::int32_t>(m_gui->closeTopmostPopup());
}

bool ZorvanKeyGUIServices::getTopmostViewName(QString& viewName)
{
    // Read into a local first, so the caller's string stays untouched when there is no topmost
    // view.
    QString name;
    if (!m_gui->getTopmostViewName(name)) {
        return false;
    }
    viewName = name;
    return true;
}

HResult ZorvanKeyGUIServices::makeBookmark(QString& bookmark, const QString& viewName,
                                           const KeyViewArguments& arguments)
{
    return m_gui->saveBookmark(bookmark, viewName, arguments);
}

HResult ZorvanKeyGUIServices::parseBookmark(QString& title, QString& viewName, KeyViewArguments& arguments,
                                            const QString& bookmark)
{
    // The namespace qualifier is essential: an unqualified call would find this member first and
    // recurse without end. The same holds for the two methods below.
    return ZORVAN::parseBookmark(title, viewName, arguments, bookmark);
}

std::int32_t ZorvanKeyGUIServices::moduleIdFromViewName(const QString& viewName, const KeyViewArguments& arguments)
{
    return ZORVAN::moduleIdFromViewName(viewName, arguments);
}

bool ZorvanKeyGUIServices::hasChModule(const ZorvanChInfo& channel, std::int32_t moduleId)
{
    return ZORVAN::hasChModule(channel, moduleId);
}

bool ZorvanKeyGUIServices::isSceneStored(const QString& sceneText)
{
    // The byte array must be a named local, because constData() points into its buffer during the
    // lookup.
    const QByteArray text = sceneText.toLatin1();
    return ZorvanSceneFacade::instance().hasScene(text.constData());
}

void ZorvanKeyGUIServices::addSceneCallback(IKeySceneCallback* callback)
{
    (void)ZorvanSceneFacade::instance().addCallback(callback);
}

void ZorvanKeyGUIServices::removeSceneCallback(IKeySceneCallback* callback)
{
    (void)ZorvanSceneFacade::instance().removeCallback(callback);
}

}  // namespace ZORVAN
