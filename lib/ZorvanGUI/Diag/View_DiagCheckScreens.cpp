/*
 * Puts two full-screen operator checks, each sized 800 by 480, on an upper layer and reports a
 * pass or fail for them. The display check steps through pictures and plain colours on mouse
 * presses, then asks for a judgment in a pop-up that covers the view. The touch check collects the
 * drawn touch points in an off-screen pixmap and takes its verdict from its own buttons. Both turn
 * the verdict into 1 or 0 for DeviceControl::diagSendReply and close the layer; the touch check
 * also notifies the diagnostics view. State from an earlier run is reset in onOpen, so a view can
 * be opened again.
 */
#include "View_DiagCheckScreens.h"

#include "DiagScreenSupport.h"
#include "View_TestScreens.h"

#include "ZorvanWidgetFactory.h"

#include "comctrl_DiagCommands.h"

#include "gui_GUISystem.h"
#include "gui_PAButton.h"
#include "gui_Painting.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>

namespace ZORVAN {

namespace {

const char* const kLayerDiagUpper = "LayerDiagUpper";

// All buttons share a size of 50 by 40, so the caller gives only name, tag and position. PASS at x
// 745 ends at 795, and CLEAR at y 435 ends at 475, which leaves the same 5 pixel margin as at the
// left and top.
constexpr ZorvanWidgetDescriptor dcButton(const char* name, std::int32_t tag, int x, int y)
{
    return ZorvanWidgetDescriptor{kZwButton, name,    tag,   x,       y,       50,      40,      nullptr, nullptr,
                                  nullptr,   true,    false, true,    nullptr, nullptr, nullptr, nullptr};
}

// The factory receives only a pointer to this table, so the kZwEnd row must stay last. The tags
// are what pressButton and paintButton switch on.
const ZorvanWidgetDescriptor kTouchTable[] = {
    dcButton("CLEAR", 1, 5, 435),
    dcButton("PASS", 2, 745, 5),
    dcButton("FAIL", 3, 5, 5),
    ZorvanWidgetDescriptor{kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr,
                           nullptr, nullptr, nullptr},
};

}  // namespace

// Patterns 0 to 2 index this array directly and later ones index kColours after subtracting 3. A
// change in either array's length must be matched in paintEvent and in kPatternCount.
const char* const View_DiagLcd::kPictures[3] = {":/Diag/diag_lcd_0", ":/Diag/diag_lcd_1", ":/Diag/diag_lcd_2"};
const char* const View_DiagLcd::kColours[5] = {"white", "red", "green", "blue", "black"};

// ---------------------------------------------------------------------------
// The LCD check

View_DiagLcd::View_DiagLcd(UIWidgets::ViewInfo* info, QWidget* parent) : UIWidgets::View(info, parent)
{
    setObjectName(QStringLiteral("View_DiagLcd"));
    resize(800, 480);
    m_judgment = new Widget_DiagPopupJudgment(this);
    m_judgment->setGeometry(rect());
    (void)connect(m_judgment, &Widget_DiagPopupJudgment::signalPopupResult, this,
                  &View_DiagLcd::slotPopupJudgmentResult);
}

View_DiagLcd::~View_DiagLcd() = default;

HResult View_DiagLcd::onOpen(const QRect& rect, QVariantMap& args)
{
    m_pattern = 0;
    m_judgment->hide();
    // A missing or non-numeric argument leaves this false, and the view's own command id is used
    // instead.
    bool known = false;
    const std::uint32_t id = args.value(QStringLiteral("_Diag_CommandId")).toUInt(&known);
    m_commandId = known ? id : static_cast<std::uint32_t>(kCommandId);
    return UIWidgets::View::onOpen(rect, args);
}

// Moves one pattern on, or opens the judgment pop-up once the last pattern is showing. The index
// then stays put, so the last pattern remains current behind the pop-up. While the pop-up is
// visible the call is refused and changes nothing.
HResult View_DiagLcd::nextPattern()
{
    if (m_judgment->isVisible()) {
        return 0x80000000u;
    }
    if (m_pattern + 1 < kPatternCount) {
        ++m_pattern;
        update();
        return 0;
    }
    (void)m_judgment->setCommandId(m_commandId);
    (void)m_judgment->setMessage(QStringLiteral("Is the display correct?"));
    // The geometry is set again because the view may have been resized since the constructor ran.
    m_judgment->setGeometry(rect());
    m_judgment->show();
    m_judgment->raise();
    return 0;
}

void View_DiagLcd::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (m_pattern < 3) {
        // Black goes down first, so whatever the picture does not cover has a defined colour.
        painter.fillRect(rect(), Qt::black);
        (void)UIWidgets::drawBackground(painter, rect(), 2, QLatin1String(kPictures[m_pattern]));
        return;
    }
    // Pattern 3 gives index 0, white, and pattern 7 gives index 4, black.
    painter.fillRect(rect(), QColor(QLatin1String(kColours[m_pattern - 3])));
}

