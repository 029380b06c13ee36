#pragma once

// A host of the effect page as the selected-channel effect view makes it:
// the QZ6 effect memory behind the model, "#SEL_FX" expanded to the edited
// rack effect, and the effect-parameter model of that effect installed as
// secondary model. Shared by the tests, the screenshot scene and the
// benchmark.

#include "../../../UI/GUISystem/tests/gui_test_support.h"

#include "../Widget_Fx.h"
#include "ZorvanConsoleGUI.h"

#include "SimpleModelCore.h"
#include "fxapi_FxExpression.h"
#include "fxapi_FxModelAccess.h"

#include <memory>

namespace FxTest {

class HostView : public UIWidgets::PAWidget {
public:
    HostView() { resize(640, 440); }
    bool expandAddress(QObject* /*origin*/, QString& address) override
    {
        if (!address.contains(QLatin1Char('#'))) {
            return false;
        }
        address.replace(QStringLiteral("#SEL_FX"), element);
        address.replace(QStringLiteral("#SEL_MSAFE_FXTYPE"), QStringLiteral("FxRtnChannel:0"));
        return true;
    }
    QString element = QStringLiteral("FX:0");
};

// The effect memory, the flat model of rack effect 0 and the host view.
class Host {
public:
    Host() : memory("FX")
    {
        // The page's sliders and labels come from the console widget factory.
        ZORVAN::registerConsoleGUI();
        (void)view.setModels(&memory.models, &memory.expressions);
        access.setModelDataCollection(&memory.models);
    }
    ~Host()
    {
        page.reset();
        (void)simple.detach();
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Makes rack effect 0 an effect of the type with its defaults and
    // builds its page in the view. 0 or the failing step's result.
    HResult build(int type)
    {
        page.reset();
        (void)view.setSecondaryModel(nullptr, nullptr);
        (void)simple.detach();
        const QString plugin = ZORVAN::EffectType::pluginName(static_cast<unsigned>(type));
        if (!plugin.isNull()) {
            const QByteArray name = plugin.toLatin1();
            HResult r = memory.write("/FX/FX:0/Param:0/PluginName:0",
                                     HVariant(name.constData(), name.size()));
            if (hlib_failed(r)) {
                return r;
            }
            r = access.open(FXAPI::FxModelAccess::EffectSlot::Rack, 0, FXAPI::FxModelAccess::OpenMode::WriteDefaults);
            if (hlib_failed(r)) {
                return r;
            }
            memory.core->processChanges();
            r = simple.attach(&access);
            if (hlib_failed(r)) {
                return r;
            }
            (void)view.setSecondaryModel(&simple, &FXAPI::getFxExpressionCollection());
        }
        page = std::make_unique<ZORVAN::Widget_Fx>(&view, type, 100, 10, 528, 420, ZORVAN::EffectType::kRackFx1, 0u,
                                                    ZORVAN::ZorvanChInfo());
        page->show();
        return 0;
    }
    void changes() { memory.core->processChanges(); }

    GuiTest::Memory memory;
    FXAPI::FxModelAccess access;
    ModelFramework::SimpleModelCore simple;
    HostView view;
    std::unique_ptr<ZORVAN::Widget_Fx> page;
};

}  // namespace FxTest
