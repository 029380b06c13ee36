#pragma once

#include "gui_PAScrollArea.h"
#include "gui_PASlider2.h"

#include <QMetaObject>
#include <QPointer>
#include <QRect>

namespace ZORVAN {

// The thin scroll bar beside the console's lists and tables: a framework
// slider bound to no parameter that follows a buddy scroll area (or table).
// The knob's length shows the visible share of the buddy's content, its
// place the buddy's offset; dragging the knob scrolls the buddy. The bar
// holds the buddy weakly: a buddy that goes away leaves the bar idle.
// Qt main thread.
class Widget_ScrollBar : public UIWidgets::PASlider2 {
    Q_OBJECT
public:
    static constexpr int kMinKnob = 30;

    Widget_ScrollBar(QWidget* parent, int holdTime, const QRect& geometry, int orientation, int knobSize,
                     UIWidgets::PAScrollArea* buddy);
    ~Widget_ScrollBar() override;

    // Follows another buddy (null: none). Only this bar's own connections
    // to the old buddy are cut. The knob length is right at once, its place
    // at the buddy's next offset or content change. Answers 0.
    HResult setBuddy(UIWidgets::PAScrollArea* buddy);
    UIWidgets::PAScrollArea* buddy() const { return m_buddy.data(); }

    void paintBackground(QPainter& painter) override;
    // The knob face the widget table gave (setKnobStyle) when it names a
    // background or an icon; otherwise the plain scroll bar knob picture.
    void paintKnob(QPainter& painter) override;
    bool hasKnobFace() const;
    // Where the knob stands, in the bar's coordinates.
    QRect knobArea() const;

public Q_SLOTS:
    void offsetChangedFromBuddy();
    void contentResizedBuddy();
    void offsetChangedOwn();

private:
    void connectBuddy();
    void updateKnobLength();
    int along(const QWidget* w) const;

    QPointer<UIWidgets::PAScrollArea> m_buddy;
    QMetaObject::Connection m_offsetConnection;
    QMetaObject::Connection m_resizeConnection;
};

}  // namespace ZORVAN
