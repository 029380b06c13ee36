/*
 * Carries out the commands of a module menu on the shared copy buffer and turns their results into
 * warnings. Paste and compare first ask modulePasteAllowed, the same test by which
 * refreshModuleMenu enables their entries, so a command that no longer fits ends with 8 and shows
 * nothing. The default command changes no parameter here; it only opens a confirmation view.
 */
#include "ZorvanModuleMenu.h"

#include "ZorvanChannelMenu.h"
#include "ZorvanContextMenu.h"
#include "ZorvanView.h"

#include "ZorvanCopyBuffer.h"
#include "ZorvanUserLevel.h"
#include "wmsg_WarningManager.h"

#include <cstring>

namespace ZORVAN {

namespace {

constexpr std::int32_t kZmmProcessingGroup = 4;
constexpr HResult kZmmNothingDone = 8;

HVariant zmmName(const char* name)
{
    // The length includes the terminating zero: "EQ" is handed over as 3 bytes.
    return HVariant(name, static_cast<int>(std::strlen(name)) + 1);
}

}  // namespace

bool modulePasteAllowed(std::int32_t copyKind, const ZorvanChInfo& channel)
{
    return ZorvanCopyBuffer::getContent() == copyKind && ZorvanCopyBuffer::canPasteTo(channel);
}

HResult copyModule(std::int32_t copyKind, const ZorvanChInfo& channel, const char* name)
{
    const HResult r = ZorvanCopyBuffer::copy(copyKind, channel);
    if (hlib_failed(r)) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
        return r;
    }
    const HVariant arg = zmmName(name);
    (void)WMSG::showWarningWithArg("WMID_MENU_COPY", &arg);
    return r;
}

HResult pasteModule(std::int32_t copyKind, const ZorvanChInfo& channel, const char* name)
{
    if (!modulePasteAllowed(copyKind, channel)) {
        return kZmmNothingDone;
    }
    const ZorvanCopyBufferModulePart* module = nullptr;
    (void)ZorvanCopyBuffer::getContent(nullptr, &module);
    // Read before the paste. Without a module part the channel's own kind stands in, so the
    // comparison below cannot report a partial paste on that ground.
    const std::int32_t sourceKind = module != nullptr ? module->source.getKind() : channel.getKind();
    const HResult r = ZorvanCopyBuffer::paste(channel);
    if (hlib_failed(r)) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
        return r;
    }
    // A copy from another kind counts as partial even when the buffer itself reports full success.
    if (r == 3 || sourceKind != channel.getKind()) {
        (void)WMSG::showWarning("WMID_MENU_CH_PASTE_PARTIALLY");
    } else {
        const HVariant arg = zmmName(name);
        (void)WMSG::showWarningWithArg("WMID_MENU_PASTE", &arg);
    }
    return r;
}

HResult compareModule(std::int32_t copyKind, const ZorvanChInfo& channel, const char* name)
{
    if (!modulePasteAllowed(copyKind, channel)) {
        return kZmmNothingDone;
    }
    const HResult r = ZorvanCopyBuffer::exchange(channel);
    if (hlib_failed(r)) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
        return r;
    }
    const HVariant arg = zmmName(name);
    (void)WMSG::showWarningWithArg("WMID_MENU_COMPARE", &arg);
    return r;
}

HResult askModuleDefault(ZorvanView& view, const QString& viewName, const ZorvanChInfo& channel,
                         std::int32_t copyKind)
{
    if (view.guiSystem() == nullptr) {
        return 0x80000000u;
    }
    const QVariantMap args{{QStringLiteral("_ViewName"), viewName},
                           {QStringLiteral("_ChInfoData"), channel.encode()},
                           {QStringLiteral("_CopyType"), copyKind}};
    return view.guiSystem()->openView(QStringLiteral("View_ConfirmReturnDefaultChSetting"), args, true);
}

HResult refreshModuleMenu(ZorvanView& view, ZorvanContextMenu& menu, const ZorvanChInfo& channel,
                          std::int32_t copyKind, int copyIndex, int pasteIndex, int compareIndex,
                          const int* permitted, bool quiet)
{
    if (ZorvanContextMenuItem* copy = menu.item(copyIndex)) {
        copy->enabled = true;
    }
    const bool fits = modulePasteAllowed(copyKind, channel);
    for (int index : {pasteIndex, compareIndex}) {
        // An index for which the menu gives no item is passed over.
        if (ZorvanContextMenuItem* item = menu.item(index)) {
            item->enabled = fits;
        }
    }
    ZorvanUserLevelFacade level;
    const bool allowed = level.isChannelOperationPermitted(channel, kZmmProcessingGroup);
    // A null list changes nothing. The loop runs after the entries above are set, so an index
    // named in both places ends with the permission's answer, whatever the buffer holds: {1, 3,
    // -1} sets entries 1 and 3 and stops.
    for (const int* p = permitted; p != nullptr && *p >= 0; ++p) {
        if (ZorvanContextMenuItem* item = menu.item(*p)) {
            item->enabled = allowed;
        }
    }
    return announceMenuChange(view, quiet);
}

}  // namespace ZORVAN
