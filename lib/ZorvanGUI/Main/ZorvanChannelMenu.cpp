/*
 * Fills the channel context menu from one of two fixed tables, keeps its paste text and enabled
 * flags in step with the copy buffer, and carries out copy and paste with their messages. The menu
 * has to be installed before it is refreshed, because a refresh only changes entries it finds at
 * the fixed indices. One test, channelPasteAllowed, decides the paste text, the enabled flag and
 * the paste itself, so the three agree for the same buffer content and channel. The copy buffer is
 * the state they share, reached through static calls.
 */
#include "ZorvanChannelMenu.h"

#include "ZorvanContextMenu.h"
#include "ZorvanGUISystem.h"
#include "ZorvanView.h"

#include "ZorvanCopyBuffer.h"
#include "ZorvanProductInfo.h"
#include "ZorvanUserLevel.h"
#include "wmsg_WarningManager.h"

#include <QObject>

namespace ZORVAN {

namespace {

// The row position is the entry index, so the rows without text count too: copy is 1, paste 2,
// default 4. A row inserted higher up shifts the kChannelMenu constants. The table is handed over
// as a bare pointer without a length, so the closing row of kind 3 must stay last.
const ZorvanContextMenuEntry kZcmWithoutSends[] = {
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "CH Copy", 1, 1, ":/Common/ContextMenu/icon_copy", SLOT(menuCopy())},
    {1, "CH Paste", 0, 1, ":/Common/ContextMenu/icon_paste", SLOT(menuPaste())},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "CH Default", 1, 1, ":/Common/ContextMenu/icon_default", SLOT(menuDefault())},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

// The first five rows match the other table, which lets refreshChannelMenu use the same indices
// for both; the extra copy entry lands at 6.
const ZorvanContextMenuEntry kZcmWithSends[] = {
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "CH Copy", 1, 1, ":/Common/ContextMenu/icon_copy", SLOT(menuCopy())},
    {1, "CH Paste", 0, 1, ":/Common/ContextMenu/icon_paste", SLOT(menuPaste())},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "CH Default", 1, 1, ":/Common/ContextMenu/icon_default", SLOT(menuDefault())},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "CH Copy\nwith Sends", 1, 1, ":/Common/ContextMenu/icon_copy", SLOT(menuCopyWithSend())},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

HVariant zcmNameOf(const ZorvanChInfo& channel, std::string& keep)
{
    // The caller owns the string so that the bytes outlive this call. The length passed on
    // includes the terminating null: a name of 4 characters gives 5.
    keep = channel.getText(ZorvanChInfo::kStyleNumber);
    return HVariant(keep.c_str(), static_cast<int>(keep.size()) + 1);
}

}  // namespace

bool channelMenuWithSends(const ZorvanChInfo& channel)
{
    // The sign is tested before the bit because a negative element can have bit 2 set as well: -1
    // & 4 is 4.
    return channel.isValid() && channel.getElement() >= 0 && (channel.getElement() & (1 << 2)) != 0;
}

bool channelPasteAllowed(const ZorvanChInfo& channel)
{
    const std::int32_t content = ZorvanCopyBuffer::getContent();
    const bool kindFits = content == ZorvanCopyBuffer::kChannel ||
                          (content == ZorvanCopyBuffer::kChannelWithSends && channelMenuWithSends(channel));
    // A fitting kind is not enough; the buffer still decides whether its content goes into this
    // particular channel.
    return kindFits && ZorvanCopyBuffer::canPasteTo(channel);
}

QString channelPasteText(const ZorvanChInfo& channel)
{
    QString text = QStringLiteral("CH Paste");
    if (ZorvanCopyBuffer::getContent() == ZorvanCopyBuffer::kChannelWithSends && channelPasteAllowed(channel)) {
        text += QStringLiteral("\nwith Sends");
    }
    // The limit counts encoded bytes, not characters. The longest text built above has 19.
    const QByteArray bytes = text.toLocal8Bit();
    return bytes.size() > 80 ? QString::fromLocal8Bit(bytes.left(80)) : text;
}

