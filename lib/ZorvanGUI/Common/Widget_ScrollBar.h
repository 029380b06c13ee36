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
//
// The knob stays inside the bar whatever its size: across the bar it is as
// thick as asked, never thicker than the bar; along it, at least kMinKnob
// (half the bar on a bar shorter than twice that) and at most the bar less
// the slider's shortest travel, so it still reaches both ends. A bar laid
// out again (resized) fits its knob to the new size.
// Qt main thread.
class Widget_ScrollBar : public UIWidgets::PASlider2 {
    Q_OBJECT
public:
    static constexpr int kMinKnob = 30;
    // The length of the knob on a bar of barLength pixels showing the share
    // visible / content of the buddy (content 0: all of it).
    static int knobLengthFor(int barLength, int visible, int content);

    // knobSize is the knob's size across the bar; 0 or less: the bar's own
    // thickness.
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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void connectBuddy();
    void updateKnobLength();
    int along(const QWidget* w) const;
    // The knob's size across the bar: the size asked for, at most the bar's
    // thickness.
    int knobThickness() const;

    QPointer<UIWidgets::PAScrollArea> m_buddy;
    QMetaObject::Connection m_offsetConnection;
    QMetaObject::Connection m_resizeConnection;
    int m_knobThickness = 0;  // asked for; 0: the bar's thickness
};

}  // namespace ZORVAN
