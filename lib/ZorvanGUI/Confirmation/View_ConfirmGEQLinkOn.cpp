/*
 * Asks before the GEQs of a channel pair are linked, shows which way the parameters will be
 * copied, and sets the link on OK. onOpen takes the channel from the arguments into m_channel,
 * which expandAddress uses to complete the "#SEL_CH" addresses and onDone uses to set the link. A
 * change in either of the two watched parameters closes the dialog unanswered.
 */
#include "View_ConfirmGEQLinkOn.h"

#include "ZorvanMMSLinkControl.h"
#include "gui_PALabel.h"
#include "mmsf_FieldCollection.h"

namespace ZORVAN {

View_ConfirmGEQLinkOn::View_ConfirmGEQLinkOn(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractConfirmationSelCh(info, parent)
{
    if (messageLabel() != nullptr) {
        // Kept because onOpen widens the label for Mix channels and needs this width again for the
        // others.
        m_messageWidth = messageLabel()->width();
    }
    (void)setParameterName(QStringLiteral("#SEL_CH/Signal:0/Relation:0"), kSlotRelation, true);
    (void)setParameterName(QStringLiteral("#SEL_CH/GEQ:0/LRLink:0"), kSlotLink, true);
}

View_ConfirmGEQLinkOn::~View_ConfirmGEQLinkOn() = default;

// "#SEL_CH" stands for the channel held in m_channel at the time of the call. The base then
// expands whatever else the address holds.
bool View_ConfirmGEQLinkOn::expandAddress(QObject* origin, QString& address)
{
    if (address.contains(QLatin1String("#SEL_CH"))) {
        address.replace(QLatin1String("#SEL_CH"), QString::fromStdString(m_channel.getText(ZorvanChInfo::kStyleAddress)));
    }
    return View_AbstractConfirmationSelCh::expandAddress(origin, address);
}

QString View_ConfirmGEQLinkOn::directionText(const ZorvanChInfo& channel)
{
    const int n = channel.getIndex();
    if (channel.getKind() == ZorvanChInfo::kStereo) {
        return (n % 2) == 0 ? QStringLiteral("L  ->  R") : QStringLiteral("L  <-  R");
    }
    if (channel.getKind() == ZorvanChInfo::kMix) {
        // The index counts from 0 and the name from 1, and o is the odd number of the pair. Index
        // 4 gives "AUX5  ->  AUX6", index 5 gives "AUX5  <-  AUX6": the arrow points away from the
        // given channel.
        const int o = (n % 2) != 0 ? n : n + 1;
        return QStringLiteral("AUX%1%2AUX%3")
            .arg(o)
            .arg((n % 2) == 0 ? QStringLiteral("  ->  ") : QStringLiteral("  <-  "))
            .arg(o + 1);
    }
    // Other kinds have no pair here; onOpen takes the empty text as a reason to refuse.
    return QString();
}

HResult View_ConfirmGEQLinkOn::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractConfirmationSelCh::onOpen(rect, args);
    if (hlib_failed(result)) {
        return result;
    }
    (void)setTitleIcon(1);
    (void)setButtonMode(1);
    bool ok = false;
    const uint code = args.value(QStringLiteral("_ChInfoData")).toUInt(&ok);
    const ZorvanChInfo channel(static_cast<std::uint32_t>(code));
    // A missing "_ChInfoData" also ends here, because toUInt then sets ok to false.
    if (!ok || !channel.isValid()) {
        return 0x80000000u;
    }
    const QString direction = directionText(channel);
    if (direction.isEmpty()) {
        return 0x80000000u;
    }
    // Stored only after the checks, so a refused opening does not change the channel.
    m_channel = channel;
    if (UIWidgets::PALabel* label = messageLabel()) {
        // The Mix texts are wider than the message: the label takes the
        // panel's whole inner width, so that the text stays inside the panel
        // and readable (a label as wide as the rest of the view, centred,
        // put the text's middle past the panel's edge).
        if (channel.getKind() == ZorvanChInfo::kMix && panel() != nullptr) {
            label->setFixedWidth(panel()->width() - 2 * kMixMargin);
            label->move(kMixMargin, label->y());
        } else {
            label->setFixedWidth(m_messageWidth);
        }
    }
    (void)setMessage(QStringLiteral("Link GEQ Parameters?\nParameters are copied ") + direction);
    return result;
}

HResult View_ConfirmGEQLinkOn::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    // This calls View_AbstractConfirmation directly, past View_AbstractConfirmationSelCh, whose
    // slot 0 check therefore does not run; closing here depends on the two slots below.
    const HResult result = View_AbstractConfirmation::modelValueChangedEvent(slot, data);
    if ((slot == kSlotRelation || slot == kSlotLink) && guiSystem() != nullptr && viewInfo() != nullptr) {
        (void)guiSystem()->closeView(viewInfo()->layerName(), QString(), true);
    }
    return result;
}

HResult View_ConfirmGEQLinkOn::onDone()
{
    // Declared before link, which is given its address, so that it is destroyed after link.
    MMSFUNC::FieldCollectionForQZ fields;
    ZorvanMMSLinkControl link;
    // If init fails no link is set, and the view closes all the same.
    if (hlib_succeeded(link.init(&fields))) {
        (void)link.setLinkOn(m_channel, kGEQLinkType);
    }
    return closeSelf();
}

}  // namespace ZORVAN
