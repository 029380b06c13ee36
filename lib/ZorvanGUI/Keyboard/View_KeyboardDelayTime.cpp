/*
 * Runs a number pad for a delay time that belongs either to a channel or to an effect. Opening it
 * reads the arguments, opens the effect's parameters if one is named, and then binds the time slot
 * and gives it the expression of the unit. From then on model events drive it: a change of the
 * selected channel or of the effect's plug-in name can close the pad, and other events go on to
 * the numeric base class. The effect model is installed once, at the first opening that needs it,
 * and is reused by later ones.
 */
#include "View_KeyboardDelayTime.h"

#include "Keyboard/Widget_LineEdit.h"
#include "Main/ZorvanDelayUnits.h"

#include "ZorvanEffectType.h"

#include "SimpleModelCore.h"
#include "fxapi_FxExpression.h"
#include "fxapi_FxModelAccess.h"
#include "gui_PALabel.h"
#include "gui_ValueMapper.h"

#include <new>

namespace ZORVAN {

// m_effectAccess is declared before m_effectModel, so it is built first and destroyed last, as the
// model attached to it needs.
View_KeyboardDelayTime::View_KeyboardDelayTime(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractKeyboardNumeric(info, parent, ":/Service/Monitor/mon_key_ttl_delay", kSlotTime),
      m_effectAccess(std::make_unique<FXAPI::FxModelAccess>()),
      m_effectModel(std::make_unique<ModelFramework::SimpleModelCore>())
{
    setObjectName(QStringLiteral("View_KeyboardDelayTime"));
    // The selected-channel slot is bound at the end of this constructor, before any opening. With
    // an invalid channel, its events are ignored until an opening names a channel.
    m_channel = ZorvanChInfo(ZorvanChInfo::kInvalidCode);
    (void)m_effectModel->attach(m_effectAccess.get());
    m_unitLabel = new UIWidgets::PALabel(this);
    m_unitLabel->setObjectName(QStringLiteral("LabelUnit"));
    m_unitLabel->setGeometry(550, 80, 50, 50);
    (void)m_unitLabel->setFontId(13);
    (void)m_unitLabel->setTextColor(QColor(QStringLiteral("#bebebe")));
    (void)m_unitLabel->setAlignment(0x81);
    (void)m_unitLabel->setValueDisplay(0);
    (void)m_unitLabel->setBackground(HVariant(std::int32_t(0)), 0, nullptr);
    (void)m_unitLabel->setOpaque(false);
    m_unitLabel->setDebuggable(false);
    (void)m_unitLabel->setText(QString());
    (void)setParameterName(QLatin1String("/ConsoleSetup/Common:0/SelectedCH:0"), 0, false);
}

View_KeyboardDelayTime::~View_KeyboardDelayTime()
{
    // The secondary model points at the effect model: drop the bindings
    // that reach it before it goes (an empty address unbinds a slot; a null
    // one leaves it as it is).
    (void)setParameterName(QLatin1String(""), kSlotTime, false);
    (void)setParameterName(QLatin1String(""), kSlotPluginName, false);
    (void)m_effectModel->detach();
}

void View_KeyboardDelayTime::closeKeyboard()
{
    if (viewInfo() != nullptr && incomingGUI() != nullptr) {
        (void)incomingGUI()->closeView(viewInfo()->layerName(), viewInfo()->viewName(), true);
    }
}

// Points the effect model at one effect and binds its plug-in name, which checkEffect() reads. A
// kind outside 0 to kRackFx changes nothing.
void View_KeyboardDelayTime::openEffect(std::int32_t kind, std::uint32_t number)
{
    if (kind < 0 || kind > EffectType::kRackFx) {
        return;
    }
    // Installed once per view. If there is no main model yet, the flag stays false and the next
    // opening with an effect tries again.
    if (!m_secondaryInstalled && model() != nullptr) {
        m_effectAccess->setModelDataCollection(model());
        (void)setSecondaryModel(m_effectModel.get(), &FXAPI::getFxExpressionCollection());
        m_secondaryInstalled = true;
    }
    const bool insert = kind == EffectType::kInsertFx;
    // Two neighbouring numbers share one index: 4 and 5 both give 2, and an insert effect is then
    // addressed as "/FX/InsFX:2/Param:0/PluginName:0".
    const int index = static_cast<int>(number / 2);
    (void)m_effectAccess->open(insert ? FXAPI::FxModelAccess::EffectSlot::Insert : FXAPI::FxModelAccess::EffectSlot::Rack,
                               index, FXAPI::FxModelAccess::OpenMode::Keep);
    (void)setParameterName(
        QStringLiteral("/FX/%1:%2/Param:0/PluginName:0").arg(QLatin1String(insert ? "InsFX" : "FX")).arg(index),
        kSlotPluginName, false);
}

// The order matters: the effect is opened before the time address is bound, because an effect's
// "$" address is looked up in the secondary model. Without "_FX_KIND" the plug-in slot is unbound,
// so an effect from an earlier opening cannot close the pad.
HResult View_KeyboardDelayTime::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractKeyboardNumeric::onOpen(rect, args);
    if (hlib_failed(result)) {
        return 0x80000000u;
    }
    m_unit = args.value(QStringLiteral("_Unit")).toString();
    if (args.contains(QStringLiteral("_FX_KIND"))) {
        const QVariant kindValue = args.value(QStringLiteral("_FX_KIND"));
        std::int32_t kind = 0;
        // The kind may come as the enum or as a plain number; a value that cannot be read counts
        // as 0.
        if (kindValue.canConvert<EffectType::KindEnum>()) {
            kind = static_cast<std::int32_t>(kindValue.value<EffectType::KindEnum>());
        } else {
            bool ok = false;
            kind = kindValue.toInt(&ok);
            kind = ok ? kind : 0;
        }
        openEffect(kind, args.value(QStringLiteral("_FX_ID")).toUInt());
    } else {
        (void)setParameterName(QLatin1String(""), kSlotPluginName, false);
    }
    (void)m_unitLabel->setText(m_unit);
    (void)setParameterName(args.value(QStringLiteral("_MMSAddress")).toString(), kSlotTime, false);
    (void)setExpression(DelayUnits::expressionForWord(m_unit), kSlotTime, false);
    // With no data behind the time slot the box is emptied, so it does not show the number of an
    // earlier opening.
    if (modelData(kSlotTime) != nullptr) {
        showValue();
    } else if (lineEdit() != nullptr) {
        (void)lineEdit()->setText(QString());
    }
    if (args.contains(QStringLiteral("_ChInfo"))) {
        bool ok = false;
        const uint code = args.value(QStringLiteral("_ChInfo")).toUInt(&ok);
        const ZorvanChInfo channel(static_cast<std::uint32_t>(code));
        // A code that cannot be read or names no channel leaves m_channel as it was; a missing
        // "_ChInfo" makes it invalid, which turns the channel watch off.
        if (ok && channel.isValid()) {
            m_channel = channel;
        }
    } else {
        m_channel = ZorvanChInfo(ZorvanChInfo::kInvalidCode);
    }
    return result;
}

// An unbound plug-in slot means there is no effect to watch, so the pad stays open. A bound name
// without text is read as empty and compared like any other.
bool View_KeyboardDelayTime::checkEffect()
{
    ModelFramework::IModelData* name = modelData(kSlotPluginName);
    if (name == nullptr) {
        return false;
    }
    const HVariant v = name->getValue();
    const QString text = v.toString() != nullptr ? QString::fromUtf8(v.toString()) : QString();
    if (text == EffectType::pluginName(EffectType::kSingleDelay)) {
        return false;
    }
    closeKeyboard();
    return true;
}

// Calls View_AbstractIncoming directly and so passes over the numeric base class, whose refresh
// could touch the typed text. The result is the base refresh's, whether or not the effect check
// asks to close.
HResult View_KeyboardDelayTime::onRefresh()
{
    const HResult result = View_AbstractIncoming::onRefresh();
    (void)checkEffect();
    return result;
}

HResult View_KeyboardDelayTime::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    if (slot == 0) {
        // Without a channel from the opener there is nothing to compare, so the event ends here.
        if (!m_channel.isValid()) {
            return 0;
        }
        if (static_cast<std::uint32_t>(data.getValue().toInt()) != m_channel.encode()) {
            closeKeyboard();
            return 0;
        }
    } else if (slot == kSlotPluginName) {
        // Once closing has been requested the event is not passed on; while the effect is still a
        // single delay, the base class handles it.
        if (checkEffect()) {
            return 0;
        }
    }
    return View_AbstractKeyboardNumeric::modelValueChangedEvent(slot, data);
}

}  // namespace ZORVAN
