/*
 * Asks before a range of fader strips is assigned or the whole bank is cleared, and writes the new
 * codes on OK. The constructor binds one parameter slot to each strip, with the strip number as
 * the slot number, and onDone writes through these slots. onOpen leaves the mode at 0 when it
 * refuses its arguments, and with that mode onDone writes nothing.
 */
#include "View_ConfirmCustomFaderBank.h"

#include "ZorvanChInfo.h"
#include "ZorvanProductInfo.h"
#include "wmsg_WarningManager.h"

namespace ZORVAN {

namespace {

// Reads an argument as an unsigned number.
bool ccfbNumber(const QVariantMap& args, const char* key, std::uint32_t& out)
{
    const auto it = args.constFind(QLatin1String(key));
    if (it == args.constEnd()) {
        return false;
    }
    bool ok = false;
    const uint v = it->toUInt(&ok);
    out = static_cast<std::uint32_t>(v);
    return ok;
}

}  // namespace

// A model code not listed here gets the QZ6 pattern.
const char* View_ConfirmCustomFaderBank::stripAddress(std::uint32_t model)
{
    switch (model) {
    case ZorvanProductInfo::kModelQZ4: return "/ConsoleSetup/FaderBank:0/CustomBankQZ4:0/ChStrip:%0/Source:0";
    case ZorvanProductInfo::kModelQZ2: return "/ConsoleSetup/FaderBank:0/CustomBankQZ2:0/ChStrip:%0/Source:0";
    case ZorvanProductInfo::kModelQZRack:
        return "/ConsoleSetup/FaderBank:0/CustomBankQZ-RACK:0/ChStrip:%0/Source:0";
    default: return "/ConsoleSetup/FaderBank:0/CustomBankQZ6:0/ChStrip:%0/Source:0";
    }
}

View_ConfirmCustomFaderBank::View_ConfirmCustomFaderBank(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractConfirmation(info, parent)
{
    const std::int32_t count = ZorvanChInfo::getInputChannelCount();
    // A negative count becomes 0; converted to unsigned as it is, it would make the loop below run
    // for billions of strips.
    m_stripCount = count > 0 ? static_cast<std::uint32_t>(count) : 0;
    const QString pattern = QLatin1String(stripAddress(ZorvanProductInfo::getInstance().getModel(0)));
    // The third strip, i = 2, is bound to ".../ChStrip:2/Source:0" in slot 2.
    for (std::uint32_t i = 0; i < m_stripCount; ++i) {
        (void)setParameterName(QString(pattern).replace(QLatin1String("%0"), QString::number(i)), i, true);
    }
}

View_ConfirmCustomFaderBank::~View_ConfirmCustomFaderBank() = default;

HResult View_ConfirmCustomFaderBank::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractConfirmation::onOpen(rect, args);
    if (hlib_failed(result)) {
        return result;
    }
    (void)setTitleIcon(1);
    (void)setButtonMode(1);
    if (!ccfbNumber(args, "_ConfirmMode", m_mode)) {
        m_mode = 0;
        return 0x80000000u;
    }
    if (m_mode == 1) {
        // Equal ends are allowed and mean a single strip.
        if (!ccfbNumber(args, "_FaderTop", m_faderTop) || !ccfbNumber(args, "_FaderEnd", m_faderEnd) ||
            m_faderEnd < m_faderTop) {
            m_mode = 0;
            return 0x80000000u;
        }
        // Strips count from 0 but are shown from 1: 0 to 3 reads "Fader 1 ~ Fader 4", and 2 to 2
        // only "Fader 3".
        QString text = QStringLiteral("Change Assignment to Rollout?\nFader %1").arg(m_faderTop + 1);
        if (m_faderEnd != m_faderTop) {
            text += QStringLiteral(" ~ Fader %1").arg(m_faderEnd + 1);
        }
        (void)setMessage(text);
    } else if (m_mode == 2) {
        (void)setMessage(QStringLiteral("Clear Custom Fader Bank?"));
    } else {
        (void)setMessage(QString());
    }
    return result;
}

HResult View_ConfirmCustomFaderBank::onDone()
{
    if (m_mode == 1 || m_mode == 2) {
        const std::uint32_t code =
            ZorvanChInfo(m_mode == 1 ? ZorvanChInfo::kRollOut : ZorvanChInfo::kNone, -1).encode();
        const std::uint32_t first = m_mode == 1 ? m_faderTop : 0;
        // Without strips the last index is set to 0, since 0 - 1 would wrap to the largest
        // unsigned number.
        const std::uint32_t last = m_mode == 1 ? m_faderEnd : (m_stripCount > 0 ? m_stripCount - 1 : 0);
        // The second condition cuts a range that reaches past the bank: with 16 strips, 14 to 20
        // writes 14 and 15.
        for (std::uint32_t i = first; i <= last && i < m_stripCount; ++i) {
            // A strip whose slot has no model data is passed over and the rest are still written.
            if (modelData(i) != nullptr) {
                (void)setValue(HVariant(code), i);
            }
        }
        if (m_stripCount > 0) {
            (void)WMSG::showWarning(m_mode == 1 ? "WMID_MENU_GENERIC_DONE" : "WMID_MENU_GENERIC_CLEAR");
        }
    }
    return closeSelf();
}

}  // namespace ZORVAN
