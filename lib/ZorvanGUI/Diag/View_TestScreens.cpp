/*
 * Provides four manual test screens: channel strips with faders, an image viewer, a cycling
 * display test and a touch drawing area. Each builds its child widgets from a descriptor table
 * through the widget factory and then connects their paint and press signals to its own slots. The
 * strip widgets are bound to mixing parameters, so their values travel through the model, and the
 * slots add only custom painting, pan steps and the reset to nominal. The display test is driven
 * by a timer that runs from open to close, while the drawing test keeps its picture in a pixmap
 * that touches change and paint events copy out. All four leave by closing the same layer.
 */
#include "View_TestScreens.h"

#include "DiagScreenSupport.h"

#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PanelEvents.h"
#include "gui_Painting.h"

#include <QPainter>
#include <QPen>
#include <QTouchEvent>

#include <deque>
#include <string>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::ScrollAreaProperty;
using UIWidgets::SliderStateProperty;
using UIWidgets::StateProperty;

const char* const kLayerHelp = "LayerHelp";

// Takes only the fields that differ between these screens and fixes the rest. Children default to
// null, so a record without a child table can leave the last argument out.
ZorvanWidgetDescriptor tsRecord(std::uint32_t type, const char* name, std::int32_t tag, int x, int y, int w, int h,
                                const char* address, bool clickable, bool focusable, const void* look,
                                const ZorvanWidgetDescriptor* children = nullptr)
{
    return ZorvanWidgetDescriptor{type,  name,      tag,  x,       y,       w,    h,        address, nullptr,
                                  nullptr, clickable, focusable, true, nullptr, nullptr, look, children};
}

// Needed at the end of every table, nested child tables included, because only a pointer is handed
// on and never a length.
ZorvanWidgetDescriptor tsEnd()
{
    return tsRecord(kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, false, false, nullptr);
}

struct ChannelRange {
    const char* kind;
    int count;
};
// The order decides which channel a strip shows. The counts add up to 62: inputs take strips 0 to
// 39, stereo inputs 40 to 43, Stereo 44 and 45, Mix 46 to 53 and StMix 54 to 61.
const ChannelRange kChannels[] = {{"InputChannel", 40}, {"StInChannel", 4}, {"Stereo", 2}, {"Mix", 8}, {"StMix", 8}};

const FaceProperty kPanelFace = {HVariant(std::int32_t(0)), 1, "black"};
const LabelProperty kTopLabelEmpty = {false, 0, "white", 0x84, "", HVariant(std::int32_t(0)), 1, "#666666"};
const LabelProperty kTopLabelSendTo = {false, 0, "white", 0x84, "SEND TO", HVariant(std::int32_t(0)), 1, "#666666"};
const ScrollAreaProperty kMainScroll = {1, 592, 300};
// Value 0 pairs white text with the off picture, and value 1 pairs dark text with the on picture.
const ButtonStateProperty kOnButton = {
    0,
    true,
    "ON",
    0x84,
    2,
    {StateProperty{HVariant(std::int32_t(0)), 0, "#ffffff", nullptr, nullptr, 3, ":/Common/Button/bt_main_off",
                   ":/Common/Button/bt_main_off_handled"},
     StateProperty{HVariant(std::int32_t(1)), 0, "#3d3d3d", nullptr, nullptr, 3, ":/Common/Button/bt_main_on",
                   ":/Common/Button/bt_main_on_handled"}},
    300};
