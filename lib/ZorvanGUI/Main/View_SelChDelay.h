#pragma once

#include "View_AbstractSelCh.h"

#include "mmsf_FieldCollection.h"

#include <cstdint>
#include <memory>

namespace UIWidgets {
class PAButton;
class PAWidget;
}  // namespace UIWidgets

// The selected channel's delay page ("View_SelChDelay", "Delay", module 18)
// of the stereo inputs and the Matrix buses: on, the delay time shown at
// once in frames, metres, feet and milliseconds (each display keeps its unit
// across channel changes), a delay-time slider, the delay link of the pair
// with keys for its left and right channel, and Copy, Paste and Default of
// the delay. Pressing a focused display opens "View_KeyboardDelayTime" in
// that display's unit. On a Matrix the link keys show only while the Matrix
// is stereo.
//
// Slots: 2 the current user (menu), 3 the stereo relation, 4 the delay link
// (link keys). Qt main thread only.
namespace ZORVAN {

class Widget_FocusableLabel;
class ZorvanMMSLinkControl;
struct ZorvanWidgetDescriptor;

class View_SelChDelay : public View_AbstractSelCh {
    Q_OBJECT
public:
    static constexpr std::uint32_t kSlotUser = 2;
    static constexpr std::uint32_t kSlotRelation = 3;
    static constexpr std::uint32_t kSlotLink = 4;
    static constexpr std::uint32_t kLinkTypeDelay = 18;
    static constexpr std::int32_t kCopyKindDelay = 17;
    static constexpr int kMenuCopy = 0;
    static constexpr int kMenuPaste = 1;
    static constexpr int kMenuDefault = 4;
    static constexpr int kPermissionGroup = 4;

    View_SelChDelay(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SelChDelay() override;

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onRefresh() override;
    HResult onNotify(QVariantMap& args) override;
    bool isChannelView() const override { return true; }
    HResult title(QString& out) const override;

    // Each display label gets the expression of the unit its name holds.
    HResult assignExpressions();
    // Visibility, texts and states of "LinkL", "LinkOn" and "LinkR";
    // 0x80000000 (nothing changed) unless all three exist.
    HResult updateLinkButtons();
    HResult refreshMenuState();
    // Writes the pair's other channel as the selected channel: left steps
    // back from an odd index, right forward from an even one, otherwise
    // nothing (8). 0x80000000 when slot 0 is unbound.
    HResult selectPairSide(bool right);

    // The display of the unit (DelayUnits order), or null.
    Widget_FocusableLabel* display(int unit) const;
    UIWidgets::PAButton* linkButton(const char* name) const;
    static const ZorvanWidgetDescriptor* pageTable();

public Q_SLOTS:
    void releasedDelayTime(Widget_FocusableLabel* label);
    void releaseButtonLinkOn(UIWidgets::PAButton* button);
    void releaseButtonLinkL(UIWidgets::PAButton* button);
    void releaseButtonLinkR(UIWidgets::PAButton* button);
    void menuCopy();
    void menuPaste();
    void menuDefault();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void createDisplays();

    UIWidgets::PAButton* m_linkOn = nullptr;
    UIWidgets::PAButton* m_linkL = nullptr;
    UIWidgets::PAButton* m_linkR = nullptr;
    MMSFUNC::FieldCollectionForQZ m_fields;
    std::unique_ptr<ZorvanMMSLinkControl> m_linkControl;
};

}  // namespace ZORVAN
