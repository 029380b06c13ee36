#pragma once

#include "Service/View_AbstractService.h"

#include "ZorvanWidgetDescriptor.h"

#include <cstdint>

namespace UIWidgets {
class PAButton;
}

// The console's rack screen: a navigation bar of module thumbnails and, in
// "BaseChangeView", the page of the thumbnail picked there (an effect page
// for a rack effect, id 8, or an insert effect, id 11; nothing for any other
// id). The editor registers no rack screen; the screen's owner builds its
// widget table (widgetTable) and connects the bar's selectedThumb. Qt main
// thread only.
namespace ZORVAN {

class Widget_AbstractModuleThumb;

class View_ServiceRack : public View_AbstractService {
    Q_OBJECT
public:
    View_ServiceRack(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ServiceRack() override;

    static const ZorvanWidgetDescriptor* widgetTable();

    // Shows the page of a thumbnail; nothing when it is already shown.
    void changeView(std::int32_t id, std::int32_t index);

    QWidget* contentWidget() const { return m_contentWidget; }
    std::int32_t currentThumbId() const { return m_currentThumbId; }
    std::int32_t currentThumbIndex() const { return m_currentThumbIndex; }

public Q_SLOTS:
    void selectedThumb(ZORVAN::Widget_AbstractModuleThumb* pButton);
    // Opens "View_FxSelectType" for the effect page shown (posted).
    void selectedEffectType(UIWidgets::PAButton* pButton);

private:
    QWidget* m_contentWidget = nullptr;
    std::int32_t m_currentThumbId = -1;
    std::int32_t m_currentThumbIndex = -1;
};

}  // namespace ZORVAN