const ButtonStateProperty kNominalButton = {
    2,
    true,
    "Nomi",
    0x84,
    2,
    {StateProperty{HVariant(std::int32_t(0)), 0, "#ffffff", nullptr, nullptr, 3, ":/Common/Button/bt_main_off",
                   ":/Common/Button/bt_main_off_handled"},
     StateProperty{HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
    300};
const FaceProperty kPanFace = {HVariant(std::int32_t(0)), 1, "darkgray"};
const LabelProperty kLevelLabel = {true, 0, "white", 0x84, "", HVariant(std::int32_t(0)), 1, "#000000"};
const LabelProperty kNameLabel = {false, 0, "white", 0x84, "", HVariant(std::int32_t(0)), 1, "#000000"};
const SliderStateProperty kFaderSlider = {
    2,
    FaceProperty{HVariant(std::int32_t(0)), 2, ":/Common/Slider/sld_bar_main_v_fg"},
    FaceProperty{HVariant(std::int32_t(0)), 2, ":/Common/Slider/sld_bar_main_v_bg"},
    44,
    46,
    300,
    false,
    1.0f,
    StateProperty{HVariant(std::int32_t(0)), 0, "white", nullptr, nullptr, 2, ":/Common/Slider/sld_knob_dot",
                  ":/Common/Slider/sld_knob_dot_handled"},
    true,
    "",
    0x84,
    true,
    1,
    0,
    false};

// The fader test's table, built once into storage that lives as long as
// the program (the widgets keep the text pointers).
class FaderTestTable {
public:
    // Tables are filled from the inside out: a parent record stores the address of its child
    // table's first element, and a later push_back on that child vector could move its storage and
    // leave the stored address dangling.
    FaderTestTable()
    {
        m_top.push_back(tsRecord(kZwLabel, nullptr, 0, 12, 4, 215, 40, nullptr, false, false, &kTopLabelEmpty));
        m_top.push_back(tsRecord(kZwLabel, nullptr, 0, 16, 14, 80, 24, nullptr, false, false, &kTopLabelEmpty));
        m_top.push_back(tsRecord(kZwLabel, nullptr, 0, 128, 14, 90, 24, nullptr, false, false, &kTopLabelSendTo));
        m_top.push_back(tsEnd());
        // Each strip adds six records, all tagged with the strip number. The constructor of
        // View_TestFader groups the created widgets by that tag, and stripWidget() then picks a
        // part by its place in the group, so the order of these records has to agree with
        // StripPart.
        for (int k = 0; k < View_TestFader::kStripCount; ++k) {
            const std::string channel = "/Mixing/" + View_TestFader::channelOf(k).toStdString();
            const char* on = str(channel + "/Fader:0/On:0");
            const char* pan = str(channel + "/ToStereo:0/Pan:0");
            // Three widgets share this address: the level label, the slider and the NOMINAL
            // button. That is how a press on NOMINAL reaches the other two without any direct
            // connection.
            const char* level = str(channel + "/Fader:0/Level:0");
            // Strips are 74 pixels apart, starting at 28: strip 0 stands at 28, strip 1 at 102 and
            // strip 39 at 2914.
            const int x0 = 28 + 74 * k;
            m_strips.push_back(tsRecord(kZwButton, nullptr, k, x0, 10, 54, 40, on, true, false, &kOnButton));
            m_strips.push_back(tsRecord(kZwBase, "PAN", k, x0 + 2, 65, 49, 17, pan, true, true, &kPanFace));
            m_strips.push_back(tsRecord(kZwLabel, nullptr, k, x0 + 2, 90, 49, 20, level, false, false, &kLevelLabel));
            m_strips.push_back(tsRecord(kZwSlider, nullptr, k, x0 + 2, 115, 44, 270, level, true, true, &kFaderSlider));
            m_strips.push_back(tsRecord(kZwButton, "NOMINAL", k, x0, 395, 54, 40, level, true, false, &kNominalButton));
            m_strips.push_back(tsRecord(kZwLabel, "NAME", k, x0 - 2, 450, 58, 25, nullptr, false, false, &kNameLabel));
        }
        m_strips.push_back(tsEnd());
        // The width 4764 is a literal equal to 28 plus 64 steps of 74. It does not follow
        // kStripCount or the strip spacing, so a change to either has to be checked against it.
        m_content.push_back(
            tsRecord(kZwBase, "BASE_MAIN_CONTENT", 0, 0, 0, 4764, 480, nullptr, true, false, &kPanelFace, m_strips.data()));
        m_content.push_back(tsEnd());
        m_table.push_back(tsRecord(kZwBase, "BASE_TOP", 0, 0, 50, 620, 50, nullptr, true, false, &kPanelFace, m_top.data()));
        m_table.push_back(
            tsRecord(kZwScrollArea, "BASE_MAIN", 0, 0, 0, 620, 480, nullptr, true, false, &kMainScroll, m_content.data()));
        // The record has no look of its own; paintButton() draws the face and takes the caption
        // from the name "BACK", which pressButton() also compares.
        m_table.push_back(tsRecord(kZwButton, "BACK", 0, 745, 5, 50, 40, nullptr, true, false, nullptr));
        m_table.push_back(tsEnd());
    }
    const ZorvanWidgetDescriptor* table() const { return m_table.data(); }

private:
    // Keeps a copy of the text and returns a pointer into that copy, since the joined strings in
    // the constructor are temporaries that die at the end of their statements.
    const char* str(const std::string& text)
    {
        m_strings.push_back(text);
        return m_strings.back().c_str();
    }
    // Must stay a container that does not move its elements when it grows at the end. In a vector,
    // a reallocation would move the strings, and short ones held inside the string object would
    // change address, which would break pointers already stored in the records.
    std::deque<std::string> m_strings;
    // These four vectors hold the records themselves and point into one another, so they must not
    // be changed once the constructor is done.
    std::vector<ZorvanWidgetDescriptor> m_top;
    std::vector<ZorvanWidgetDescriptor> m_strips;
    std::vector<ZorvanWidgetDescriptor> m_content;
    std::vector<ZorvanWidgetDescriptor> m_table;
};

const ZorvanWidgetDescriptor kImageViewerTable[] = {
    tsRecord(kZwButton, "Close", 0, 745, 5, 50, 40, nullptr, true, false, nullptr),
    tsEnd(),
};
// The button lies in the top right corner but is never drawn: paintButton() of the display test
// leaves its area showing the pattern.
const ZorvanWidgetDescriptor kLcdTable[] = {
    tsRecord(kZwButton, "Close", 0, 745, 5, 50, 40, nullptr, true, false, nullptr),
    tsEnd(),
};
// The names serve as captions, while pressButton() and paintButton() choose by tag, so a caption
// can change freely but a tag cannot.
const ZorvanWidgetDescriptor kTouchDrawTable[] = {
    tsRecord(kZwButton, "Clear", 1, 5, 5, 50, 40, nullptr, true, false, nullptr),
    tsRecord(kZwButton, "Back", 2, 745, 5, 50, 40, nullptr, true, false, nullptr),
    tsEnd(),
};

// Builds the table into the view and connects every button's press and
// paint to the view's slots.
template <class V, class Paint, class Press>
void buildTestScreen(V* view, const ZorvanWidgetDescriptor* table, Paint paint, Press press)
{
    // The meta-object gives the qualified class name, and the part after the last "::" is kept:
    // "ZORVAN::View_TestLcd" becomes "View_TestLcd".
    view->setObjectName(QString::fromLatin1(V::staticMetaObject.className()).section(QLatin1String("::"), -1));
    view->resize(800, 480);
    ZorvanWidgetFactory factory;
    (void)factory.create(view, table);
    // Direct children are enough because the tables passed in here are flat; a button nested in a
    // panel would stay unconnected.
    for (UIWidgets::PAButton* b : view->template findChildren<UIWidgets::PAButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        (void)QObject::connect(b, &UIWidgets::PAButton::pressed, view, press);
        (void)QObject::connect(b, &UIWidgets::PAWidget::delegatePaintEvent, view, paint);
    }
}

}  // namespace

// The widget's object name is its caption, so renaming a widget changes what the operator reads.
// Setting the flag reports the paint event as handled.
void paintNamedButton(UIWidgets::PAWidget& widget, const QColor& textColour, bool& returnConsumed)
{
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), QColor(QStringLiteral("darkGray")));
    painter.setPen(textColour);
    painter.drawText(widget.rect(), 0x84, widget.objectName());
    returnConsumed = true;
}

