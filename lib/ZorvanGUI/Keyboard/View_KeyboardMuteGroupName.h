#pragma once

#include "View_AbstractIncoming.h"

#include <cstdint>

class QPaintEvent;

namespace UIWidgets {
class PABase;
class PAButton;
}  // namespace UIWidgets

// "View_KeyboardMuteGroupName" of "LayerIncoming": renames mute groups 3 to
// 6 (group ids 2 to 5; groups 1 and 2 keep fixed names). The current group
// ("/ConsoleStatus/GUI:0/View_SettingMuteGroup:0/CurrentGroupID:0", shared
// with the mute-group assign screen) shows between two step buttons that
// cycle through 2 to 5; the name box (at most eight characters) over the
// full keyboard renames the group at every keystroke, after the check of
// the user's right to function item 7 ("WMID_PERMISSION_DENIED" and the
// name put back when refused). Close only closes. Qt main thread only.
namespace ZORVAN {

class Widget_LineEdit;
class Widget_MuteGroupButton;
class Widget_SoftKeyboard;

class View_KeyboardMuteGroupName : public View_AbstractIncoming {
    Q_OBJECT
public:
    static constexpr std::uint32_t kSlotUser = 0;
    static constexpr std::uint32_t kSlotName = 1;
    static constexpr std::uint32_t kSlotGroup = 2;
    static constexpr int kTagDec = 13;
    static constexpr int kTagInc = 14;
    static constexpr int kFirstGroup = 2;
    static constexpr int kLastGroup = 5;
    static constexpr int kMaxNameLength = 8;
    static constexpr const char* kGroupAddress = "/ConsoleStatus/GUI:0/View_SettingMuteGroup:0/CurrentGroupID:0";

    View_KeyboardMuteGroupName(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_KeyboardMuteGroupName() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult focusFirstWidget() override;
    HResult setFocusTo(QWidget* widget) override;
    HResult onDone() override;

    HResult updateName();
    // The group after a step from current: below 2 becomes 5, above 5 2.
    static int steppedGroup(int current, bool forward);

    Widget_LineEdit* nameEdit() const { return m_nameEdit; }
    Widget_SoftKeyboard* keyboard() const { return m_keyboard; }
    UIWidgets::PAButton* stepButton(bool forward) const { return forward ? m_incButton : m_decButton; }
    Widget_MuteGroupButton* groupButton() const { return m_groupButton; }
    int group() const;

public Q_SLOTS:
    void releasedChIncDecButton(UIWidgets::PAButton* button);
    void releasedLineEdit(ZORVAN::Widget_LineEdit* lineEdit);
    void paintChInDecButtonEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void textChangedEvent(const QString& text);
    void shiftStateChanged(bool on);

private:
    QString nameText() const;

    UIWidgets::PABase* m_top = nullptr;
    UIWidgets::PAButton* m_decButton = nullptr;
    UIWidgets::PAButton* m_incButton = nullptr;
    Widget_MuteGroupButton* m_groupButton = nullptr;
    Widget_LineEdit* m_nameEdit = nullptr;
    Widget_SoftKeyboard* m_keyboard = nullptr;
    bool m_updatingName = false;
};

}  // namespace ZORVAN
