/*
 * Asks about one-knob mode and, on OK, writes 1 to the parameter whose address came with the
 * opening.
 */
#include "View_ConfirmCompOneKnob.h"

#include "TempModelData.h"

namespace ZORVAN {

View_ConfirmCompOneKnob::View_ConfirmCompOneKnob(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractConfirmationSelCh(info, parent)
{
}

View_ConfirmCompOneKnob::~View_ConfirmCompOneKnob() = default;

HResult View_ConfirmCompOneKnob::onOpen(const QRect& rect, QVariantMap& args)
{
    // The base resets the button mode and may set a message, so this view's own are set after it.
    const HResult r = View_AbstractConfirmationSelCh::onOpen(rect, args);
    if (hlib_failed(r)) {
        return r;
    }
    const auto it = args.constFind(QStringLiteral("_ModelAdrs"));
    if (it != args.constEnd() && it->canConvert<QString>()) {
        m_target = it->toString();
    }
    (void)setButtonMode(1);
    (void)setTitleIcon(1);
    (void)setMessage(QLatin1String(kMessage));
    return r;
}

HResult View_ConfirmCompOneKnob::onDone()
{
    ModelFramework::TempModelData data;
    // The address is resolved only now, at the press. If that fails nothing is written, and the
    // view still closes.
    if (!m_target.isEmpty() && !hlib_failed(resolveParameter(data, m_target)) && data.isValid()) {
        (void)data.setValue(HVariant(std::int32_t(1)), 0);
    }
    return closeSelf();
}

}  // namespace ZORVAN
