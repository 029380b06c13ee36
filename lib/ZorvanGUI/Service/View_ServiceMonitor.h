#pragma once

#include "View_AbstractService.h"

#include "ZorvanChInfo.h"

#include <QString>

#include <cstdint>
#include <vector>

class QPaintEvent;

namespace UIWidgets {
class PAButton;
class PAWidget;
}  // namespace UIWidgets

namespace ZORVAN {

class Widget_ChNamePlate;
class Widget_FocusableLabel;
class Widget_PopupMenu;
struct ZorvanWidgetDescriptor;

// "View_ServiceMonitor" of "LayerService", the tool bar's "Monitor" tab
// (service number 5), with two pages: CUE/MONITOR (cue mode, cue points and
// PFL trims, monitor source, mono, the delay shown in frames, metres, feet
// and milliseconds, the monitor output with its meters) and OSCILLATOR
// (mode and its parameters, the send assignments to the buses, level, on
// and meter). The page lives in
// "/ConsoleStatus/GUI:0/View_ServiceMonitor:0/Tab:0/Page:0"; "_TabPage"
// chooses one when opening. A focused delay display opens
// "View_KeyboardDelayTime" in its unit (with the "MonitorDelay" right), a
// focused PFL trim "View_KeyboardPFLTrim". The OSCILLATOR page's context menu
// clears every send assignment (with the "Oscillator" right). Qt main
// thread only.
class View_ServiceMonitor : public View_AbstractService {
    Q_OBJECT
public:
    static constexpr std::uint32_t kSlotPage = 1;
    static constexpr std::uint32_t kSlotCuePoint = 2;
    static constexpr std::uint32_t kSlotOscMode = 3;
    static constexpr std::uint32_t kSlotSource = 4;
    static constexpr std::uint32_t kSlotUser = 5;
    static constexpr int kTagCuePage = 1;
    static constexpr int kTagOscPage = 2;
    static constexpr int kTagCuePointButton = 102;
    static constexpr int kTagSourceOff = 103;
    static constexpr int kTagStIn1 = 106;
    static constexpr int kTagStIn2 = 107;
    static constexpr int kTagDelayFrame = 112;
    static constexpr int kTagDelayMs = 115;
    static constexpr int kTagTrimInput = 116;
    static constexpr int kTagTrimOutput = 117;
    static constexpr int kTagMonitorSlider = 123;
    static constexpr int kTagClearCue = 127;
    static constexpr int kTagOscModeButton = 200;
    static constexpr int kTagOscSlider = 202;
    static constexpr int kTagFirstSendPlate = 205;
    static constexpr int kTagLastSendPlate = 227;
    static constexpr int kTagWidthLabel = 233;
    static constexpr int kMenuClearAll = 2;
    // The user-level functions asked for.
    static constexpr std::uint32_t kFunctionMonitorDelay = 6;
    static constexpr std::uint32_t kFunctionOscillator = 9;

    static constexpr const char* kPageAddress = "/ConsoleStatus/GUI:0/View_ServiceMonitor:0/Tab:0/Page:0";
    static constexpr const char* kCuePointAddress = "/Setup/Cue:0/Output:0/Point:0";
    static constexpr const char* kOscModeAddress = "/Setup/Oscillator:0/Mode:0";
    static constexpr const char* kActiveCueAddress = "/Volatile/Cue:0/ActiveCategory:0";

    View_ServiceMonitor(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ServiceMonitor() override;

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult title(QString& out) const override;
    HResult saveState(QVariantMap& args) const override;
    HResult focusFirstWidget() override;
    HResult setFocusTo(QWidget* widget) override;
    // True exactly while the OSCILLATOR page shows (its menu holds "Clear All").
    bool hasContextMenu() const { return m_page == 1; }

    static const ZorvanWidgetDescriptor* viewTable();
    // The parameter text of an oscillator mode ("SINE 1CH", "PINK",
    // "BURST") and the text shown for it; null outside 0 to 2.
    static const char* oscModeValue(int index);
    static const char* oscModeText(int index);
    // The mode index of a parameter text (case-sensitive), -1 for none.
    static int oscModeIndex(const QString& value);
    // The channel a send plate tag stands for (the none channel outside
    // 205 to 227).
    static ZorvanChInfo sendPlateChannel(int tag);
    // Whether the QZ-RACK's OFF button shows lit for a monitor source (the
    // sources 0 and 4, which have no signal there).
    static bool isMonitorOffLit(std::int32_t source) { return source == 0 || source == 4; }
    // The burst width text: milliseconds as seconds with one decimal.
    static QString widthText(std::uint32_t milliseconds);

    std::int32_t page() const { return m_page; }
    QWidget* cuePage() const { return m_cuePage; }
    QWidget* oscPage() const { return m_oscPage; }
    Widget_PopupMenu* cuePointMenu() const { return m_cuePointMenu; }
    Widget_PopupMenu* oscModeMenu() const { return m_oscModeMenu; }
    UIWidgets::PAWidget* widgetByTag(int tag) const;
    const std::vector<Widget_ChNamePlate*>& namePlates() const { return m_namePlates; }

public Q_SLOTS:
    void pressPopupMenuButton(UIWidgets::PAButton* button);
    void releasedCueClearButton(UIWidgets::PAButton* button);
    void openKeyboardDelayTime(ZORVAN::Widget_FocusableLabel* label);
    void openKeyboardPLF(ZORVAN::Widget_FocusableLabel* label);
    void selectPopupMenuCuePointOutput(int32_t index);
    void selectPopupMenuOscMode(int32_t index);
    void paintLabelWidth(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void paintButtonMonitorOff(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void menuClearAll();

private:
    HResult setUpCuePage();
    HResult setUpOscPage();
    Widget_PopupMenu* createPullDown(UIWidgets::PAButton* button, const QStringList& items);
    HResult updatePage();
    void updateCuePointDisplay();
    void updateOscModeDisplay();
    void updateMenuItem();
    void assignDelayExpressions();

    QWidget* m_cuePage = nullptr;
    QWidget* m_oscPage = nullptr;
    Widget_PopupMenu* m_cuePointMenu = nullptr;
    Widget_PopupMenu* m_oscModeMenu = nullptr;
    std::int32_t m_page = 3;
    std::vector<Widget_ChNamePlate*> m_namePlates;
};

}  // namespace ZORVAN
