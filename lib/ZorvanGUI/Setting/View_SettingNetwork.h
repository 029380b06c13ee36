#pragma once

#include "View_AbstractSetting.h"

#include <QPointer>
#include <QString>

#include <cstdint>

namespace UIWidgets {
class PAButton;
class PAWidget;
}

// The network screen, present as its slot handlers: the editor builds and
// registers no network screen. Its owner sets the DHCP and fixed-address
// buttons and the widget shown only while DHCP is on, and binds view
// parameter slot 1 to the unit name and slot 2 to the PIN; the PIN is only
// ever asked whether it is empty (its box shows four mask characters, it is
// never drawn, logged or put into view arguments). Buttons tagged 0x8000
// to 0x8007 are the screen's function buttons. Every opening is posted.
// Qt main thread only.
namespace ZORVAN {

// What the screen asks of the network settings of the product's interface.
// The screen uses the product's own (ZorvanNetworkSettings on the
// interface that the product information names) unless given another.
class INetworkSettingsAccess {
public:
    virtual ~INetworkSettingsAccess() = default;
    // 0 with the settings as dotted texts; a failure when they cannot be
    // read (outputs then undefined).
    [[nodiscard]] virtual HResult readSettings(bool& isDHCP, QString& address, QString& mask,
                                               QString& gateway) = 0;
    // Asks for the switch to DHCP.
    [[nodiscard]] virtual HResult setDHCP() = 0;
    // Whether a configuration request is still pending.
    [[nodiscard]] virtual bool isBusy() = 0;
};

class View_SettingNetwork : public View_AbstractSetting {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTagFunction = 0x8000;
    static constexpr std::uint32_t kTagIPAddress = 0x8002;
    static constexpr std::uint32_t kTagSubnetMask = 0x8003;
    static constexpr std::uint32_t kTagGateway = 0x8004;
    static constexpr std::uint32_t kTagUnitName = 0x8005;
    static constexpr std::uint32_t kTagPIN = 0x8006;
    static constexpr std::uint32_t kTagRequestDHCP = 0x8007;
    static constexpr int kButtonLockMs = 1000;
    static constexpr const char* kDefaultIPAddress = "192.168.0.2";
    static constexpr const char* kDefaultSubnetMask = "255.255.255.0";
    static constexpr const char* kDefaultGateway = "192.168.0.1";

    View_SettingNetwork(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingNetwork() override;

    // Not owned; null for the product's own settings.
    void setNetworkSettings(INetworkSettingsAccess* settings);
    // Reads the DHCP flag again and sets the buttons, the address boxes and
    // the DHCP-only widget by it.
    void refresh();
    bool isDHCP() const { return m_isDHCP; }
    // Whether slot 2 holds a PIN, and the four mask characters its box
    // shows whatever the PIN's length.
    bool pinIsSet() const;
    QString pinMask() const;

    // Set by the owner that lays the screen out.
    QPointer<UIWidgets::PAButton> dhcpButton;
    QPointer<UIWidgets::PAButton> fixedAddressButton;
    QPointer<QWidget> dhcpOnlyWidget;

public Q_SLOTS:
    void releaseButton(UIWidgets::PAButton* pButton);
    void confirmStateChange(UIWidgets::PAButton* pButton, bool& returnConsumed);
    void paintButtonText(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintButtonIPAddress(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void timeoutButtonDisable();

private:
    INetworkSettingsAccess& settings();
    void openNetworkKeyboard(int index, bool defaults);
    void lockButtons();
    void paintBoxText(UIWidgets::PAWidget& widget, const QString& background, const QString& text);

    INetworkSettingsAccess* m_settings = nullptr;
    bool m_isDHCP = false;
};

}  // namespace ZORVAN