// ---------------------------------------------------------------------------
// The fader test

View_TestFader::View_TestFader(UIWidgets::ViewInfo* info, QWidget* parent) : UIWidgets::View(info, parent)
{
    setObjectName(QStringLiteral("View_TestFader"));
    resize(800, 480);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, widgetTable());
    using UIWidgets::PAButton;
    using UIWidgets::PAWidget;
    // The search is recursive because BASE_MAIN_CONTENT lies inside the scroll area and is not a
    // direct child of the view.
    for (const char* name : {"BASE_TOP", "BASE_MAIN_CONTENT"}) {
        if (PAWidget* panel = findChild<PAWidget*>(QLatin1String(name))) {
            (void)connect(panel, &PAWidget::delegatePaintEvent, this, &View_TestFader::paintBackground);
        }
    }
    // The cast yields null for a missing widget as well as for one of another type, so both cases
    // skip the connections.
    if (auto* back = qobject_cast<PAButton*>(topWidget("BACK"))) {
        (void)connect(back, &PAButton::pressed, this, &View_TestFader::pressButton);
        (void)connect(back, &PAWidget::delegatePaintEvent, this, &View_TestFader::paintButton);
    }
    if (PAWidget* content = findChild<PAWidget*>(QStringLiteral("BASE_MAIN_CONTENT"))) {
        // Sorts the children of the content panel into strips by tag. Only PAN, NAME and NOMINAL
        // need slots here; the ON button, the level label and the slider have no object name and
        // work through their bound parameters alone.
        for (QObject* child : content->children()) {
            auto* w = qobject_cast<PAWidget*>(child);
            // The tag becomes an array index below, so children that are no PAWidget or whose tag
            // lies beyond the last strip are passed over.
            if (w == nullptr || w->tag() >= static_cast<std::uint32_t>(kStripCount)) {
                continue;
            }
            // Appending keeps the order of the child list, and stripWidget() depends on that
            // order.
            m_strips[w->tag()].push_back(w);
            const QString name = w->objectName();
            if (name == QLatin1String("PAN")) {
                (void)connect(w, &PAWidget::delegatePaintEvent, this, &View_TestFader::paintPan);
                (void)connect(w, &PAWidget::delegatePanelEncoderEvent, this, &View_TestFader::encoderPan);
            } else if (name == QLatin1String("NAME")) {
                (void)connect(w, &PAWidget::delegatePaintEvent, this, &View_TestFader::paintName);
            } else if (name == QLatin1String("NOMINAL")) {
                (void)connect(qobject_cast<PAButton*>(w), &PAButton::pressed, this, &View_TestFader::pressButton);
            }
        }
    }
}

