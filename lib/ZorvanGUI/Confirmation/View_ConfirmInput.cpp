/*
 * Turns a request for a run of input channels into a question and, on OK, into one source write
 * per channel. onOpen copies the run and the source into members, and onDone works from those
 * alone. Channel numbers there count across both input blocks; each is checked against the user's
 * rights before its write, and one warning sums up the whole run.
 */
#include "View_ConfirmInput.h"

#include "ZorvanChInfo.h"
#include "ZorvanUserLevel.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"
#include "wmsg_WarningManager.h"

namespace ZORVAN {

namespace {

// A value that is missing, not a number or above 32 bits becomes 0 instead of being truncated, so
// a bad "_ChNumber" gives an empty run.
std::uint32_t vciUnsigned(const QVariantMap& args, const char* key)
{
    bool ok = false;
    const qulonglong v = args.value(QLatin1String(key)).toULongLong(&ok);
    return ok && v <= 0xffffffffull ? static_cast<std::uint32_t>(v) : 0u;
}

}  // namespace

View_ConfirmInput::View_ConfirmInput(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractConfirmationSelCh(info, parent)
{
}

View_ConfirmInput::~View_ConfirmInput() = default;

QString View_ConfirmInput::sourceText(std::uint32_t select)
{
    switch (select) {
    case 0: return QStringLiteral("INPUT");
    case 1: return QStringLiteral("USB");
    default: return QStringLiteral("SLOT");
    }
}

HResult View_ConfirmInput::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = View_AbstractConfirmationSelCh::onOpen(rect, args);
    if (hlib_failed(r)) {
        return r;
    }
    m_first = vciUnsigned(args, "_StartCh");
    m_count = vciUnsigned(args, "_ChNumber");
    m_select = vciUnsigned(args, "_Select");
    (void)setButtonMode(1);
    (void)setTitleIcon(1);
    // The 0-based start plus the count is also the 1-based last channel: start 8 and count 8 show
    // CH9-16. The sum is 64-bit so it cannot wrap.
    const std::uint64_t last = static_cast<std::uint64_t>(m_first) + m_count;
    (void)setMessage(QStringLiteral("Change Input Source?\nCH%1-%2 All %3")
                         .arg(static_cast<qulonglong>(m_first) + 1)
                         .arg(static_cast<qulonglong>(last))
                         .arg(sourceText(m_select)));
    return r;
}

HResult View_ConfirmInput::onDone()
{
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::MMSAddress select(&fields, 0, "Mixing", "InputChannel/Patch/Select");
    const std::uint32_t firstBlock = static_cast<std::uint32_t>(ZorvanChInfo::getInputChannelCount());
    const std::uint32_t total = static_cast<std::uint32_t>(ZorvanChInfo::getInputChannelTotal());
    ZorvanUserLevelFacade level;
    bool refused = false;
    // The run ends at the last input channel, whatever count was asked.
    for (std::uint64_t n = m_first; n < static_cast<std::uint64_t>(m_first) + m_count && n < total; ++n) {
        const auto index = static_cast<std::int32_t>(n);
        // The permission check needs the channel within its block: with a first block of 32, n 33
        // is channel 1 of kInput2. The address below keeps the number 33.
        const ZorvanChInfo channel = n < firstBlock ? ZorvanChInfo(ZorvanChInfo::kInput, index)
                                                    : ZorvanChInfo(ZorvanChInfo::kInput2, index - static_cast<std::int32_t>(firstBlock));
        if (!level.isChannelOperationPermitted(channel, 2)) {
            refused = true;
            continue;
        }
        if (!hlib_failed(select.setIndex(0, index))) {
            (void)select.setValue(HVariant(m_select));
        }
    }
    (void)WMSG::showWarning(refused ? "WMID_PERMISSION_DENIED" : "WMID_GENERIC_DONE");
    return closeSelf();
}

}  // namespace ZORVAN
