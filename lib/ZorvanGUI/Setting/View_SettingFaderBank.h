#pragma once

#include "View_AbstractSetting.h"

#include "Widget_ChNamePlate.h"

#include "gui_PAScrollArea.h"

#include <QList>
#include <QPointer>

#include <cstdint>

namespace ZORVAN {

// The custom fader bank screen ("View_SettingFaderBank", "LayerService"):
// the strips of the bank in a row at the bottom (16 on the QZ2, 24 on the
// QZ4, 32 on the others), one of them selected
// ("/ConsoleStatus/GUI:0/View_SettingFaderBank:0/Bank:0/SelectedFader:0"),
// and above them a grid of channel buttons bound through
// "#SEL_FADER_SOURCE" to the selected strip's source, so the button of that
// strip's channel is lit and a press makes it the source. "ROLL OUT" fills
// the empty strips below the selected one up to the previous "ROLL OUT"
// strip (asking first when one of them holds a channel); "Clear All" asks
// to clear the bank. Qt main thread only.
class View_SettingFaderBank : public View_AbstractUserSetting {
    Q_OBJECT
public:
    static constexpr int kStripStep = 92;
    static constexpr int kStripPage = 736;
    static constexpr std::uint32_t kCustomFaderBankFunction = 19;

    View_SettingFaderBank(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingFaderBank() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult title(QString& out) const override;
    HResult focusFirstWidget() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Strips of the bank on a model (product model code).
    static int stripCountOf(std::uint32_t model);
    // The source address of strip index on a model.
    static QString stripAddress(std::uint32_t model, int index);

    int stripCount() const { return m_stripCount; }
    // The selected strip (0 when unbound).
    int selectedStrip() const;
    // Strip i's source code (0 when it does not resolve).
    std::uint32_t stripSource(int index) const;
    const QList<Widget_ChNamePlate*>& channelButtons() const { return m_channelButtons; }
    const QList<Widget_ChNamePlate*>& stripButtons() const { return m_stripButtons; }
    UIWidgets::PAScrollArea* pickerScroll() const { return m_pickerScroll; }
    UIWidgets::PAScrollArea* stripScroll() const { return m_stripScroll; }

public Q_SLOTS:
    void stateChangedButtonChannel(UIWidgets::PAButton* button);
    void menuClearBank();

private:
    HResult build();
    void refreshPermission();
    void setStripSource(int index, std::uint32_t code);

    QPointer<UIWidgets::PAScrollArea> m_pickerScroll;
    QPointer<UIWidgets::PAScrollArea> m_stripScroll;
    QPointer<UIWidgets::PAWidget> m_pickerArea;
    QPointer<UIWidgets::PAWidget> m_stripArea;
    QPointer<UIWidgets::PAWidget> m_scrollBar;
    std::uint32_t m_model = 0;
    int m_stripCount = 32;
    QList<Widget_ChNamePlate*> m_channelButtons;
    QList<Widget_ChNamePlate*> m_stripButtons;
};

}  // namespace ZORVAN
