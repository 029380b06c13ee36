#pragma once

#include "ZorvanChInfo.h"

#include "hlib_result.h"

#include <QString>

#include <cstdint>

class QObject;

// The channel-wide context menu of the overview, the channel view and the
// selected-channel overview: "CH Copy", "CH Paste", "CH Default" and, for a
// channel that takes sends (the send-from module), "CH Copy\nwith Sends";
// and the copy and paste of whole channels through the copy buffer with
// their warnings. The receiver of the menu has the slots menuCopy(),
// menuPaste(), menuDefault() and menuCopyWithSend(). Qt main thread only.
namespace ZORVAN {

class ZorvanContextMenu;
class ZorvanView;

// Copy kinds of whole channels (the copy buffer's numbering).
constexpr std::int32_t kCopyKindChannel = 1;
constexpr std::int32_t kCopyKindChannelWithSends = 2;

// Entry indices of the channel menu.
constexpr int kChannelMenuCopy = 1;
constexpr int kChannelMenuPaste = 2;
constexpr int kChannelMenuDefault = 4;
constexpr int kChannelMenuCopyWithSends = 6;

// Whether the channel takes the menu with "with Sends": valid and with the
// send-from module.
bool channelMenuWithSends(const ZorvanChInfo& channel);
// Whether the copy buffer may be pasted into the channel: a channel copy
// (kind 1), or for a channel with sends also a copy with sends (kind 2),
// that fits the channel.
bool channelPasteAllowed(const ZorvanChInfo& channel);
// "CH Paste", with "\nwith Sends" while the buffer holds a channel copied
// with sends that may be pasted here (at most 80 bytes).
QString channelPasteText(const ZorvanChInfo& channel);

// Clears the menu and fills it with the table for the channel; withSends
// receives the table chosen. 0x80000000 when an entry cannot be made.
HResult installChannelMenu(ZorvanContextMenu& menu, QObject* receiver, const ZorvanChInfo& channel,
                           bool* withSends);
// Entries enabled for the channel (paste when allowed, default with the
// channel permission), then the editor's menu or the GUI system's told:
// in the editor, when the view is the topmost view, "LayerEditorMenu" is
// notified with "_CurrentView"; elsewhere a refresh that is not quiet
// redraws the GUI system's menu. 0.
HResult refreshChannelMenu(ZorvanView& view, ZorvanContextMenu& menu, const ZorvanChInfo& channel, bool quiet);

// Tells the menu on screen that the view's entries changed: in the editor,
// when the view is the topmost view, "LayerEditorMenu" is notified with
// "_CurrentView" (posted); elsewhere a refresh that is not quiet redraws the
// GUI system's menu. 0.
HResult announceMenuChange(ZorvanView& view, bool quiet);

// Copies the channel (kind 1, or 2 with its sends) and raises
// "WMID_MENU_COPY" with its name, or "WMID_OPERATION_FAILED"; the copy
// buffer's result.
HResult copyChannel(std::int32_t kind, const ZorvanChInfo& channel);
// Pastes into the channel when allowed: "WMID_MENU_CH_PASTE_PARTIALLY" for a
// partial paste (3), "WMID_MENU_PASTE" with the channel's name for others;
// "WMID_OPERATION_FAILED" when not allowed or failed (0x80000000 then).
HResult pasteChannel(const ZorvanChInfo& channel);
// Opens "View_ConfirmReturnDefaultChSetting" (posted) for the whole channel
// on behalf of the view.
HResult askChannelDefault(ZorvanView& view, const QString& viewName, const ZorvanChInfo& channel);

}  // namespace ZORVAN
