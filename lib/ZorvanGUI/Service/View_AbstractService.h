#pragma once

#include "ZorvanView.h"

#include <QPoint>

#include <cstdint>

namespace UIWidgets {
class PAButton;
}

namespace ZORVAN {

// The base of the service screens (scene, meter, monitor, library,
// automixer, fade time) and of the setting-screen base. It draws the common
// service background with the nozzle under the screen's tool-bar tab, owns
// the close button "RightButton" (739, 11, 50 x 54) and keeps the tool bar's
// service tab parameter: while a screen on "LayerService" is open the
// parameter holds the screen's service number, and it goes back to 0 when
// the screen closes. A screen on "LayerLibrary" writes its number when it
// opens, leaves the parameter alone when it closes and then closes what
// stands on "LayerLibrarySub". Opening a "LayerService" screen closes what
// stands on "LayerLibrary"; opening any service screen closes "LayerIncoming".
// Qt main thread only.
class View_AbstractService : public ZorvanView {
    Q_OBJECT
public:
    // Service numbers: what the tool bar lights and opens for each.
    enum Service : std::int32_t {
        kServiceNone = 0,
        kServiceScene = 1,
        kServiceMeter = 2,
        kServiceRack = 3,
        kServiceRecorder = 4,
        kServiceMonitor = 5,
        kServiceSetting = 6,
        kServiceAccount = 7,
    };
    static constexpr const char* kServicesAddress = "/ConsoleStatus/GUI:0/View_ToolBar:0/Tab:0/Services:0";
    static constexpr const char* kRightButtonName = "RightButton";
    // The write options of the service tab parameter.
    static constexpr unsigned kServicesWriteOptions = 0x22;

    View_AbstractService(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_AbstractService() override;

    // The screen's service number (0 to 7), set by the subclass constructor.
    std::int32_t serviceNumber() const { return m_serviceNumber; }
    bool rightButtonVisible() const { return m_rightButtonVisible; }

    // Where the nozzle of a service number is drawn; (-1, -1) for none (0,
    // 3 and numbers outside 0 to 7).
    static QPoint nozzlePosition(std::int32_t service);

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onOpened() override;
    HResult onClose() override;
    HResult onClosed() override;
    HResult onNotify(QVariantMap& args) override;
    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t modelNo, ModelFramework::IModelData& data) override;

    // Asks the GUI system to close, posted, the view that stands on this
    // view's layer; 0.
    virtual HResult closeSelf();
    // Shows and raises "RightButton" when rightButtonVisible, else hides
    // it; 0x80000000 when the view has no such button.
    HResult updateRightButton();
    // The close button, or null.
    UIWidgets::PAButton* rightButton() const;

    using QWidget::close;

public Q_SLOTS:
    // Closes the screen (closeSelf); the button is ignored.
    void close(UIWidgets::PAButton* button);

protected:
    void setServiceNumber(std::int32_t service) { m_serviceNumber = service; }
    void setRightButtonVisible(bool visible) { m_rightButtonVisible = visible; }
    void paintEvent(QPaintEvent* event) override;

private:
    void closeLayer(const QString& layer);
    void writeServices(std::int32_t value);

    std::int32_t m_serviceNumber = kServiceNone;
    bool m_rightButtonVisible = true;
};

}  // namespace ZORVAN
