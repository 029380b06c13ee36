#pragma once

#include "gui_PAWidget.h"

class QPaintEvent;

namespace UIWidgets {
class PAButton;
class PAScrollArea;
}

// The rack screen's navigation bar: module thumbnails in a scroll area. A
// pressed thumbnail blinks alone and is reported with selectedThumb. Which
// thumbnails the bar holds is its owner's to fill (into thumbArea()'s
// content). Qt main thread only.
namespace ZORVAN {

class Widget_AbstractModuleThumb;

class Widget_RackNavigationBar : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    // Makes the scroll area over the whole bar with an empty content.
    explicit Widget_RackNavigationBar(QWidget* parent);
    ~Widget_RackNavigationBar() override;

    UIWidgets::PAScrollArea* thumbArea() const { return m_thumbArea; }

Q_SIGNALS:
    void selectedThumb(ZORVAN::Widget_AbstractModuleThumb* pThumb);

public Q_SLOTS:
    void setOffsetValue(int32_t value);
    void paintBase(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void pressedThumb(UIWidgets::PAButton* pButton);

private:
    UIWidgets::PAScrollArea* m_thumbArea = nullptr;
};

}  // namespace ZORVAN
