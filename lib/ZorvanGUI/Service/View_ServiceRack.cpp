/*
 * Rack screen that shows one effect page at a time inside the "BaseChangeView" area. selectedThumb
 * passes a thumbnail's tag and index to changeView, which deletes the old page and builds the new
 * one. The page's selectedEffectType signal comes back to the slot of the same name, which opens
 * the type chooser with the page's kind, type and index. The stored id and index pair decides
 * whether a switch is needed at all.
 */
#include "Service/View_ServiceRack.h"

#include "Service/Widget_ServiceRackFX.h"

#include "Widget_AbstractModuleThumb.h"

#include "gui_GUISystem.h"

namespace ZORVAN {

namespace {

const UIWidgets::FaceProperty kSvrNavigation = {HVariant(std::int32_t(0)), 1, "lightgray"};
const UIWidgets::FaceProperty kSvrChangeView = {HVariant(std::int32_t(0)), 1, "#353535"};
const UIWidgets::LabelProperty kSvrCurrent = {false, 0, "white", 132, "", HVariant(std::int32_t(0)), 1, "lightgray"};

const ZorvanWidgetDescriptor kSvrTable[] = {
    {kZwBase, "BaseNavigationBar", 0, 10, 80, 118, 340, nullptr, nullptr, nullptr, false, false, true, nullptr,
     nullptr, &kSvrNavigation, nullptr},
    {kZwBase, "BaseChangeView", 0, 128, 8, 660, 412, nullptr, nullptr, nullptr, true, false, true, nullptr, nullptr,
     &kSvrChangeView, nullptr},
    {kZwLabel, "LabelCurrent", 0, 16, 23, 104, 46, nullptr, nullptr, nullptr, false, false, true, nullptr, nullptr,
     &kSvrCurrent, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

}  // namespace

const ZorvanWidgetDescriptor* View_ServiceRack::widgetTable() { return kSvrTable; }

View_ServiceRack::View_ServiceRack(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractService(info, parent)
{
    setObjectName(QStringLiteral("View_ServiceRack"));
    setServiceNumber(kServiceRack);
}

View_ServiceRack::~View_ServiceRack() = default;

void View_ServiceRack::changeView(std::int32_t id, std::int32_t index)
{
    if (id == m_currentThumbId && index == m_currentThumbIndex) {
        return;
    }
    // The pointer is cleared at once because ids other than 8 and 11 build no new page, and it
    // would otherwise keep pointing at the deleted one.
    delete m_contentWidget;
    m_contentWidget = nullptr;
    m_currentThumbId = id;
    m_currentThumbIndex = index;
    auto* base = findChild<UIWidgets::PAWidget*>(QStringLiteral("BaseChangeView"));
    if (base == nullptr) {
        return;
    }
    // In Qt a child added to a visible parent stays hidden until it is shown itself, while showing
    // a hidden parent shows its new children too, so the base is hidden first and shown last.
    base->hide();
    base->setEnabled(false);
    if (id == 8 || id == 11) {
        auto* page = new Widget_ServiceRackFX(base, id, index);
        (void)connect(page, &Widget_ServiceRackFX::selectedEffectType, this, &View_ServiceRack::selectedEffectType);
        m_contentWidget = page;
    }
    base->setEnabled(true);
    base->show();
}

void View_ServiceRack::selectedThumb(Widget_AbstractModuleThumb* pButton)
{
    if (pButton != nullptr) {
        changeView(static_cast<std::int32_t>(pButton->tag()), pButton->index());
    }
}

void View_ServiceRack::selectedEffectType(UIWidgets::PAButton* /*pButton*/)
{
    // The cast gives null when no page is shown, and then nothing opens.
    auto* page = qobject_cast<Widget_ServiceRackFX*>(m_contentWidget);
    if (page == nullptr || guiSystem() == nullptr) {
        return;
    }
    QVariantMap args;
    args.insert(QStringLiteral("_FxKind"), page->fxKind());
    args.insert(QStringLiteral("_FxType"), page->effectType());
    args.insert(QStringLiteral("_FxId"), static_cast<unsigned int>(page->fxIndex()));
    (void)guiSystem()->openView(QStringLiteral("View_FxSelectType"), args, true);
}

}  // namespace ZORVAN
