#pragma once

#include "ZorvanWidgetDescriptor.h"

#include "SimpleModelCore.h"
#include "fxapi_FxModelAccess.h"
#include "gui_PAWidget.h"

#include <cstdint>

namespace UIWidgets {
class PAButton;
}

// The rack screen's page of one effect (a rack effect or an insert effect):
// the effect's parameter page in "BaseFX", a cue button and two level
// meters in "BaseMeter". The page follows the effect's plug-in name: when
// it names another effect type the page is built again. The effect's 64
// parameters are served through a model of their own, in which the page's
// "$" addresses resolve. Qt main thread only.
namespace ZORVAN {

class Widget_Fx;

class Widget_ServiceRackFX : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    // Effect types: 0 to 19 real types, 20 before the first page, 21 a
    // plug-in name that names no type (or no effect at all).
    static constexpr std::int32_t kTypeNotBuilt = 20;
    static constexpr std::int32_t kTypeUnknown = 21;

    // thumbId: 8 a rack effect, 11 an insert effect, any other id an effect
    // of no kind (nothing opened or bound). index: the effect's number.
    Widget_ServiceRackFX(QWidget* parent, std::int32_t thumbId, std::int32_t index);
    ~Widget_ServiceRackFX() override;

    // The widget table of the page (ended by a type-0 record).
    static const ZorvanWidgetDescriptor* widgetTable();

    // Slot 0 (the plug-in name): rebuilds the page when its type changed. 0.
    HResult modelValueChangedEvent(std::uint32_t modelNo, ModelFramework::IModelData& data) override;

    // The effect type the plug-in name names (21 when none).
    std::int32_t currentEffectType();

    std::int32_t fxKind() const { return m_fxKind; }
    std::int32_t fxIndex() const { return m_fxIndex; }
    std::int32_t effectType() const { return m_effectType; }
    Widget_Fx* effectPage() const { return m_effectPage; }
    // How often the page was built (for tests of the rebuild rule).
    int pageBuilds() const { return m_pageBuilds; }

Q_SIGNALS:
    // The page's effect-type button was released.
    void selectedEffectType(UIWidgets::PAButton* pButton);

private:
    void rebuildEffectPage(bool show);

    std::int32_t m_fxKind = 5;
    std::int32_t m_fxIndex = 0;
    std::int32_t m_effectType = kTypeNotBuilt;
    Widget_Fx* m_effectPage = nullptr;
    ModelFramework::SimpleModelCore m_effectModel;
    FXAPI::FxModelAccess m_effectAccess;
    int m_pageBuilds = 0;
};

}  // namespace ZORVAN
