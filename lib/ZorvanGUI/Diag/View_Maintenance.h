#pragma once

// The console's service maintenance screen on "LayerDiag": a navigation bar
// on the left chooses one of seven pages (all-memory, current-memory and
// expansion-card initialisation, input and output port trim, fader and
// channel-colour calibration) through the page parameter, and "Exit"
// closes the layer. Parameter slot 1 is the page parameter; only the page
// it names is shown. Panel encoder events that the GUI system passes on go
// to the widget with the focus (a trim or colour knob). The editor
// registers no view holder for this screen. Qt main thread only.

#include "ZorvanWidgetDescriptor.h"

#include "gui_View.h"

#include <QPoint>

#include <cstdint>

class QPaintEvent;

namespace UIWidgets {
class PAButton;
class PAWidget;
}  // namespace UIWidgets

namespace ZORVAN {

class View_Maintenance : public UIWidgets::View {
    Q_OBJECT
public:
    static constexpr std::uint32_t kPageSlot = 1;
    static constexpr std::uint32_t kPageCount = 7;
    static constexpr int kPageX = 160;
    static const char* const kPageAddress;
    enum Page : std::uint32_t {
        kAllMemory = 0,
        kCurrentMemory = 1,
        kSlot = 2,
        kInputPortTrim = 3,
        kOutputPortTrim = 4,
        kFaderCalibration = 5,
        kChColorCalibration = 6,
    };

    View_Maintenance(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_Maintenance() override;

    static const ZorvanWidgetDescriptor* navigationTable();
    // Where the focus mark of a page value stands: (0, 60 x page) for 0..6,
    // (0, 421) for 7; false (no mark) for any other value.
    static bool focusMarkAt(std::int32_t page, QPoint* at);

    // The page widget of a page; null out of range.
    UIWidgets::PAWidget* pageWidget(std::uint32_t page) const;
    // The page shown, or -1 when the page parameter is unbound or out of
    // range.
    std::int32_t currentPage() const;
    UIWidgets::PAButton* navigationButton(std::uint32_t tag) const;
    std::int32_t modelCode() const { return m_modelCode; }

    HResult onRefresh() override;
    HResult onNotify(QVariantMap& args) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    bool panelEncoderEvent(UIWidgets::HUIEncoderEvent* event) override;

protected Q_SLOTS:
    void paintNavigation(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void releaseButton(UIWidgets::PAButton* pButton);

private:
    void showCurrentPage();

    UIWidgets::PAWidget* m_pages[kPageCount] = {};
    UIWidgets::PAWidget* m_navigation = nullptr;
    std::int32_t m_modelCode = 0;
    int m_backupNotices = 0;
};

}  // namespace ZORVAN
