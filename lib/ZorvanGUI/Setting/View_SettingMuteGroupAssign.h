#pragma once

#include "View_AbstractSetting.h"

#include "Widget_ChNamePlate.h"
#include "gui_PAScrollArea.h"

#include <QList>
#include <QPointer>

namespace UIWidgets {
class PALabel;
}

namespace ZORVAN {

class Widget_MuteGroupButton;

// The mute-group assign screen ("View_SettingMuteGroupAssign",
// "LayerService"). "ChDec" and "ChInc" step through seven entries
// ("/ConsoleStatus/GUI:0/View_SettingMuteGroup:0/CurrentGroupID:0", wrapping
// at the parameter's limits): the two preconfigured groups (all inputs, all
// FX returns; a message instead of a list), the four assignable groups (one
// toggle per input channel, stereo input and FX return on the channel's
// "MuteGroup:<g-2>/Assign:0") and mute safe (the same toggles on
// "/Setup/MuteSafe:0/<channel>/On:0"). A group has its master switch and,
// for the assignable ones, a name the pencil edits; "Clear All" switches
// every toggle of the entry off. Renaming and clearing need the user's
// rights; the toggles themselves check none. Qt main thread only.
class View_SettingMuteGroupAssign : public View_AbstractSetting {
    Q_OBJECT
public:
    static constexpr int kMuteSafeEntry = 6;
    static constexpr std::uint32_t kMuteGroupNameFunction = 7;
    static constexpr std::uint32_t kMuteSafeFunction = 12;
    static constexpr const char* kEntryAddress = "/ConsoleStatus/GUI:0/View_SettingMuteGroup:0/CurrentGroupID:0";

    View_SettingMuteGroupAssign(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingMuteGroupAssign() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    bool expandAddress(QObject* origin, QString& address) override;
    bool eventFilter(QObject* object, QEvent* event) override;
    HResult focusFirstWidget() override;
    HResult title(QString& out) const override;

    // The entry the parameter holds (-1 when it is unbound).
    int entry() const;
    const QList<Widget_ChNamePlate*>& channelPlates() const { return m_plates; }
    UIWidgets::PAScrollArea* listScroll() const { return m_listScroll; }
    UIWidgets::PAWidget* listContent() const { return m_listContent; }
    Widget_MuteGroupButton* groupButton() const { return m_groupButton; }
    UIWidgets::PALabel* messageLabel() const { return m_message; }
    UIWidgets::PAButton* masterButton() const { return m_master; }
    UIWidgets::PAButton* pencilButton() const { return m_pencil; }
    UIWidgets::PAWidget* scrollBar() const { return m_scrollBar; }

private Q_SLOTS:
    void releasedPencilButton(UIWidgets::PAButton* pButton);
    void paintChInDecButtonEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void releasedChIncDecButton(UIWidgets::PAButton* pButton);

public Q_SLOTS:
    void menuClearAll();

private:
    HResult buildGrid();
    void showEntry();
    void refreshClearAll();

    QPointer<UIWidgets::PAScrollArea> m_listScroll;
    QPointer<UIWidgets::PAWidget> m_listContent;
    QPointer<UIWidgets::PAWidget> m_scrollBar;
    QPointer<UIWidgets::PALabel> m_message;
    QPointer<UIWidgets::PAButton> m_master;
    QPointer<UIWidgets::PAButton> m_pencil;
    Widget_MuteGroupButton* m_groupButton = nullptr;
    QList<Widget_ChNamePlate*> m_plates;
};

}  // namespace ZORVAN
