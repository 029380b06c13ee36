#pragma once

#include "ZorvanView.h"

#include "ZorvanChInfo.h"

#include <cstdint>

// The base of every screen of the main layers ("LayerMain", "LayerChView",
// "LayerNavigation"): the console's selected channel, bound in parameter
// slot 0 and re-read at every opening, refresh and change, and the closing
// of the pull-down lists of the old channel when another one is selected.
// Subclasses bind their own parameters from slot 1 upward. Qt main thread
// only.
namespace ZORVAN {

class View_AbstractMain : public ZorvanView {
    Q_OBJECT
public:
    static constexpr const char* kSelectedChannelAddress = "/ConsoleSetup/Common:0/SelectedCH:0";
    static constexpr const char* kModuleAddress = "/ConsoleStatus/GUI:0/Module:0";
    static constexpr const char* kServiceTabAddress = "/ConsoleStatus/GUI:0/View_ToolBar:0/Tab:0/Services:0";
    // The current user. Bound with its indices: a binding of the node
    // ("/StaticSetup/UserAccount/CurrentUserIndex") is not told of its
    // changes by the framework in a field shallower than the deepest one.
    static constexpr const char* kCurrentUserAddress = "/StaticSetup/UserAccount:0/CurrentUserIndex:0";

    // The view fixes its size to the rectangle of the layer named in info.
    View_AbstractMain(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_AbstractMain() override;

    // The selected channel settled (from "_SelectedChannel", written with
    // the low byte of "_Factor" as the write's source tag, or read from
    // slot 0), then the "Bookmark" clean-up. 8 when the selected-channel
    // parameter does not resolve; a failure of the view base unchanged.
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    // Slot 0: re-reads the channel and hides the pull-down lists below.
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    // Replaces the selected channel by the one coded in slot 0; nothing
    // while slot 0 is unbound. 0.
    HResult readSelectedChannel();
    const ZorvanChInfo& selectedChannel() const { return m_selectedChannel; }

protected:
    // The layer rectangle's size of the view's own layer (an empty size
    // when the layer is unknown).
    QSize layerSize() const;
    // Writes value to an absolute address through the GUI model with the
    // write flag byte; 0x80000000 when the address does not resolve.
    HResult writeAddress(const QString& address, const HVariant& value, unsigned flags = 0);

    ZorvanChInfo m_selectedChannel;
};

}  // namespace ZORVAN
