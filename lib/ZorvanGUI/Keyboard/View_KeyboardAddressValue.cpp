/*
 * Opens a numeric keypad on whichever parameter the opener names, by binding slot 0 to the address
 * passed in the arguments; the three concrete views differ just in their title picture and object
 * name.
 */
#include "View_KeyboardAddressValue.h"

namespace ZORVAN {

View_AbstractKeyboardAddressValue::View_AbstractKeyboardAddressValue(UIWidgets::ViewInfo* info, QWidget* parent,
                                                                     const char* titleImage)
    : View_AbstractKeyboardNumeric(info, parent, titleImage, 0)
{
}

View_AbstractKeyboardAddressValue::~View_AbstractKeyboardAddressValue() = default;

HResult View_AbstractKeyboardAddressValue::onOpen(const QRect& rect, QVariantMap& args)
{
    // The base opens first, and its failure returns before slot 0 is touched, so a refused opening
    // keeps the earlier binding.
    const HResult r = View_AbstractKeyboardNumeric::onOpen(rect, args);
    if (hlib_failed(r)) {
        return r;
    }
    const QVariant address = args.value(QStringLiteral("_MMSAddress"));
    if (address.isValid()) {
        (void)setParameterName(address.toString(), 0, true);
    }
    // The box is filled after the binding, or it could still show the value of the parameter bound
    // before. Without "_MMSAddress" this shows the parameter that stayed bound.
    showValue();
    return r;
}

View_KeyboardPFLTrim::View_KeyboardPFLTrim(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractKeyboardAddressValue(info, parent, ":/Service/Monitor/mon_key_ttl_pfltrim")
{
    setObjectName(QStringLiteral("View_KeyboardPFLTrim"));
}

View_KeyboardPFLTrim::~View_KeyboardPFLTrim() = default;

View_KeyboardAutoMixerWeight::View_KeyboardAutoMixerWeight(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractKeyboardAddressValue(info, parent, ":/Service/AutoMixer/automixer_ttl_weight_keyboard")
{
    setObjectName(QStringLiteral("View_KeyboardAutoMixerWeight"));
}

View_KeyboardAutoMixerWeight::~View_KeyboardAutoMixerWeight() = default;

View_KeyboardRTAOffset::View_KeyboardRTAOffset(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractKeyboardAddressValue(info, parent, ":/Setting/Preference/preference_ttl_rta_offset_keyboard")
{
    setObjectName(QStringLiteral("View_KeyboardRTAOffset"));
}

View_KeyboardRTAOffset::~View_KeyboardRTAOffset() = default;

}  // namespace ZORVAN
