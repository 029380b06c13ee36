#pragma once

#include "ZorvanChInfo.h"

#include "hlib_result.h"

#include <QString>

#include <cstdint>

// The module menus of the selected-channel pages (EQ, compressor, gate):
// copy, paste, compare and default of one module of the channel through the
// copy buffer, with the warnings the pages show ("%1" is the module's name:
// "EQ", "Comp", "Gate"). Qt main thread only.
namespace ZORVAN {

class ZorvanContextMenu;
class ZorvanView;

// Copy kinds of the modules (the copy buffer's numbering).
constexpr std::int32_t kCopyKindEQ = 5;
constexpr std::int32_t kCopyKindGate = 6;
constexpr std::int32_t kCopyKindComp = 7;

// Whether the copy buffer holds that module kind and fits the channel.
bool modulePasteAllowed(std::int32_t copyKind, const ZorvanChInfo& channel);

// Copies the module: "WMID_MENU_COPY" with the name, or
// "WMID_OPERATION_FAILED"; the copy buffer's result.
HResult copyModule(std::int32_t copyKind, const ZorvanChInfo& channel, const char* name);

// Pastes the buffer's module into the channel when it holds that kind and
// fits; else nothing at all (8). A paste that leaves parameters out (the
// buffer's answer 3, or a copy from a channel of another kind, whose
// parameters without a place on this kind are skipped) shows
// "WMID_MENU_CH_PASTE_PARTIALLY", another success "WMID_MENU_PASTE" with the
// name, a failure "WMID_OPERATION_FAILED". The paste's result.
HResult pasteModule(std::int32_t copyKind, const ZorvanChInfo& channel, const char* name);

// Swaps the channel's module with the buffer under the same condition:
// "WMID_MENU_COMPARE" with the name or "WMID_OPERATION_FAILED"; 8 when the
// buffer does not fit.
HResult compareModule(std::int32_t copyKind, const ZorvanChInfo& channel, const char* name);

// Opens "View_ConfirmReturnDefaultChSetting" (posted) for the module on
// behalf of the view: "_ViewName", "_ChInfoData" (the channel code) and
// "_CopyType".
HResult askModuleDefault(ZorvanView& view, const QString& viewName, const ZorvanChInfo& channel,
                         std::int32_t copyKind);

// The entries of a module menu enabled for the channel: the entry at
// copyIndex always, those at pasteIndex and compareIndex while the buffer
// fits, and each index of permitted (-1 ends the list) while the current user
// may operate the channel's processing (permission group 4); then the menu
// on screen is told (announceMenuChange). 0.
HResult refreshModuleMenu(ZorvanView& view, ZorvanContextMenu& menu, const ZorvanChInfo& channel,
                          std::int32_t copyKind, int copyIndex, int pasteIndex, int compareIndex,
                          const int* permitted, bool quiet);

}  // namespace ZORVAN
