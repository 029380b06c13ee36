/*
 * Asks about a one-knob mode given by name and, on OK, writes that name as text to the address
 * given at the opening.
 */
#include "View_ConfirmEQOneKnob.h"

#include "TempModelData.h"

namespace ZORVAN {

View_ConfirmEQOneKnob::View_ConfirmEQOneKnob(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractConfirmationSelCh(info, parent)
{
}

View_ConfirmEQOneKnob::~View_ConfirmEQOneKnob() = default;

HResult View_ConfirmEQOneKnob::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = View_AbstractConfirmationSelCh::onOpen(rect, args);
    const QVariant target = args.value(QStringLiteral("_MmsAddress"));
    const QVariant mode = args.value(QStringLiteral("_Value"));
    // Both members are replaced at each opening, with an empty text if the argument is missing, so
    // no target is left over from an earlier one.
    m_target = target.canConvert<QString>() ? target.toString() : QString();
    m_mode = mode.canConvert<QString>() ? mode.toString() : QString();
    (void)setButtonMode(1);
    (void)setTitleIcon(1);
    (void)setMessage(QStringLiteral("Set to 1-knob %1 Mode?").arg(m_mode));
    return r;
}

HResult View_ConfirmEQOneKnob::onDone()
{
    ModelFramework::TempModelData data;
    if (!m_target.isEmpty() && !hlib_failed(resolveParameter(data, m_target)) && data.isValid()) {
        // The length passed on includes the closing zero byte: "Vocal" is written as 6 bytes.
        const QByteArray text = m_mode.toUtf8();
        (void)data.setValue(HVariant(text.constData(), text.size() + 1), 0);
    }
    return closeSelf();
}

}  // namespace ZORVAN
