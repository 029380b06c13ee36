#pragma once

#include "View_AbstractSetting.h"

#include "gui_PAButton.h"
#include "gui_PAScrollArea.h"

#include <QList>
#include <QPointer>

namespace ZORVAN {

// The DCA assign screen ("View_SettingDCA", "LayerService"): the eight DCA
// buttons at the bottom choose the DCA
// ("/ConsoleStatus/GUI:0/View_SettingDCA:0/SelectedDCA:0"); one button per
// input channel and per effect return (none of the second input block on
// the QZ2) shows and toggles its channel's assignment to that DCA, bound
// through "#SEL_DCA", so choosing another DCA rebinds them all. Qt main
// thread only.
class View_SettingDCA : public View_AbstractSetting {
    Q_OBJECT
public:
    static constexpr std::uint32_t kFirstChannelTag = 100;
    static constexpr std::uint32_t kFirstDCATag = 200;

    View_SettingDCA(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingDCA() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    // The channel buttons in the order they were made, and the DCA buttons.
    const QList<UIWidgets::PAButton*>& channelButtons() const { return m_channelButtons; }
    const QList<UIWidgets::PAButton*>& dcaButtons() const { return m_dcaButtons; }
    UIWidgets::PAScrollArea* channelScroll() const { return m_channelScroll; }
    // The selected DCA (0-7; 0 when unbound).
    int selectedDCA() const;

public Q_SLOTS:
    void paintAllBase(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void pressButtonChannel(UIWidgets::PAButton* button);
    void menuClearDCA();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HResult buildGrid();
    UIWidgets::PAButton* makeButton(QWidget* parent, std::uint32_t tag, const QString& text,
                                    const HVariant& offValue, const HVariant& onValue, const QRect& geometry,
                                    const QString& address);

    QPointer<UIWidgets::PAScrollArea> m_channelScroll;
    QPointer<UIWidgets::PAScrollArea> m_dcaScroll;
    QPointer<UIWidgets::PAWidget> m_channelArea;
    QList<UIWidgets::PAButton*> m_channelButtons;
    QList<UIWidgets::PAButton*> m_dcaButtons;
};

}  // namespace ZORVAN
