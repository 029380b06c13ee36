#pragma once

#include "View_AbstractSelCh.h"

#include <cstdint>

namespace UIWidgets {
class PAButton;
class PAWidget;
}  // namespace UIWidgets

// The DCA assign page ("View_SelChMember", "DCA ASSIGN", module 1) of a
// selected DCA: one name-plate toggle per channel that can belong to a DCA
// (the input channels of both blocks, then one per stereo-input pair and one
// per FX-return pair, under the pair's even channel), eight to a row, each
// switching that channel's membership of the DCA; the DCA's recall-safe
// switch with the jump to "View_SettingRecallSafe"; "Clear All" in the
// context menu. Another kind selected hides the member area.
//
// "#ASSIGN_MEMBER" stands for the membership of the plate's channel (its
// tag) in the selected DCA, "#SEL_RECALL_SAFE" for the DCA's recall-safe
// element. Slot 1: the current user. Qt main thread only.
namespace ZORVAN {

class Widget_ChNamePlate;
struct ZorvanWidgetDescriptor;

class View_SelChMember : public View_AbstractSelCh {
    Q_OBJECT
public:
    static constexpr std::uint32_t kSlotUser = 1;
    static constexpr int kTagMemberArea = 1;
    static constexpr int kTagNewPlate = 10;
    static constexpr int kMenuClearAll = 2;
    static constexpr int kPermissionGroup = 8;

    View_SelChMember(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SelChMember() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onRefresh() override;
    HResult title(QString& out) const override;
    HResult focusFirstWidget() override;

    // The member channel j of the current model (input channels of both
    // blocks, then the stereo-input and FX-return pairs); the none channel
    // past the last.
    static ZorvanChInfo memberChannel(int j);
    static int memberCount();
    // The membership address of a member in DCA dca; empty for a kind that
    // cannot be a member.
    static QString membershipAddress(const ZorvanChInfo& member, std::int32_t dca);

    UIWidgets::PAWidget* memberArea() const { return m_memberArea; }
    QList<Widget_ChNamePlate*> memberPlates() const;
    static const ZorvanWidgetDescriptor* pageTable();

public Q_SLOTS:
    void paintAllBase(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void menuClearAll();
    void releasedSettinRecallSafeButton(UIWidgets::PAButton* button);
    void paintRecallMuteSafeButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintRecallSafeButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

private:
    void buildMembers();
    void updateMemberArea();
    void refreshMenuState();

    UIWidgets::PAWidget* m_memberArea = nullptr;
};

}  // namespace ZORVAN
