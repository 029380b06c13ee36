#pragma once

#include "View_AbstractService.h"

#include <QList>

#include <cstdint>

class QPaintEvent;

namespace UIWidgets {
class PAButton;
class PAWidget;
}  // namespace UIWidgets

namespace ZORVAN {

class Widget_AutoMixerChBase;
class Widget_FocusableLabel;
struct ZorvanWidgetDescriptor;

// "View_ServiceAutoMixer" of "LayerLibrary": the automatic microphone mixer
// of input channels 1 to 8, one column each (Widget_AutoMixerChBase), and
// the bypass switches of groups a and b. Tapping a focused weight opens
// "View_KeyboardAutoMixerWeight" on that channel's weight. Service number 0
// (no tool-bar tab). Qt main thread only.
class View_ServiceAutoMixer : public View_AbstractService {
    Q_OBJECT
public:
    static constexpr int kColumns = 8;
    static constexpr const char* kSelectedChannelAddress = "/ConsoleSetup/Common:0/SelectedCH:0";

    View_ServiceAutoMixer(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ServiceAutoMixer() override;

    HResult onRefresh() override;
    HResult title(QString& out) const override;
    // Focuses the weight of the selected input (1 to 8), else the first.
    HResult focusFirstWidget() override;
    HResult setFocusTo(QWidget* widget) override;

    static const ZorvanWidgetDescriptor* viewTable();
    // The rectangle the bypass buttons' face is drawn in, for a button size.
    static QRect groupButtonFaceRect(const QSize& size);
    const QList<Widget_FocusableLabel*>& weightLabels() const { return m_weightLabels; }
    Widget_AutoMixerChBase* column(int index) const;

public Q_SLOTS:
    HResult openKeyboard(ZORVAN::Widget_FocusableLabel* label);
    void paintGroupButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Widget_FocusableLabel*> m_weightLabels;
    QList<Widget_AutoMixerChBase*> m_columns;
};

}  // namespace ZORVAN
