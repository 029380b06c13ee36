/*
 * Takes one reset request from the opening arguments to its outcome. onOpen reads the arguments
 * into locals and copies them to the members only when all of them hold, so the members describe
 * one complete request. m_usable links the two halves: onOpen sets it last, and onDone resets only
 * when it is set. The text from subjectOf serves twice, in the question and in the warning
 * afterwards.
 */
#include "View_ConfirmReturnDefaultChSetting.h"

#include "ZorvanCopyBuffer.h"
#include "wmsg_WarningManager.h"

namespace ZORVAN {

View_ConfirmReturnDefaultChSetting::View_ConfirmReturnDefaultChSetting(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractConfirmationSelCh(info, parent), m_channel(ZorvanChInfo::kInvalidCode)
{
}

View_ConfirmReturnDefaultChSetting::~View_ConfirmReturnDefaultChSetting() = default;

// An empty result also means refusal: onOpen asks nothing without a subject. This covers type 1
// for a channel whose kStyleNumber text is empty.
QString View_ConfirmReturnDefaultChSetting::subjectOf(std::uint32_t copyType, const ZorvanChInfo& channel)
{
    switch (copyType) {
    case 1: return QString::fromStdString(channel.getText(ZorvanChInfo::kStyleNumber));
    case 5: return QStringLiteral("EQ");
    case 6: return QStringLiteral("Gate");
    case 7: return QStringLiteral("Comp");
    case 10: return QStringLiteral("FX");
    case 11: return QStringLiteral("GEQ");
    case 17: return QStringLiteral("DELAY");
    default: return QString();
    }
}

HResult View_ConfirmReturnDefaultChSetting::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = View_AbstractConfirmationSelCh::onOpen(rect, args);
    // Cleared before the checks, so that a refused opening cannot leave an earlier request ready
    // for onDone.
    m_usable = false;
    const QVariant view = args.value(QStringLiteral("_ViewName"));
    const QVariant code = args.value(QStringLiteral("_ChInfoData"));
    const QVariant type = args.value(QStringLiteral("_CopyType"));
    bool codeOk = false;
    bool typeOk = false;
    const qulonglong codeValue = code.toULongLong(&codeOk);
    const qulonglong typeValue = type.toULongLong(&typeOk);
    // The range is checked before the cast, which would turn 0x100000005 into 5, another channel's
    // code. Anything unusable becomes kInvalidCode and is caught by isValid() below.
    const ZorvanChInfo channel(codeOk && codeValue <= 0xffffffffull ? static_cast<std::uint32_t>(codeValue)
                                                                    : ZorvanChInfo::kInvalidCode);
    const QString name = view.canConvert<QString>() ? view.toString() : QString();
    const QString subject =
        typeOk && typeValue <= 0xffffffffull ? subjectOf(static_cast<std::uint32_t>(typeValue), channel) : QString();
    if (name.isEmpty() || !channel.isValid() || subject.isEmpty()) {
        return 8;
    }
    m_viewName = name;
    m_channel = channel;
    m_copyType = static_cast<std::uint32_t>(typeValue);
    m_subject = subject;
    m_usable = true;
    (void)setButtonMode(1);
    (void)setTitleIcon(1);
    (void)setMessage(QStringLiteral("Reset %1 to Default?").arg(m_subject));
    return r;
}

HResult View_ConfirmReturnDefaultChSetting::onDone()
{
    if (!m_usable) {
        // Nothing was asked: Close only closes.
        return closeSelf();
    }
    // Uses the channel and type kept by onOpen, so what is reset is what the question named.
    const HResult r = ZorvanCopyBuffer::setDefault(static_cast<std::int32_t>(m_copyType), m_channel);
    if (hlib_failed(r)) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
    } else {
        const QByteArray text = m_subject.toUtf8();
        // The extra byte is the terminating zero that QByteArray keeps behind its data.
        const HVariant argument(text.constData(), text.size() + 1);
        (void)WMSG::showWarningWithArg("WMID_MENU_DEFAULT", &argument);
        (void)guiSystem()->refreshView(m_viewName, true);
    }
    return closeSelf();
}

}  // namespace ZORVAN