void View_DiagLcd::mousePressEvent(QMouseEvent* event)
{
    (void)nextPattern();
    event->accept();
}

void View_DiagLcd::slotPopupJudgmentResult(std::uint32_t result, std::uint32_t commandId)
{
    // A reply goes out only when the judged command is this view's own; the layer closes in either
    // case. Any non-zero result is sent as 1.
    if (commandId == static_cast<std::uint32_t>(kCommandId)) {
        (void)DeviceControl::diagSendReply(kCommandId, 0, result != 0 ? 1 : 0, nullptr);
    }
    (void)diagCloseLayer(guiSystem(), kLayerDiagUpper);
}

// ---------------------------------------------------------------------------
// The touch check

View_DiagTouch::View_DiagTouch(UIWidgets::ViewInfo* info, QWidget* parent)
    : UIWidgets::View(info, parent), m_pixmap(800, 480)
{
    setObjectName(QStringLiteral("View_DiagTouch"));
    resize(800, 480);
    m_pixmap.fill(Qt::white);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, widgetTable());
    // This must follow the factory call, since it finds the buttons among the children that
    // already exist.
    for (UIWidgets::PAButton* b : findChildren<UIWidgets::PAButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        (void)connect(b, &UIWidgets::PAButton::pressed, this, &View_DiagTouch::pressButton);
        (void)connect(b, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_DiagTouch::paintButton);
    }
    (void)connect(this, &UIWidgets::PAWidget::delegateTouchEvent, this, &View_DiagTouch::touchEvent);
}

View_DiagTouch::~View_DiagTouch() = default;

const ZorvanWidgetDescriptor* View_DiagTouch::widgetTable()
{
    return kTouchTable;
}

// Searches direct children only and returns null when no button carries the tag.
UIWidgets::PAButton* View_DiagTouch::button(std::uint32_t tag) const
{
    for (UIWidgets::PAButton* b : findChildren<UIWidgets::PAButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (b->tag() == tag) {
            return b;
        }
    }
    return nullptr;
}

HResult View_DiagTouch::onOpen(const QRect& rect, QVariantMap& args)
{
    m_pixmap.fill(Qt::white);
    m_coordinates.clear();
    return UIWidgets::View::onOpen(rect, args);
}

void View_DiagTouch::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pixmap);
}

// Draws into the pixmap rather than onto the widget, so earlier strokes survive a repaint.
// Accepting the event matters: Qt sends no further updates for a touch whose begin event was not
// accepted.
void View_DiagTouch::touchEvent(UIWidgets::PAWidget& /*widget*/, QTouchEvent& event, bool& returnConsumed)
{
    (void)diagDrawTouchPoints(m_pixmap, event, true, this, m_coordinates);
    event.accept();
    returnConsumed = true;
}

void View_DiagTouch::paintButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    if (widget.tag() >= 1 && widget.tag() <= 3) {
        paintNamedButton(widget, Qt::black, returnConsumed);
        return;
    }
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), QColor(QStringLiteral("darkGray")));
    // Leaves the event unconsumed, unlike a handler that takes over the painting completely.
    returnConsumed = false;
}

// CLEAR wipes the drawing and keeps the check open, while PASS and FAIL end it. Tag 2 replies 1
// and tag 3 replies 0; other tags are ignored.
void View_DiagTouch::pressButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    const std::uint32_t tag = pButton->tag();
    if (tag == 1) {
        m_pixmap.fill(Qt::white);
        update();
        return;
    }
    if (tag != 2 && tag != 3) {
        return;
    }
    UIWidgets::IGUISystem* gui = guiSystem();
    (void)diagCloseLayer(gui, kLayerDiagUpper);
    (void)DeviceControl::diagSendReply(kCommandId, 0, tag == 2 ? 1 : 0, nullptr);
    // After the layer is closed, the diagnostics view is told to take the focus back, which needs
    // a GUI system to deliver the notification.
    if (gui != nullptr) {
        (void)gui->notifyView(QVariantMap{{QStringLiteral("_Diag_Event"), QStringLiteral("SET_FOCUS_DIAG_VIEW")}},
                              QStringLiteral("LayerDiag"), QStringLiteral("View_Diag"), true);
    }
}

}  // namespace ZORVAN
