#pragma once

// The developer test screens on "LayerHelp": the fader test (every
// channel's on switch, pan, level and fader side by side in a scrolling
// row of 62 strips), the image viewer test, the LCD test (a frame counter
// stepping through test patterns) and the touch drawing test (a dot for
// every finger). The setting menus ask for them by name; the editor
// registers no view holder, so only test hosts build them. Every close
// action closes "LayerHelp". Qt main thread only.

#include "ZorvanWidgetDescriptor.h"

#include "gui_ValueMapper.h"
#include "gui_View.h"

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <vector>

class QPaintEvent;
class QTouchEvent;

namespace UIWidgets {
class HUIEncoderEvent;
class PAButton;
class PAWidget;
}  // namespace UIWidgets

namespace ZORVAN {

class View_TestFader : public UIWidgets::View {
    Q_OBJECT
public:
    static constexpr int kStripCount = 62;
    // The widgets of a strip, in the order stripWidget takes.
    enum StripPart : int { kOn = 0, kPan = 1, kLevel = 2, kFader = 3, kNominal = 4, kName = 5, kPartCount = 6 };

    View_TestFader(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_TestFader() override;

    static const ZorvanWidgetDescriptor* widgetTable();
    // "InputChannel:0" .. "StMix:7" for strips 0..61; empty out of range.
    static QString channelOf(int strip);

    // A widget of a strip; null out of range.
    UIWidgets::PAWidget* stripWidget(int strip, StripPart part) const;
    UIWidgets::PAWidget* topWidget(const char* name) const;

public Q_SLOTS:
    void paintBackground(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintPan(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void encoderPan(UIWidgets::PAWidget& widget, UIWidgets::HUIEncoderEvent& event, bool& returnConsumed);
    void paintName(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void pressButton(UIWidgets::PAButton* pButton);
    void paintButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

private:
    UIWidgets::ValueMapper m_mapper;
    std::vector<UIWidgets::PAWidget*> m_strips[kStripCount];
};

class View_TestImageViewer : public UIWidgets::View {
    Q_OBJECT
public:
    View_TestImageViewer(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_TestImageViewer() override;

    static const ZorvanWidgetDescriptor* widgetTable();
    // The items shown; the button reads "Close" while there are none.
    QStringList items;

protected Q_SLOTS:
    void paintButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void pressButton(UIWidgets::PAButton* pButton);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class View_TestLcd : public UIWidgets::View {
    Q_OBJECT
public:
    // The patterns the frames step through: three pictures, then five
    // colours.
    static constexpr int kPatternCount = 8;
    static constexpr int kFramePeriodMs = 1000;

    View_TestLcd(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_TestLcd() override;

    static const ZorvanWidgetDescriptor* widgetTable();
    std::uint32_t frameCounter() const { return m_frameCounter; }
    bool timerRunning() const { return m_timer.isActive(); }

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onClose() override;

protected Q_SLOTS:
    void onTimer();
    void paintButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void pressButton(UIWidgets::PAButton* pButton);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint32_t m_frameCounter = 0;
    QTimer m_timer;
};

class View_TestTouchDraw : public UIWidgets::View {
    Q_OBJECT
public:
    View_TestTouchDraw(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_TestTouchDraw() override;

    static const ZorvanWidgetDescriptor* widgetTable();
    const QPixmap& pixmap() const { return m_pixmap; }
    // The position the box shows, "(x,y)"; empty before the first dot.
    const QString& coordinateText() const { return m_coordinates; }

protected Q_SLOTS:
    void touchEvent(UIWidgets::PAWidget& widget, QTouchEvent& event, bool& returnConsumed);
    void paintButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void pressButton(UIWidgets::PAButton* pButton);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixmap;
    QString m_coordinates;
};

// The buttons of a table's widget drawn as the developer screens draw them:
// dark grey with the button's object name centred in the colour given. For
// a widget that is no button returnConsumed is cleared.
void paintNamedButton(UIWidgets::PAWidget& widget, const QColor& textColour, bool& returnConsumed);

}  // namespace ZORVAN
