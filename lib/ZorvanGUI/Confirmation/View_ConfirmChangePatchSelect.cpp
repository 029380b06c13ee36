/*
 * Turns the opening arguments into a mode, a list of addresses and a value, and writes them when
 * OK is pressed. onOpen checks the arguments and fills the three members; onDone relies on them
 * and reads no arguments itself.
 */
#include "View_ConfirmChangePatchSelect.h"

#include "ZorvanChInfo.h"
#include "wmsg_WarningManager.h"

namespace ZORVAN {

View_ConfirmChangePatchSelect::View_ConfirmChangePatchSelect(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractConfirmationSelCh(info, parent)
{
    setObjectName(QStringLiteral("View_ConfirmChangePatchSelect"));
}

View_ConfirmChangePatchSelect::~View_ConfirmChangePatchSelect() = default;

HResult View_ConfirmChangePatchSelect::onOpen(const QRect& rect, QVariantMap& args)
{
    // The base comes first: it resets the button mode to 0 and shows the raw "_Message", both of
    // which are replaced below.
    const HResult r = View_AbstractConfirmationSelCh::onOpen(rect, args);
    if (hlib_failed(r)) {
        return r;
    }
    (void)setTitleIcon(1);
    (void)setButtonMode(1);
    const QVariant modeArg = args.value(QStringLiteral("_ConfirmMode"));
    const QVariant addressArg = args.value(QStringLiteral("_MMSAddress"));
    if (!modeArg.isValid() || !addressArg.isValid()) {
        // Setting the top bit turns the base's result into a failure.
        return r | 0x80000000u;
    }
    const QString mode = modeArg.toString();
    m_addresses.clear();
    if (mode == QLatin1String("ChangeOutputPatch") || mode == QLatin1String("ChangeInputSelect")) {
        bool ok = false;
        const qulonglong value = args.value(QStringLiteral("_SetValue")).toULongLong(&ok);
        const QString address = addressArg.toString();
        // The value is read as 64 bits so that one too large for the 32-bit m_value is refused and
        // not cut short.
        if (!ok || value > 0xffffffffull || address.isEmpty()) {
            return r | 0x80000000u;
        }
        m_value = static_cast<std::uint32_t>(value);
        m_addresses.append(address);
        const bool output = mode == QLatin1String("ChangeOutputPatch");
        m_mode = output ? kModeOutputPatch : kModeInputSelect;
        // "INPUT 5 -> SLOT 5" becomes the second line, under the question.
        const QString message = args.value(QStringLiteral("_Message")).toString();
        (void)setMessage((output ? QStringLiteral("Change Output Patch?\n%0") : QStringLiteral("Change Input Source?\n%0"))
                             .replace(QLatin1String("%0"), message));
    } else if (mode == QLatin1String("ClearOmniOutSetting")) {
        m_addresses = addressArg.toStringList();
        m_mode = kModeClearOmniOut;
        (void)setMessage(QStringLiteral("Clear OMNI OUT Setting?"));
    } else {
        return r | 0x80000000u;
    }
    return r;
}

HResult View_ConfirmChangePatchSelect::onDone()
{
    switch (m_mode) {
    case kModeOutputPatch:
    case kModeInputSelect:
        if (!m_addresses.isEmpty()) {
            (void)setValueOf(m_addresses.first(), HVariant(m_value));
        }
        break;
    case kModeClearOmniOut: {
        // All addresses get the same code, so it is built once before the loop.
        const HVariant none(ZorvanChInfo(0, -1).encode());
        // The result of each write is dropped, so one that fails does not keep the later addresses
        // from being written.
        for (const QString& address : m_addresses) {
            (void)setValueOf(address, none);
        }
        (void)WMSG::showWarning("WMID_MENU_GENERIC_CLEAR");
        break;
    }
    default:
        break;
    }
    return closeSelf();
}

}  // namespace ZORVAN
