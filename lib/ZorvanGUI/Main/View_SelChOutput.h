#pragma once

#include "View_AbstractSelCh.h"

#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace UIWidgets {
class PAButton;
class PAWidget;
}  // namespace UIWidgets

// The output page ("View_SelChOutput", "OUTPUT", module 15) of the Mix,
// stereo Mix, Mono, Stereo and Matrix buses: output gain (a focusable label:
// the first press focuses it, the second opens "View_KeyboardOutGain"),
// phase, the OMNI OUT ports the channel is patched to (pressing the area
// jumps to "View_SettingOmniOut"), for a stereo Mix also the stereo-bus and
// SUB assignment with the SUB level, and the recall-safe switch. A stereo
// Mix and the Stereo bus show both sides ("BASE_MONO" left, "BASE_ST_R"
// right); a Mix, Mono or Matrix one side, even when paired.
//
// Each side area's tag is the code of the channel it shows; "#SEL_CH"
// inside it means that channel. Slot 1 watches every output port's patch.
// Qt main thread only.
namespace ZORVAN {

class Widget_FocusableLabel;
struct ZorvanWidgetDescriptor;

class View_SelChOutput : public View_AbstractSelCh {
    Q_OBJECT
public:
    static constexpr std::uint32_t kSlotPatch = 1;
    static constexpr int kTagName = 100;
    static constexpr int kTagOmniArea = 101;
    static constexpr int kTagOmniList = 102;
    static constexpr int kTagPhase = 104;
    static constexpr int kTagGain = 106;
    static constexpr int kTagJump = 107;
    static constexpr int kTagSubLevel = 113;
    static constexpr int kPermissionGroup = 7;
    static constexpr int kPortCount = 16;

    View_SelChOutput(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SelChOutput() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onRefresh() override;
    bool isChannelView() const override { return false; }
    HResult title(QString& out) const override;
    HResult focusFirstWidget() override;
    HResult setFocusTo(QWidget* widget) override;

    // Shows, places and tags the side areas for the selected channel and
    // rebinds the page; 0x80000000 for a kind without an output layout.
    HResult layout();
    // The OMNI OUT list of a channel: the 1-based numbers of the first two
    // ports patched from it joined by ".", " +" when a third exists; the
    // empty text for none.
    QString omniOutText(const ZorvanChInfo& channel);
    // The text of a list of 0-based ports (the rule above).
    static QString portListText(const std::vector<int>& ports);

    UIWidgets::PAWidget* sideArea(int side) const { return side == 0 ? m_mono : side == 1 ? m_right : nullptr; }
    UIWidgets::PAWidget* subArea() const { return m_sub; }
    Widget_FocusableLabel* gainLabel(int side) const;
    UIWidgets::PAWidget* sideWidget(int side, int tag) const;
    static const ZorvanWidgetDescriptor* pageTable();

public Q_SLOTS:
    void releasedJumpButton(UIWidgets::PAButton* button);
    void releasedSettinRecallSafeButton(UIWidgets::PAButton* button);
    void releaseFocusLabelEvent(Widget_FocusableLabel* label);
    void paintRecallSafeButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintRecallMuteSafeButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintEventOmniOutLabel(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void mouseEventOmniOut(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& returnConsumed);
    void paintEventLabelCh(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool setUpSide(UIWidgets::PAWidget* area, int side);
    UIWidgets::PAWidget* focusSide() const;
    static ZorvanChInfo channelOf(const QWidget* area);

    UIWidgets::PAWidget* m_mono = nullptr;
    UIWidgets::PAWidget* m_right = nullptr;
    UIWidgets::PAWidget* m_sub = nullptr;
    MMSFUNC::FieldCollectionForQZ m_fields;
    std::unique_ptr<MMSFUNC::MMSAddress> m_patch;
};

}  // namespace ZORVAN