HResult installChannelMenu(ZorvanContextMenu& menu, QObject* receiver, const ZorvanChInfo& channel,
                           bool* withSends)
{
    (void)menu.clear();
    const bool sends = channelMenuWithSends(channel);
    if (withSends != nullptr) {
        *withSends = sends;
    }
    // A failure is kept for the return value while the paste text is still set on whatever entry
    // exists. The enabled flags for the channel are worked out later, in refreshChannelMenu.
    const HResult r = menu.setItems(receiver, sends ? kZcmWithSends : kZcmWithoutSends);
    if (ZorvanContextMenuItem* paste = menu.item(kChannelMenuPaste)) {
        paste->text = channelPasteText(channel);
    }
    return r;
}

HResult refreshChannelMenu(ZorvanView& view, ZorvanContextMenu& menu, const ZorvanChInfo& channel, bool quiet)
{
    if (ZorvanContextMenuItem* copy = menu.item(kChannelMenuCopy)) {
        copy->enabled = true;
    }
    if (ZorvanContextMenuItem* paste = menu.item(kChannelMenuPaste)) {
        paste->text = channelPasteText(channel);
        paste->enabled = channelPasteAllowed(channel);
    }
    if (ZorvanContextMenuItem* reset = menu.item(kChannelMenuDefault)) {
        // The permission is asked again on every refresh, so a changed user level shows in the
        // menu only after the next one.
        ZorvanUserLevelFacade level;
        reset->enabled = level.isChannelOperationPermitted(channel, 10);
    }
    return announceMenuChange(view, quiet);
}

HResult announceMenuChange(ZorvanView& view, bool quiet)
{
    auto* gui = dynamic_cast<ZorvanGUISystem*>(view.guiSystem());
    // Without a GUI system of this type there is nobody to tell, which counts as success.
    if (gui == nullptr) {
        return 0;
    }
    if (ZorvanProductInfo::getInstance().getApplicationType() == ZorvanProductInfo::kAppEditor) {
        QString top;
        // Only the topmost view may announce itself; a covered view that refreshes would otherwise
        // put its own name forward as the current one. The quiet flag has no influence in this
        // branch.
        if (view.viewInfo() != nullptr && gui->getTopmostViewName(top) && top == view.viewInfo()->viewName()) {
            (void)gui->notifyView(QVariantMap{{QStringLiteral("_CurrentView"), top}},
                                  QStringLiteral("LayerEditorMenu"), QString(), true);
        }
    } else if (!quiet) {
        (void)view.refreshMenu();
    }
    return 0;
}

HResult copyChannel(std::int32_t kind, const ZorvanChInfo& channel)
{
    const HResult r = ZorvanCopyBuffer::copy(kind, channel);
    if (hlib_failed(r)) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
        return r;
    }
    // Declared before the variant and kept in scope past the message call, since the name is built
    // from its characters.
    std::string keep;
    const HVariant name = zcmNameOf(channel, keep);
    (void)WMSG::showWarningWithArg("WMID_MENU_COPY", &name);
    return r;
}

HResult pasteChannel(const ZorvanChInfo& channel)
{
    // Tested again here because the buffer may have changed since the menu entry was last enabled.
    if (!channelPasteAllowed(channel)) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
        return 0x80000000u;
    }
    const HResult r = ZorvanCopyBuffer::paste(channel);
    if (hlib_failed(r)) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
        return r;
    }
    // 3 is not a failure code, so it passes the check above and needs its own message; the caller
    // receives the 3 as well.
    if (r == 3) {
        (void)WMSG::showWarning("WMID_MENU_CH_PASTE_PARTIALLY");
    } else {
        std::string keep;
        const HVariant name = zcmNameOf(channel, keep);
        (void)WMSG::showWarningWithArg("WMID_MENU_PASTE", &name);
    }
    return r;
}

HResult askChannelDefault(ZorvanView& view, const QString& viewName, const ZorvanChInfo& channel)
{
    // The channel travels in encoded form, so the confirming view needs no reference to the
    // caller's object. Nothing is reset by this function itself.
    const QVariantMap args{{QStringLiteral("_ViewName"), viewName},
                           {QStringLiteral("_ChInfoData"), channel.encode()},
                           {QStringLiteral("_CopyType"), 1u}};
    return view.guiSystem()->openView(QStringLiteral("View_ConfirmReturnDefaultChSetting"), args, true);
}

}  // namespace ZORVAN