View_TestFader::~View_TestFader() = default;

const ZorvanWidgetDescriptor* View_TestFader::widgetTable()
{
    // Built on the first call, and later calls return the same pointer, so several views can share
    // one table.
    static const FaderTestTable table;
    return table.table();
}

// Walks the ranges while adding up their sizes. Strip 41 is not below 40, so first becomes 40; 41
// lies in 40 to 43 and gives "StInChannel:1". Strip 46 gives "Mix:0". A negative index or one
// above 61 matches no range and gives an empty string.
QString View_TestFader::channelOf(int strip)
{
    int first = 0;
    for (const ChannelRange& range : kChannels) {
        if (strip >= first && strip < first + range.count) {
            return QStringLiteral("%1:%2").arg(QLatin1String(range.kind)).arg(strip - first);
        }
        first += range.count;
    }
    return QString();
}

// A strip counts only when all its parts were found. With one missing, the later parts would have
// moved up and an index would name the wrong widget, so the result is null instead.
UIWidgets::PAWidget* View_TestFader::stripWidget(int strip, StripPart part) const
{
    if (strip < 0 || strip >= kStripCount || part < 0 || part >= kPartCount ||
        m_strips[strip].size() != static_cast<std::size_t>(kPartCount)) {
        return nullptr;
    }
    return m_strips[strip][static_cast<std::size_t>(part)];
}

// Looks only at direct children such as "BACK" or "BASE_TOP"; names used inside the strips are not
// found this way.
UIWidgets::PAWidget* View_TestFader::topWidget(const char* name) const
{
    return findChild<UIWidgets::PAWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

void View_TestFader::paintBackground(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), Qt::black);
    returnConsumed = true;
}

