#pragma once

#include "ZorvanChInfo.h"

#include "gui_PAWidget.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QVariantMap>

class QPainter;

namespace UIWidgets {
class PABase;
class PAButton;
}  // namespace UIWidgets

namespace ZORVAN {

class Widget_ParameterLabel;

// The common base of the five module panels of the selected-channel
// overview (input, PEQ, gate, compressor, graphic EQ). It holds the channel
// shown and the module kind the panel stands for, expands "#SEL_CH" in the
// panel's addresses, draws and handles the open button that opens the
// module's page, and follows the selected module "/ConsoleStatus/GUI:0/
// Module:0" (slot 0) to move the focus among its value labels (children of
// class Widget_ParameterLabel). The overview creates the panels, places them
// at panelRect, gives them the channel, forwards the panel keys to the
// selected one and calls updateMeters from its meter timer.
// Qt main thread only.
class Widget_SelChModuleAbstract : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    static constexpr std::int32_t kModuleUnset = 0x7fffffff;
    static constexpr std::int32_t kModuleInput = 0;
    static constexpr std::int32_t kModulePEQ = 3;
    static constexpr std::int32_t kModuleGEQ = 4;
    static constexpr std::int32_t kModuleGate = 6;
    static constexpr std::int32_t kModuleComp = 7;
    static constexpr const char* kSelectedModuleAddress = "/ConsoleStatus/GUI:0/Module:0";

    explicit Widget_SelChModuleAbstract(QWidget* parent);
    ~Widget_SelChModuleAbstract() override;

    // Takes the channel, rebinds every slot of the panel and its children
    // and calls refreshContents; 0.
    virtual HResult setChInfo(const ZorvanChInfo& channel);
    // Periodic meter refresh; 0 in the base.
    virtual HResult updateMeters();
    // Takes the focus from the value labels; 0.
    virtual HResult clearChildFocus();
    // Gives the focus back to the remembered value label when the panel is in
    // the current view: 0, or 0x80000000 when nothing is remembered or the
    // label is gone, hidden or disabled.
    virtual HResult restoreChildFocus();
    virtual HResult setViewArgs(const QVariantMap& args);
    // Opens viewName (posted) with viewArgs and the overview's "_ChBarScroll"
    // as "_ScrollVertical": the GUI system's answer, or 0x80000000 without a
    // view name or GUI system.
    virtual HResult openModuleView();
    virtual HResult paintBackground(QPainter& painter);
    // Called after a channel change; 0 in the base.
    virtual HResult refreshContents();
    virtual HResult paintForeground(QPainter& painter);
    // Sets the panel lamp "Shift"; the base always turns it off.
    virtual HResult updateShiftLamp(bool forceOff);

    bool isSelectedModule() const;
    bool isInCurrentView() const;
    std::int32_t moduleKind() const { return m_moduleKind; }
    const ZorvanChInfo& chInfo() const { return m_chInfo; }
    UIWidgets::PAButton* openButton() const { return m_openButton; }
    UIWidgets::PABase* openTouchArea() const { return m_openTouchArea; }
    const QString& viewName() const { return m_viewName; }
    const QVariantMap& viewArgs() const { return m_viewArgs; }
    const QString& lastFocusName() const { return m_lastFocusName; }
    // The value labels (children of class Widget_ParameterLabel) and the first
    // visible one with the focus (null when none).
    QList<Widget_ParameterLabel*> valueLabels() const;
    Widget_ParameterLabel* focusedValueLabel() const;

    // Where the overview places the panel of a module kind (an empty
    // rectangle for other kinds); the graphic EQ shares the gate's place.
    static QRect panelRect(std::int32_t moduleKind);

    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

public Q_SLOTS:
    void paintOpenButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& consumed);
    void releasedOpenButton(UIWidgets::PAButton* button);
    void focusEventChildren(UIWidgets::PAWidget& widget, QFocusEvent& event, bool& consumed);
    void mouseEventOpenButtonWrapper(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& consumed);

protected:
    // Makes the open button (push type) at the button rectangle and, unless
    // the touch rectangle is null, an invisible touch area that presses it.
    // 0, or 0x80000000 when a child cannot be made.
    HResult createOpenButton(const QRect& buttonRect, const QRect& touchRect);
    void paintEvent(QPaintEvent* event) override;

    std::int32_t m_moduleKind = kModuleUnset;
    ZorvanChInfo m_chInfo;
    UIWidgets::PAButton* m_openButton = nullptr;
    UIWidgets::PABase* m_openTouchArea = nullptr;
    QString m_viewName;
    QVariantMap m_viewArgs;
    QString m_lastFocusName;
};

}  // namespace ZORVAN
