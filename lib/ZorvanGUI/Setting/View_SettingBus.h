#pragma once

#include "View_AbstractSetting.h"

#include "ZorvanMMSLinkControl.h"
#include "mmsf_FieldCollection.h"

#include <QPointer>

namespace UIWidgets {
class PAButton;
class PAWidget;
}

namespace ZORVAN {

// The bus setup page ("View_SettingBus", "LayerService"): for every AUX
// pair and matrix pair, one stereo bus or two mono buses ("Stereo" /
// "Mono x2", through the link control), every AUX pair's send point (50 pre
// EQ, 100 pre fader) and pan link, and the mono bus's level link to the
// stereo bus. Relations and pan links changed elsewhere move the buttons of
// the pair's even channel. Qt main thread only.
class View_SettingBus : public View_AbstractSetting {
    Q_OBJECT
public:
    View_SettingBus(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingBus() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult title(QString& out) const override;
    HResult focusFirstWidget() override;

    // The pair or pan-link channel of a row button's tag (invalid for other
    // tags); wantStereo tells what a pair button asks for.
    static ZorvanChInfo channelOfTag(std::int32_t tag, bool* wantStereo = nullptr);
    // The row button with the tag, or null.
    UIWidgets::PAButton* rowButton(std::int32_t tag) const;
    UIWidgets::PAWidget* scrollContent() const { return m_scrollContent; }

    HResult refreshPairButtons();
    HResult refreshPanLinkButtons(bool stereo);

public Q_SLOTS:
    void releasedButtonPanLink(UIWidgets::PAButton* button);
    void releasedButtonStLink(UIWidgets::PAButton* button);
    void confirmStateChange(UIWidgets::PAButton* button, bool& ok);
    void paintContent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& consumed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HResult connectButtons();
    void setButton(std::int32_t tag, bool on, bool confirm);

    MMSFUNC::FieldCollectionForQZ m_fieldCollection;
    ZorvanMMSLinkControl m_linkControl;
    QPointer<UIWidgets::PAWidget> m_scrollContent;
};

}  // namespace ZORVAN