void View_TestFader::paintPan(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), Qt::darkGray);
    if (ModelFramework::IModelData* data = widget.modelData(0)) {
        // The largest position is the width minus one, which for the 49-pixel widget is 48, its
        // last column.
        const int p = m_mapper.index(data, widget.expression(0), widget.width() - 1);
        // The line turns red at value 0, so the centre setting stands out from all others, which
        // are white.
        painter.setPen(QPen(QBrush(widget.intValue(0) == 0 ? Qt::red : Qt::white), 3.0, Qt::SolidLine,
                            Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(p, 0, p, widget.height() - 1);
    }
    if (widget.hasFocus()) {
        painter.setPen(QPen(QBrush(Qt::green), 3.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        // drawRect() puts the right and bottom lines one pixel beyond the rectangle given. For 49
        // by 17 pixels the corner (47, 15) therefore places them on column 48 and row 16, still
        // inside the widget.
        painter.drawRect(QRect(QPoint(0, 0), QPoint(widget.width() - 2, widget.height() - 2)));
    }
    returnConsumed = true;
}

// An unbound widget ignores the encoder. Otherwise the mapper changes the parameter from the
// event's delta and speed, with 1 instead of 2 as its next argument while shift is set.
void View_TestFader::encoderPan(UIWidgets::PAWidget& widget, UIWidgets::HUIEncoderEvent& event,
                                bool& /*returnConsumed*/)
{
    ModelFramework::IModelData* data = widget.modelData(0);
    if (data == nullptr) {
        return;
    }
    (void)m_mapper.step(data, widget.expression(0), event.delta, event.speed, event.shift ? 1 : 2, 0);
}

void View_TestFader::paintName(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    paintNamedButton(widget, Qt::white, returnConsumed);
}

void View_TestFader::paintButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    paintNamedButton(widget, Qt::white, returnConsumed);
}

// One slot serves BACK and the NOMINAL button of every strip, told apart by object name. NOMINAL
// writes 0 to the level its own button is bound to, so no strip number is needed, and an unbound
// button does nothing.
void View_TestFader::pressButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    const QString name = pButton->objectName();
    if (name == QLatin1String("BACK")) {
        (void)diagCloseLayer(guiSystem(), kLayerHelp);
    } else if (name == QLatin1String("NOMINAL") && pButton->modelData(0) != nullptr) {
        (void)pButton->setValue(HVariant(std::int32_t(0)), 0);
    }
}

// ---------------------------------------------------------------------------
// The image viewer test

View_TestImageViewer::View_TestImageViewer(UIWidgets::ViewInfo* info, QWidget* parent) : UIWidgets::View(info, parent)
{
    buildTestScreen(this, widgetTable(), &View_TestImageViewer::paintButton, &View_TestImageViewer::pressButton);
}

View_TestImageViewer::~View_TestImageViewer() = default;

const ZorvanWidgetDescriptor* View_TestImageViewer::widgetTable()
{
    return kImageViewerTable;
}

// An empty list leaves the screen black, and only then does paintButton() add the "Close" caption.
void View_TestImageViewer::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // One item at a time, its name centred: the viewer shows what it holds.
    if (!items.isEmpty()) {
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, items.first());
    }
}

// The caption is left out while an item is shown, yet the button still reacts to presses. The
// event is reported as handled in both cases.
void View_TestImageViewer::paintButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    if (items.isEmpty()) {
        QPainter painter(&widget);
        painter.drawText(widget.rect(), Qt::AlignCenter, QStringLiteral("Close"));
    }
    returnConsumed = true;
}

void View_TestImageViewer::pressButton(UIWidgets::PAButton* pButton)
{
    if (pButton != nullptr) {
        (void)diagCloseLayer(guiSystem(), kLayerHelp);
    }
}

// ---------------------------------------------------------------------------
// The LCD test

View_TestLcd::View_TestLcd(UIWidgets::ViewInfo* info, QWidget* parent) : UIWidgets::View(info, parent)
{
    buildTestScreen(this, widgetTable(), &View_TestLcd::paintButton, &View_TestLcd::pressButton);
    // Only the period is set here; the timer starts in onOpen(), so a view that has been built but
    // not opened does not tick.
    m_timer.setInterval(kFramePeriodMs);
    (void)connect(&m_timer, &QTimer::timeout, this, &View_TestLcd::onTimer);
}

View_TestLcd::~View_TestLcd() = default;

const ZorvanWidgetDescriptor* View_TestLcd::widgetTable()
{
    return kLcdTable;
}

// Resetting the counter makes every opening begin with the first picture.
HResult View_TestLcd::onOpen(const QRect& rect, QVariantMap& args)
{
    m_frameCounter = 0;
    m_timer.start();
    return UIWidgets::View::onOpen(rect, args);
}

