#pragma once

#include "View_AbstractKeyboardNumeric.h"

#include "ZorvanChInfo.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace FXAPI {
class FxModelAccess;
}
namespace ModelFramework {
class SimpleModelCore;
}
namespace UIWidgets {
class PALabel;
}

// "View_KeyboardDelayTime": the number pad of a delay time, typed in the
// unit the opener names in "_Unit" ("frame", "meter", "feet" or "ms"; any
// other text types milliseconds but is still shown beside the box). The
// edited parameter is "_MMSAddress": a channel's "/Delay:0/Time:0", or an
// effect's delay-time parameter as a "$" address when "_FX_KIND" and
// "_FX_ID" name the effect (the view opens that effect's parameters as its
// secondary model). OK, the keypad's Enter or Return write once and close
// (the numeric keyboards' once-only Enter); a value out of range is written
// as the unit's expression limits it, text it cannot read writes nothing.
//
// It closes by itself, without writing, when another channel is selected
// (only when opened with "_ChInfo") and when the edited effect stops being
// a single delay. Slots: 0 the selected channel, 1 the delay time, 2 the
// edited effect's plug-in name (unbound without an effect). Qt main thread
// only.
namespace ZORVAN {

class View_KeyboardDelayTime : public View_AbstractKeyboardNumeric {
    Q_OBJECT
public:
    static constexpr std::uint32_t kSlotTime = 1;
    static constexpr std::uint32_t kSlotPluginName = 2;

    View_KeyboardDelayTime(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_KeyboardDelayTime() override;

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    // The base refresh and the effect check; the box keeps what is typed.
    HResult onRefresh() override;

    const QString& unit() const { return m_unit; }
    const ZorvanChInfo& channel() const { return m_channel; }
    UIWidgets::PALabel* unitLabel() const { return m_unitLabel; }
    // Closes the keyboard (posted) when the edited effect is no single
    // delay; true when it asked to close.
    bool checkEffect();

private:
    void closeKeyboard();
    void openEffect(std::int32_t kind, std::uint32_t number);

    QString m_unit;
    ZorvanChInfo m_channel;
    std::unique_ptr<FXAPI::FxModelAccess> m_effectAccess;
    std::unique_ptr<ModelFramework::SimpleModelCore> m_effectModel;
    UIWidgets::PALabel* m_unitLabel = nullptr;
    bool m_secondaryInstalled = false;
};

}  // namespace ZORVAN
