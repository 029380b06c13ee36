#pragma once

#include "View_AbstractSetting.h"

#include "gui_PAButton.h"
#include "gui_PAScrollArea.h"

#include <QList>
#include <QPointer>

namespace ZORVAN {

// The DCA assign screen ("View_SettingDCA", "LayerService", titled "DCA
// ASSIGN"): the eight DCA keys at the bottom choose the DCA
// ("/ConsoleStatus/GUI:0/View_SettingDCA:0/SelectedDCA:0"); one button per
// input channel and per effect return (none of the second input block on
// the QZ2) shows and toggles its channel's assignment to that DCA, bound
// through "#SEL_DCA", so choosing another DCA rebinds them all. The keys
// wear the console's key faces (lit for a member and for the chosen DCA),
// the grid scrolls in a dark well with its scroll bar at its right, and the
// DCA row stands on a dark band. Qt main thread only.
class View_SettingDCA : public View_AbstractSetting {
    Q_OBJECT
public:
    static constexpr std::uint32_t kFirstChannelTag = 100;
    static constexpr std::uint32_t kFirstDCATag = 200;
    // The grid of 8 keys of 85 pixels with its margins, centred, and its
    // scroll bar.
    static constexpr int kGridWidth = 700;
    static constexpr int kGridX = 50;
    static constexpr int kScrollBarX = 758;
    // The key faces (pictures of the keys' size) and their words' font.
    static constexpr const char* kKeyOff = ":/Setting/DCA/dca_bt_off";
    static constexpr const char* kKeyOffPressed = ":/Setting/DCA/dca_bt_off_handled";
    static constexpr const char* kKeyOn = ":/Setting/DCA/dca_bt_on";
    static constexpr const char* kKeyOnPressed = ":/Setting/DCA/dca_bt_on_handled";
    static constexpr std::int32_t kKeyFont = 13;
    // The title picture ("DCA ASSIGN").
    static constexpr const char* kTitlePicture = ":/Setting/Background/stt_ttl_dca_assign";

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
    QPointer<UIWidgets::PAWidget> m_scrollBar;
    QList<UIWidgets::PAButton*> m_channelButtons;
    QList<UIWidgets::PAButton*> m_dcaButtons;
};

}  // namespace ZORVAN