// Stops the ticks, so a closed view no longer counts or asks for repaints.
HResult View_TestLcd::onClose()
{
    m_timer.stop();
    return UIWidgets::View::onClose();
}

// Only the counter advances here. The pattern is worked out from it while painting, so a repaint
// for another reason shows the same pattern again.
void View_TestLcd::onTimer()
{
    ++m_frameCounter;
    update();
}

void View_TestLcd::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // The patterns are three pictures followed by five colours, so kPatternCount must not exceed 8
    // or the colour lookup would run past its array. With 8 patterns, counter 12 gives pattern 4,
    // which is colour 1, red.
    const int pattern = static_cast<int>(m_frameCounter % kPatternCount);
    if (pattern < 3) {
        // Black goes under the picture, so any part it does not cover has a defined colour.
        painter.fillRect(rect(), Qt::black);
        static const char* const kPictures[] = {":/Diag/diag_lcd_0", ":/Diag/diag_lcd_1", ":/Diag/diag_lcd_2"};
        (void)UIWidgets::drawBackground(painter, rect(), 2, QLatin1String(kPictures[pattern]));
        return;
    }
    static const char* const kColours[] = {"white", "red", "green", "blue", "black"};
    painter.fillRect(rect(), QColor(QLatin1String(kColours[pattern - 3])));
}

// Nothing is drawn but the event is reported as handled, which keeps the corner of the pattern
// visible where the button lies.
void View_TestLcd::paintButton(UIWidgets::PAWidget& /*widget*/, QPaintEvent& /*event*/, bool& returnConsumed)
{
    returnConsumed = true;
}

void View_TestLcd::pressButton(UIWidgets::PAButton* pButton)
{
    if (pButton != nullptr) {
        (void)diagCloseLayer(guiSystem(), kLayerHelp);
    }
}

// ---------------------------------------------------------------------------
// The touch drawing test

View_TestTouchDraw::View_TestTouchDraw(UIWidgets::ViewInfo* info, QWidget* parent)
    : UIWidgets::View(info, parent), m_pixmap(800, 480)
{
    // A new QPixmap has undefined content, so it is filled before the first paint event can show
    // it. Its 800 by 480 pixels match the size given to the view.
    m_pixmap.fill(Qt::white);
    buildTestScreen(this, widgetTable(), &View_TestTouchDraw::paintButton, &View_TestTouchDraw::pressButton);
    (void)connect(this, &UIWidgets::PAWidget::delegateTouchEvent, this, &View_TestTouchDraw::touchEvent);
}

View_TestTouchDraw::~View_TestTouchDraw() = default;

const ZorvanWidgetDescriptor* View_TestTouchDraw::widgetTable()
{
    return kTouchDrawTable;
}

// The pixmap is drawn at the origin without scaling, so its coordinates equal the view's, and
// marks drawn earlier survive every repaint.
void View_TestTouchDraw::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pixmap);
}

void View_TestTouchDraw::touchEvent(UIWidgets::PAWidget& /*widget*/, QTouchEvent& event, bool& returnConsumed)
{
    (void)diagDrawTouchPoints(m_pixmap, event, false, this, m_coordinates);
    // Qt sends the updates and the end of a touch only to a widget that accepted its beginning, so
    // without this a moving finger would leave no trail.
    event.accept();
    returnConsumed = true;
}

// Tags 1 and 2 get their caption. A button with another tag would get a plain gray face, and its
// event is reported as not handled.
void View_TestTouchDraw::paintButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    if (widget.tag() == 1 || widget.tag() == 2) {
        paintNamedButton(widget, Qt::white, returnConsumed);
        return;
    }
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), QColor(QStringLiteral("darkGray")));
    returnConsumed = false;
}

// Clear wipes the pixmap and then asks for a repaint, because filling the pixmap alone changes
// nothing on screen. Back closes the layer.
void View_TestTouchDraw::pressButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    if (pButton->tag() == 1) {
        m_pixmap.fill(Qt::white);
        update();
    } else if (pButton->tag() == 2) {
        (void)diagCloseLayer(guiSystem(), kLayerHelp);
    }
}

}  // namespace ZORVAN
