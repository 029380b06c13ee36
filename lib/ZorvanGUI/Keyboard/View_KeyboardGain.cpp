/*
 * Implements number pads for a gain of one channel, with the shared behaviour in a base class and
 * two subclasses that supply just a title picture and an address. An opening stores the channel,
 * expandAddress() puts it into the gain address, and each event of the selected-channel slot is
 * compared with it.
 */
#include "View_KeyboardGain.h"

namespace ZORVAN {

View_AbstractKeyboardChannelGain::View_AbstractKeyboardChannelGain(UIWidgets::ViewInfo* info, QWidget* parent,
                                                                   const char* titleImage,
                                                                   const char* gainAddress)
    : View_AbstractKeyboardNumeric(info, parent, titleImage, 1)
{
    (void)setParameterName(QLatin1String(kSelectedChannelAddress), 0, false);
    (void)setParameterName(QLatin1String(gainAddress), 1, false);
}

View_AbstractKeyboardChannelGain::~View_AbstractKeyboardChannelGain() = default;

bool View_AbstractKeyboardChannelGain::expandAddress(QObject* /*origin*/, QString& address)
{
    if (address.contains(QLatin1String("#SEL_CH"))) {
        // "#SEL_CH/Input:0/Gain:0" becomes the channel's own text followed by "/Input:0/Gain:0".
        // Addresses without the mark, such as that of slot 0, stay unchanged.
        address.replace(QLatin1String("#SEL_CH"), QString::fromStdString(m_channel.getText(0)));
    }
    return true;
}

HResult View_AbstractKeyboardChannelGain::modelValueChangedEvent(std::uint32_t slot,
                                                                 ModelFramework::IModelData& data)
{
    if (slot == 0) {
        const auto selected = static_cast<std::uint32_t>(data.getValue().toInt());
        // Compares the 32-bit codes. An event that repeats the pad's own channel closes nothing
        // and goes on to the base class; a differing one ends here.
        if (selected != m_channel.encode()) {
            if (viewInfo() != nullptr) {
                (void)incomingGUI()->closeView(viewInfo()->layerName(), viewInfo()->viewName(), true);
            }
            return 0;
        }
    }
    return View_AbstractKeyboardNumeric::modelValueChangedEvent(slot, data);
}

HResult View_AbstractKeyboardChannelGain::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = View_AbstractKeyboardNumeric::onOpen(rect, args);
    // A failed base opening is returned as it is, before the stored channel is touched.
    if (hlib_failed(r)) {
        return r;
    }
    const QVariant code = args.value(QStringLiteral("_ChInfo"));
    bool ok = false;
    const uint value = code.toUInt(&ok);
    // A missing "_ChInfo" gives an invalid variant, so it too keeps the previous channel.
    if (code.isValid() && ok) {
        const ZorvanChInfo channel(static_cast<std::uint32_t>(value));
        // A code of no channel, of a kind without channels or beyond the
        // model's channels keeps the previous channel.
        if (channel.isAvailable() && channel.getKind() >= ZorvanChInfo::kInput) {
            m_channel = channel;
        }
    }
    return r;
}

View_KeyboardInputGain::View_KeyboardInputGain(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractKeyboardChannelGain(info, parent, ":/Input/inp_key_ttl_dgain", "#SEL_CH/Input:0/Gain:0")
{
    setObjectName(QStringLiteral("View_KeyboardInputGain"));
}

View_KeyboardInputGain::~View_KeyboardInputGain() = default;

View_KeyboardOutGain::View_KeyboardOutGain(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractKeyboardChannelGain(info, parent, ":/Output/opy_key_ttl_outgain", "#SEL_CH/Output:0/Gain:0")
{
    setObjectName(QStringLiteral("View_KeyboardOutGain"));
}

View_KeyboardOutGain::~View_KeyboardOutGain() = default;

}  // namespace ZORVAN
