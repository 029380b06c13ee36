/*
 * Settles the console's selected channel when a screen opens and keeps a decoded copy of it in
 * step with the bound parameter. The constructor binds slot 0; opening either writes a channel
 * passed in the arguments or takes over the parameter's current one, and refreshes and changes of
 * slot 0 decode it again. Writes to absolute addresses go through a temporary model handle, so
 * they need no slot of their own.
 */
#include "View_AbstractMain.h"

#include "TempModelData.h"

namespace ZORVAN {

namespace {

const QString kMainReasonKey = QStringLiteral("_Reason");

// The unsigned value of an argument; false for a missing one or one that is
// no number.
bool vamUnsignedArg(const QVariantMap& args, const QString& key, std::uint32_t* out)
{
    const auto it = args.constFind(key);
    if (it == args.constEnd() || !it->isValid()) {
        return false;
    }
    bool ok = false;
    const qulonglong v = it->toULongLong(&ok);
    // Larger numbers are refused instead of cut off, so 0x100000005 does not pass as 5.
    if (!ok || v > 0xffffffffull) {
        return false;
    }
    *out = static_cast<std::uint32_t>(v);
    return true;
}

}  // namespace

View_AbstractMain::View_AbstractMain(UIWidgets::ViewInfo* info, QWidget* parent)
    : ZorvanView(info, parent), m_selectedChannel(ZorvanChInfo::kInvalidCode)
{
    const QSize size = layerSize();
    if (size.isValid() && !size.isEmpty()) {
        setFixedSize(size);
    }
    setObjectName(QStringLiteral("View_AbstractMain"));
    (void)setParameterName(QLatin1String(kSelectedChannelAddress), 0, true);
}

View_AbstractMain::~View_AbstractMain() = default;

QSize View_AbstractMain::layerSize() const
{
    if (viewInfo() == nullptr) {
        return QSize();
    }
    const UIWidgets::ViewLayer* l = guiSystem()->layer(viewInfo()->layerName());
    if (l == nullptr || l->isNull()) {
        return QSize();
    }
    return l->rect().size();
}

HResult View_AbstractMain::writeAddress(const QString& address, const HVariant& value, unsigned flags)
{
    ModelFramework::TempModelData data;
    if (hlib_failed(resolveParameter(data, address)) || !data.isValid()) {
        return 0x80000000u;
    }
    return data.setValue(value, flags);
}

HResult View_AbstractMain::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult base = ZorvanView::onOpen(rect, args);
    if (hlib_failed(base)) {
        return base;
    }
    setGeometry(rect);

    ModelFramework::TempModelData selected;
    if (hlib_failed(resolveParameter(selected, QLatin1String(kSelectedChannelAddress))) || !selected.isValid()) {
        return 8;
    }
    bool written = false;
    std::uint32_t code = 0;
    if (vamUnsignedArg(args, QStringLiteral("_SelectedChannel"), &code)) {
        const ZorvanChInfo channel(code);
        // An invalid code leaves written false, and the channel is then read from the parameter as
        // if no argument had come.
        if (channel.isValid()) {
            std::uint32_t factor = 0;
            (void)vamUnsignedArg(args, QStringLiteral("_Factor"), &factor);
            // The member takes the channel directly, so the write's result, which is dropped, does
            // not decide it.
            m_selectedChannel = channel;
            (void)selected.setValue(HVariant(channel.encode()), factor & 0xffu);
            written = true;
        }
    }
    if (!written) {
        m_selectedChannel = ZorvanChInfo(static_cast<std::uint32_t>(selected.getValue().toInt()));
    }

    if (args.value(kMainReasonKey).toString() == QLatin1String("Bookmark")) {
        (void)writeAddress(QLatin1String(kServiceTabAddress), HVariant(std::int32_t(0)));
        UIWidgets::IGUISystem* gui = guiSystem();
        for (const char* layer : {"LayerLibrary", "LayerIncoming", "LayerHelp"}) {
            (void)gui->closeView(QLatin1String(layer), QString(), true);
        }
        // The view's own layer is spared; a view opened in "LayerChView" would otherwise close the
        // layer it is opening in.
        if (viewInfo() == nullptr || viewInfo()->layerName() != QLatin1String("LayerChView")) {
            (void)gui->closeView(QStringLiteral("LayerChView"), QString(), true);
        }
    }
    return 0;
}

HResult View_AbstractMain::onRefresh()
{
    const HResult r = ZorvanView::onRefresh();
    (void)readSelectedChannel();
    return r;
}

HResult View_AbstractMain::readSelectedChannel()
{
    // Without a binding the channel set earlier is kept, not replaced by the decoded value of an
    // empty slot.
    if (modelData(0) == nullptr) {
        return 0;
    }
    m_selectedChannel = ZorvanChInfo(static_cast<std::uint32_t>(intValue(0)));
    return 0;
}

HResult View_AbstractMain::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    // The member is updated before the base handler runs, so code called from there already sees
    // the new channel.
    if (slot == 0) {
        (void)readSelectedChannel();
        (void)hidePopupMenus();
    }
    return UIWidgets::PAWidget::modelValueChangedEvent(slot, data);
}

}  // namespace ZORVAN
