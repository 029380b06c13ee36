/*
 * Shows a page for the selected channel beside the navigation strip and swaps it for another one
 * when a newly selected channel lacks the page's module. Opening brings up the strip and records
 * the page's module for the channel's kind; a later change of slot 0 uses that record to choose
 * the page to open. The record is kept by the console GUI system, which is found by object name
 * below the application, so the pages share it.
 */
#include "View_AbstractSelCh.h"

#include "View_AbstractNavigation.h"
#include "View_SelChNavigation.h"
#include "ZorvanGUIResources.h"
#include "ZorvanGUISystem.h"

#include <QApplication>

namespace ZORVAN {

namespace {

ZorvanGUISystem* vascGUISystem()
{
    return qApp != nullptr ? qApp->findChild<ZorvanGUISystem*>(QStringLiteral("GUISystem")) : nullptr;
}

}  // namespace

View_AbstractSelCh::View_AbstractSelCh(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractMain(info, parent)
{
    setObjectName(QStringLiteral("View_AbstractSelCh"));
    const QSize size = layerSize();
    // Replaces the size set by the base: the width is fixed and the height comes from the layer,
    // or is 434 without a usable one.
    setFixedSize(kPageWidth, size.isValid() && !size.isEmpty() ? size.height() : 434);
}

View_AbstractSelCh::~View_AbstractSelCh() = default;

bool View_AbstractSelCh::expandAddress(QObject*, QString& address)
{
    expandSelectedChannelMacro(address, m_selectedChannel);
    return true;
}

HResult View_AbstractSelCh::onOpen(const QRect& rect, QVariantMap& args)
{
    // A failure here does not stop the steps below; it is handed back at the end.
    HResult result = View_AbstractMain::onOpen(rect, args);
    // The width of rect has no effect, because the fixed size from the constructor bounds the
    // geometry.
    setGeometry(kNavigationWidth, rect.top(), rect.width(), rect.height());

    UIWidgets::IGUISystem* gui = guiSystem();
    QVariantMap strip = args;
    strip.insert(QStringLiteral("ViewType"), QVariant::fromValue(View_SelChNavigation::kBesideModulePage));
    const QString navigationLayer = QStringLiteral("LayerNavigation");
    const QString navigation = QStringLiteral("View_SelChNavigation");
    if (!gui->layer(navigationLayer)->currentView().isEmpty()) {
        (void)gui->notifyView(strip, navigationLayer, navigation, false);
    } else {
        (void)gui->openView(navigation, strip, false);
    }

    const std::int32_t id =
        viewInfo() != nullptr ? moduleIdFromViewName(viewInfo()->viewName(), args) : kNoModuleId;
    if (id != kNoModuleId) {
        // Relies on the base opening above, which has settled m_selectedChannel.
        if (hasChModule(m_selectedChannel, id)) {
            ZorvanGUISystem* system = vascGUISystem();
            if (system == nullptr) {
                result = 0x80000000u;
            } else {
                (void)system->setLastModule(m_selectedChannel.getKind(), id);
            }
        } else {
            QString empty;
            QVariantMap none;
            (void)viewNameFromModuleId(empty, none, kNoModuleId);
            (void)gui->openView(empty, QVariantMap(), true);
        }
    }
    return result;
}

HResult View_AbstractSelCh::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    if (hlib_failed(View_AbstractMain::modelValueChangedEvent(slot, data))) {
        return 0x80000000u;
    }
    if (slot != 0) {
        return 0;
    }
    const std::int32_t id = moduleId();
    // The base has already decoded the new channel, so the parameters refreshed here expand
    // "#SEL_CH" to it.
    if (id != kNoModuleId && hasChModule(m_selectedChannel, id)) {
        (void)refreshParameters(true);
    } else {
        (void)openRememberedPage(m_selectedChannel);
    }
    UIWidgets::IGUISystem* gui = guiSystem();
    if (viewInfo() != nullptr && viewInfo()->layerName() == QLatin1String("LayerMain") &&
        gui->layer(QStringLiteral("LayerChView"))->currentView() == QLatin1String("View_ChView")) {
        return 0x80000000u;
    }
    return 0;
}

HResult View_AbstractSelCh::openRememberedPage(const ZorvanChInfo& channel)
{
    ZorvanGUISystem* system = vascGUISystem();
    if (system == nullptr) {
        return 0x80000000u;
    }
    const std::int32_t kind = channel.getKind();
    // A kind outside 0 to kMatrix is not passed to getLastModule and gets the empty page.
    std::int32_t id = kind >= 0 && kind <= ZorvanChInfo::kMatrix ? system->getLastModule(kind) : kNoModuleId;
    QString view;
    QVariantMap args;
    (void)viewNameFromModuleId(view, args, id);
    if (view.isEmpty()) {
        // An id the module table does not hold has no page: the empty one.
        id = kNoModuleId;
        args.clear();
        (void)viewNameFromModuleId(view, args, id);
    }
    (void)guiSystem()->openView(view, args, false);
    (void)setCurrentModule(id);
    return 0;
}

HResult View_AbstractSelCh::setCurrentModule(std::int32_t moduleId)
{
    return hlib_failed(writeAddress(QLatin1String(kModuleAddress), HVariant(moduleId))) ? 0x80000000u : 0;
}

}  // namespace ZORVAN
