#pragma once

// The console's factory self-test screen on "LayerDiag": test groups,
// categories and commands on the "Diagnostics" field, starting, pausing and
// stopping a run, operator judgments and measurement set-ups through the
// diagnostic pop-ups, the memory initialisation request, and the fader drive
// check and fader calibration through the progress parameter. The tests run
// in the thread "Diag", which the editor does not have; the editor registers
// no view holder for this screen. Qt main thread only.
//
// Pages: 0 Start, 1 Main, 2 Sub, 3 Measure, 4 FaderIQC, 5 FaderCalib. The
// screen builds the title bar and the six page panels from the descriptor
// table of its product kind (the current model: 4, the rack model, has its
// own table), binds its parameter slot 1 to the run state and slot 0 to the
// progress parameter, and shows only the current page on refresh.

#include "Widget_DiagPopups.h"

#include "ZorvanWidgetDescriptor.h"

#include "gui_View.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>

class QPaintEvent;

namespace UIWidgets {
class PAButton;
class PAWidget;
}  // namespace UIWidgets

namespace ZORVAN {

class View_Diag : public UIWidgets::View {
    Q_OBJECT
public:
    enum Page : std::uint32_t { kStart = 0, kMain = 1, kSub = 2, kMeasure = 3, kFaderIQC = 4, kFaderCalib = 5 };
    static constexpr std::uint32_t kPanelCount = 7;  // the title bar and the six pages
    static constexpr std::uint32_t kProgressSlot = 0;
    static constexpr std::uint32_t kTransportSlot = 1;

    View_Diag(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_Diag() override;

    // The descriptor tables of the consoles and of the rack model.
    static const ZorvanWidgetDescriptor* consoleTable();
    static const ZorvanWidgetDescriptor* rackTable();

    // The operations behind the slots: 0, or 0x80000000 on a bad argument or
    // an address that does not resolve.
    HResult setDiagPage(std::uint32_t page, std::uint32_t group, std::uint32_t category);
    HResult selectDiagCategory(std::uint32_t category);
    HResult applyGroupCategories(std::uint32_t group);
    HResult applyGroupTargets();
    HResult setCategoryTargets(std::uint32_t group, std::uint32_t mode);
    HResult setCommandTargets(std::uint32_t category, std::uint32_t group, std::uint32_t mode);
    HResult clearAllDiagResults();
    HResult clearCategoryResults(std::uint32_t category);
    HResult currentDiagCategory(int* out);
    HResult disableOtherStartButtons(std::uint32_t tag);
    HResult writeDiagParameter(UIWidgets::PAWidget* widget, std::uint32_t value, const QString& address);
    // Shows the judgment pop-up for a command with its operator prompt.
    HResult showJudgment(std::uint32_t commandId);

    // The panel of a page (0 title bar, 1 + page for the pages); null out of
    // range.
    UIWidgets::PAWidget* panel(std::uint32_t index) const;
    // A button or label of a panel by tag.
    UIWidgets::PAWidget* widgetOf(std::uint32_t panelIndex, std::uint32_t tag) const;

    std::uint32_t page() const { return m_page; }
    std::uint32_t group() const { return m_group; }
    std::uint32_t runScope() const { return m_runScope; }
    std::int32_t productKind() const { return m_productKind; }
    std::uint32_t calibState() const { return m_calibState; }
    std::uint32_t iqcState() const { return m_iqcState; }
    std::uint32_t stepState() const { return m_stepState; }
    std::uint32_t answerFlag() const { return m_answerFlag; }
    // How often "SET_FOCUS_DIAG_VIEW" came.
    int focusRequests() const { return m_focusRequests; }

    Widget_DiagPopupMessage* messagePopup() const { return m_message; }
    Widget_DiagPopupConfirm* confirmPopup() const { return m_confirm; }
    Widget_DiagPopupJudgment* judgmentPopup() const { return m_judgment; }

    HResult onRefresh() override;
    HResult onNotify(QVariantMap& args) override;
    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

public Q_SLOTS:
    void paintAllBase(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintBaseMainButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintBaseSubButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintBaseSubItemButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintBaseFaderCalibLabel(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void pressToolBarButton(UIWidgets::PAButton* pButton);
    void pressBaseStartButton(UIWidgets::PAButton* pButton);
    void pressBaseStartButtonRack(UIWidgets::PAButton* pButton);
    void pressBaseMainButton(UIWidgets::PAButton* pButton);
    void pressBaseSubButton(UIWidgets::PAButton* pButton);
    void pressBaseMeasureButton(UIWidgets::PAButton* pButton);
    void pressBaseFaderIQCButton(UIWidgets::PAButton* pButton);
    void pressBaseFaderCalibButton(UIWidgets::PAButton* pButton);
    void pressedFaderIQCButton(UIWidgets::PAButton* pButton);
    void slotPopupMessage(ZORVAN::DiagPopupType type, std::uint32_t commandId);
    void slotPopupJudgmentResult(std::uint32_t result, std::uint32_t commandId);
    void slotPopupAbortResult(std::uint32_t result);
    void slotPopupConfirm(std::uint32_t result, std::uint32_t confirmType);
    void paintFaderIQCSelLabel(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintFaderIQCIsNgLabel(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

private:
    void connectPanels();
    void startGroup(std::uint32_t group, std::uint32_t category);
    void pressPlay();
    void pressStop();
    void syncProgressState();
    void applyCalibStep();
    void paintTransportButton(UIWidgets::PAWidget& widget, bool& returnConsumed, std::uint32_t stopTag,
                              std::uint32_t playTag);
    void focusPopup(QWidget* popup);

    UIWidgets::PAWidget* m_panels[kPanelCount] = {};
    Widget_DiagPopupMessage* m_message = nullptr;
    Widget_DiagPopupConfirm* m_confirm = nullptr;
    Widget_DiagPopupJudgment* m_judgment = nullptr;
    std::uint32_t m_page = kStart;
    std::uint32_t m_group = 0;
    std::uint32_t m_runScope = 0;
    std::uint32_t m_calibState = 0;
    std::uint32_t m_iqcState = 0;
    std::int32_t m_productKind = 0;
    std::uint32_t m_stepState = 0;
    QElapsedTimer m_stepTimer;
    std::uint32_t m_answerFlag = 0;
    std::uint32_t m_focusIndex[6] = {};
    int m_focusRequests = 0;
};

}  // namespace ZORVAN
