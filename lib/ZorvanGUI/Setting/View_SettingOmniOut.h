#pragma once

#include "View_AbstractSetting.h"

#include "Widget_ChNamePlate.h"
#include "gui_PAScrollArea.h"

#include <QList>
#include <QPointer>

namespace ZORVAN {

// The OMNI OUT patch screen ("View_SettingOmniOut", "LayerService"): which
// bus feeds each of the 16 built-in OMNI OUT ports
// ("/Processing/BuiltIn:0/OutputPort:<n>/Patch:0/Source:0"). The strip at
// the bottom shows one plate per port with the bus patched to it; touching
// a port selects it ("/ConsoleStatus/GUI:0/View_SettingOmniOut:0/
// SelectedOmniOut:0"). The grid above offers every bus; touching one patches
// it to the selected port (after a confirmation when the port had another
// source and the patch confirmation is on), touching the lit one leaves the
// port without source (0). "Clear All" in the context menu asks once and
// clears all 16 ports. Both need the OMNI OUT right of the current user.
// Qt main thread only.
class View_SettingOmniOut : public View_AbstractSetting {
    Q_OBJECT
public:
    static constexpr int kPorts = 16;
    static constexpr int kPortPage = 736;
    static constexpr std::uint32_t kOmniOutFunction = 14;
    static constexpr std::uint32_t kFirstBusTag = 133;
    static constexpr std::uint32_t kFirstPortTag = 100;
    static constexpr std::uint32_t kFirstPortLabelTag = 116;
    static constexpr std::uint32_t kPortSourceSlot = 6;
    // How many sizes smaller a plate's name may be drawn to fit: down to
    // 12 pixels for the grid's plates (16 pixels is their size).
    static constexpr int kNameFontSteps = 4;
    static constexpr const char* kPatchConfirmation = "/ConsoleSetup/Preference:0/Confirmation:0/Patch:0";

    View_SettingOmniOut(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingOmniOut() override;

    // The source address of port n (0-15).
    static QString sourceAddress(int port);
    // The channel a port plate shows for a patched code: the code's channel,
    // or no channel (an empty plate) for a code that names none, such as
    // the memory's unpatched default or a damaged value.
    static ZorvanChInfo portChannel(std::uint32_t code);

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    bool expandAddress(QObject* origin, QString& address) override;
    bool eventFilter(QObject* object, QEvent* event) override;
    HResult focusFirstWidget() override;
    HResult title(QString& out) const override;

    // The selected port (0-15), or -1 when the parameter is missing or out
    // of range.
    int selectedPort() const;
    const QList<Widget_ChNamePlate*>& busPlates() const { return m_busPlates; }
    const QList<Widget_ChNamePlate*>& portPlates() const { return m_portPlates; }
    UIWidgets::PAScrollArea* portScroll() const { return m_portScroll; }
    UIWidgets::PAScrollArea* busScroll() const { return m_busScroll; }

public Q_SLOTS:
    void menuClearAll();
    void delegateModelValueChanged(UIWidgets::PAWidget& widget, uint32_t modelNo,
                                   const ModelFramework::IModelData& model, bool& isConsumed);
    void confirmStateChangeEvent(UIWidgets::PAButton* pButton, bool& returnConsumed);

private:
    HResult build();
    void placeAreas();
    void refreshPermission();
    // The code patched to port n; 0x80000000 when its parameter is missing.
    HResult readPatchSource(int port, std::uint32_t& code) const;

    QPointer<UIWidgets::PAScrollArea> m_busScroll;
    QPointer<UIWidgets::PAScrollArea> m_portScroll;
    QPointer<UIWidgets::PAWidget> m_busArea;
    QPointer<UIWidgets::PAWidget> m_portArea;
    QList<Widget_ChNamePlate*> m_busPlates;
    QList<Widget_ChNamePlate*> m_portPlates;
};

}  // namespace ZORVAN
