#pragma once

#include "gui_PALabel.h"

#include <QPointer>
#include <QStringList>

#include <array>
#include <cstdint>

namespace UIWidgets {
class PAButton;
}

// One page of the preference screen: the page's widget table (auto channel
// select, confirmation, help, key function, others) with the behaviour of its
// pull-downs, home-key buttons and RTA offset box. Its own parameter slots:
// 1 the help language (a text, page 2), 2 the delay scale, 3 the delay frame
// rate, 4 the USB 1/2 output source (page 4), 5 the home-key mode (page 3).
// The page owns at most one open pull-down list, built on the enclosing
// view. Qt main thread only.
namespace ZORVAN {

class Widget_FocusableLabel;
class Widget_PopupMenu;

class Widget_SettingPreference : public UIWidgets::PABase {
    Q_OBJECT
public:
    static constexpr int kSlotHelpLanguage = 1;
    static constexpr int kSlotDelayScale = 2;
    static constexpr int kSlotFrameRate = 3;
    static constexpr int kSlotUsbOutput = 4;
    static constexpr int kSlotHomeKeyMode = 5;
    // Rows shown by a pull-down list before it scrolls.
    static constexpr int kPopupRows = 9;

    // Builds page 0-4; another index builds nothing (a debug report).
    Widget_SettingPreference(QWidget* parent, int page);
    ~Widget_SettingPreference() override;

    int page() const { return m_page; }
    // The open pull-down list, or null.
    Widget_PopupMenu* popup() const;
    const QStringList& helpLanguages() const { return m_helpLanguages; }
    Widget_FocusableLabel* offsetLabel() const { return m_offsetLabel; }

    // CH Strip, Fader and Selected Channel lit for a home-key mode (a mode
    // of 7 or more counts as 5; a negative one lights none).
    static std::array<bool, 3> homeKeyButtonsFor(std::int32_t mode);
    // The mode of a lit triple; 0 for a triple the table does not hold.
    static std::int32_t homeKeyModeFor(const std::array<bool, 3>& lit);

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

Q_SIGNALS:
    void requestWeightKeyboard(ZORVAN::Widget_FocusableLabel* pLabel);

public Q_SLOTS:
    void showPopup(UIWidgets::PAButton* pButton);
    void selectHelpLangPopup(int32_t selectedIndex);
    void selectDelayScalePopup(int32_t selectedIndex);
    void selectDelayFramePopup(int32_t selectedIndex);
    void selectUsb1_2OutputPopup(int32_t selectedIndex);
    void releaseHomeKeyButton(UIWidgets::PAButton* pButton);

private:
    enum class PullDown { HelpLanguage, DelayScale, FrameRate, UsbOutput, None };

    void buildPage();
    void bindPullDown(PullDown which, const char* name);
    PullDown pullDownOf(const UIWidgets::PAButton* button) const;
    // The texts of a pull-down's list in list order.
    QStringList listOf(PullDown which) const;
    // The list index of the current value; -1 when none matches.
    int currentIndexOf(PullDown which) const;
    void refreshPullDown(PullDown which);
    void refreshHomeKeyButtons();
    void writeTableValue(PullDown which, int32_t selectedIndex);
    QString currentHelpLanguage() const;

    int m_page = -1;
    QPointer<Widget_PopupMenu> m_popup;
    std::array<UIWidgets::PAButton*, 4> m_pullDowns{};
    std::array<UIWidgets::PAButton*, 3> m_homeKeys{};
    Widget_FocusableLabel* m_offsetLabel = nullptr;
    QStringList m_helpLanguages;
};

}  // namespace ZORVAN
