#pragma once

#include "View_AbstractSetting.h"

#include "ZorvanWidgetDescriptor.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>

namespace UIWidgets {
class PAButton;
}

// The console's brightness setting screen, present as its widget tables
// (the standard layout and the QZ-RACK layout) and the handlers of its
// power-saving pull-down: the editor builds and opens no brightness screen.
// The owner binds view parameter slot 2 to the power-saving time (unsigned
// 16 bits; 65535 stands for "off") and fills the choices: their texts in
// display order and each text's value. Qt main thread only.
namespace ZORVAN {

class Widget_PopupMenu;

class View_SettingBrightness : public View_AbstractUserSetting {
    Q_OBJECT
public:
    static constexpr std::uint32_t kPowerSavingFallback = 0xFFFF;

    View_SettingBrightness(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingBrightness() override;

    static const ZorvanWidgetDescriptor* standardTable();
    static const ZorvanWidgetDescriptor* rackTable();

    // Opens the choices below the pull-down button on the current one;
    // 0x80000000 without the button.
    HResult openPowerSavingPopup();

    Widget_PopupMenu* powerSavingPopup = nullptr;
    QWidget* powerSavingButton = nullptr;
    QMap<QString, QVariant> powerSavingValues;
    QStringList powerSavingTexts;

public Q_SLOTS:
    void releasePowerSavingTimeButton(UIWidgets::PAButton* button);
    // Stores the choice of that index: its value, 65535 when the low 16 bits
    // are 0; nothing for an index outside the texts.
    void selectPowerSavingTimePopup(int32_t selectedIndex);
};

}  // namespace ZORVAN
