/*
 * Draws and runs two calibration pages, one for the colour lights of the channel strips and one
 * for the faders. Both build their widgets from a static descriptor table, find them again by tag,
 * and connect paint, press, release and encoder delegates to their own slots. What is on screen
 * follows console parameters: the colour page reads the selected colour and strip plus the light
 * values under that pair, and the fader page follows one progress number. Button and knob slots
 * write those parameters or send a backup request, and the painters read the values afresh. A
 * see-through child named GrayOut covers the strip band and shades columns on both pages.
 */
#include "Widget_Calibration.h"

#include "DiagScreenSupport.h"

#include "ZorvanDeviceControlSenders.h"
#include "ZorvanProductInfo.h"
#include "ZorvanWidgetFactory.h"

#include "gui_GUISystem.h"
#include "gui_PAButton.h"
#include "gui_PanelEvents.h"
#include "gui_Painting.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantMap>

#include <algorithm>
#include <array>
#include <vector>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::StateProperty;

// The index is the value held by the selected-colour parameter. The names also become a segment of
// the light addresses in lightAddress, so changing a spelling here changes which parameters are
// read and written.
const char* const kColourNames[Widget_ChColorCalibration::kColourCount] = {"Purple", "Magenta", "Red",  "Orange",
                                                                           "Yellow", "Blue",    "Cyan", "Green"};
// Runs parallel to kColourNames, so entry 1 (pink) belongs to Magenta and entry 6 (skyblue) to
// Cyan. Both arrays must be reordered together.
const char* const kColourImages[Widget_ChColorCalibration::kColourCount][2] = {
    {":/Diag/mtc_bt_chcolor_purple", ":/Diag/mtc_bt_chcolor_purple_handled"},
    {":/Diag/mtc_bt_chcolor_pink", ":/Diag/mtc_bt_chcolor_pink_handled"},
    {":/Diag/mtc_bt_chcolor_red", ":/Diag/mtc_bt_chcolor_red_handled"},
    {":/Diag/mtc_bt_chcolor_orange", ":/Diag/mtc_bt_chcolor_orange_handled"},
    {":/Diag/mtc_bt_chcolor_yellow", ":/Diag/mtc_bt_chcolor_yellow_handled"},
    {":/Diag/mtc_bt_chcolor_blue", ":/Diag/mtc_bt_chcolor_blue_handled"},
    {":/Diag/mtc_bt_chcolor_skyblue", ":/Diag/mtc_bt_chcolor_skyblue_handled"},
    {":/Diag/mtc_bt_chcolor_green", ":/Diag/mtc_bt_chcolor_green_handled"}};
// Indexed by light component 0 to 2, which is also the knob tag minus 11.
const char* const kLightNames[3] = {"RLight", "GLight", "BLight"};

// Fills the descriptor by position, so the argument order has to match the struct's field order.
// The look is kept as a bare pointer, and what it points to must outlive the table.
ZorvanWidgetDescriptor cwRecord(std::uint32_t type, std::int32_t tag, int x, int y, int w, int h, const char* address,
                                bool clickable, bool focusable, bool opaque, const void* look)
{
    return ZorvanWidgetDescriptor{type,  nullptr,   tag,       x,      y,       w,       h,    address, nullptr,
                                  nullptr, clickable, focusable, opaque, nullptr, nullptr, look, nullptr};
}
// Ends a table. The table is handed over as a plain pointer without a length, so this record has
// to come last.
ZorvanWidgetDescriptor cwEnd()
{
    return cwRecord(kZwEnd, 0, 0, 0, 0, 0, nullptr, false, false, false, nullptr);
}

StateProperty cwFace(std::int32_t value, const char* text, std::int32_t type, const char* bg, const char* handled)
{
    return StateProperty{HVariant(value), 13, text, nullptr, nullptr, type, bg, handled};
}

// Two face slots are filled whatever the count is. A button with one face passes an empty
// StateProperty as the second and a count of 1.
ButtonStateProperty cwPush(const char* text, const StateProperty& first, const StateProperty& second,
                           std::uint32_t count)
{
    return ButtonStateProperty{2, false, text, 0x84, count, {first, second}, 0};
}

// The channel-colour page's table, built once (the widgets keep the text
// pointers).
class ChColourTable {
public:
    // The looks are set up by their member initialisers and by the first loop before a record
    // takes their address. The records point into this very object, so a copy of it would still
    // refer to the looks of the original.
    ChColourTable()
    {
        for (std::uint32_t c = 0; c < Widget_ChColorCalibration::kColourCount; ++c) {
            const auto value = static_cast<std::int32_t>(c);
            // Two faces, for the values -1 and c, share the same pictures and differ in text
            // colour: light grey for -1, dark for the button's own colour number.
            m_colourButtons[c] = ButtonStateProperty{
                3,
                true,
                "",
                0x84,
                2,
                {cwFace(-1, "#dadada", 3, kColourImages[c][0], kColourImages[c][1]),
                 cwFace(value, "#181818", 3, kColourImages[c][0], kColourImages[c][1])},
                0};
            // The bar under a colour button uses the same pair of values, -1 and c, but goes from
            // plain black to a picture.
            m_bars[c] = ButtonStateProperty{
                3,
                true,
                "",
                0x84,
                2,
                {StateProperty{HVariant(std::int32_t(-1)), 0, "white", nullptr, nullptr, 1, "black", nullptr},
                 StateProperty{HVariant(value), 0, "white", nullptr, nullptr, 2, ":/Diag/mtc_chcolor_bar_bg", nullptr}},
                0};
        }
        const char* selected = Widget_ChColorCalibration::kSelectedColour;
        // Two rows of four, the second shifted 30 pixels to the right. Blue is c = 5, so row 1 and
        // column 1 put it at x = 130 + 112 = 242 and y = 251 + 40 = 291. Tags are c + 1, because 0
        // is used for the bars.
        for (std::uint32_t c = 0; c < 8; ++c) {
            const int row = static_cast<int>(c / 4);
            const int x = (row == 0 ? 100 : 130) + 112 * static_cast<int>(c % 4);
            m_table.push_back(cwRecord(kZwButton, static_cast<std::int32_t>(c + 1), x, 251 + 40 * row, 87, 28, selected,
                                       true, false, false, &m_colourButtons[c]));
        }
        m_table.push_back(cwRecord(kZwButton, 9, 371, 392, 107, 39, nullptr, true, false, false, &m_apply));
        m_table.push_back(cwRecord(kZwButton, 10, 504, 392, 107, 39, nullptr, true, false, false, &m_resetAll));
        // The bars sit 3 pixels below the buttons, which end at 251 + 28 = 279, and are inset by
        // one pixel on both sides. They take no clicks and share tag 0, so a search by tag cannot
        // tell them apart.
        for (std::uint32_t c = 0; c < 8; ++c) {
            const int row = static_cast<int>(c / 4);
            const int x = (row == 0 ? 101 : 131) + 112 * static_cast<int>(c % 4);
            m_table.push_back(
                cwRecord(kZwButton, 0, x, 282 + 40 * row, 85, 2, selected, false, false, true, &m_bars[c]));
        }
        // Tags 11, 12 and 13 stand for the R, G and B lights; paintKnob and encoderKnob subtract
        // 11 to get the component. The knobs are focusable, and paintKnob draws a frame on the one
        // that has focus.
        for (int k = 0; k < 3; ++k) {
            m_table.push_back(cwRecord(kZwBase, 11 + k, 44 + 94 * k, 374, 74, 80, nullptr, true, true, false, &m_knob));
        }
        m_table.push_back(cwEnd());
    }
    const ZorvanWidgetDescriptor* table() const { return m_table.data(); }

private:
    std::array<ButtonStateProperty, 8> m_colourButtons{};
    std::array<ButtonStateProperty, 8> m_bars{};
    const ButtonStateProperty m_apply = cwPush(
        "Apply", cwFace(0, "#dadada", 2, ":/Diag/mtc_bt_apply", ":/Diag/mtc_bt_apply_handled"), StateProperty{}, 1);
    const ButtonStateProperty m_resetAll = cwPush(
        "Reset All", cwFace(0, "#dadada", 3, ":/Diag/mtc_bt_resetall", ":/Diag/mtc_bt_resetall_handled"),
        StateProperty{}, 1);
    const FaceProperty m_knob = {HVariant(std::int32_t(0)), 1, "lightgray"};
    std::vector<ZorvanWidgetDescriptor> m_table;
};

// The fader page's table, built on the same plan: the records point at the look members of this
// object, so it has to stay in place for as long as the table is used. Tags 1 to 3 are the buttons
// that releaseButton handles, and 7 is the progress bar.
class FaderTable {
public:
    FaderTable()
    {
        m_table.push_back(cwRecord(kZwButton, 1, 195, 401, 162, 47, nullptr, true, false, false, &m_start));
        m_table.push_back(cwRecord(kZwButton, 2, 400, 405, 107, 39, nullptr, true, false, false, &m_cancel));
        m_table.push_back(cwRecord(kZwButton, 3, 524, 405, 107, 39, nullptr, true, false, false, &m_apply));
        m_table.push_back(cwRecord(kZwLabel, 6, 129, 366, 487, 30, nullptr, true, false, true, &m_message));
        m_table.push_back(cwRecord(kZwBase, 7, 163, 417, 200, 15, nullptr, true, false, false, &m_bar));
        m_table.push_back(cwEnd());
    }
    const ZorvanWidgetDescriptor* table() const { return m_table.data(); }

private:
    // Gives a button two faces, for the values 0 and 1, with the same pictures and a different
    // text colour.
    static ButtonStateProperty twoFaces(const char* text, const char* bg, const char* handled)
    {
        return cwPush(text, cwFace(0, "#dadada", 2, bg, handled), cwFace(1, "#181818", 2, bg, handled), 2);
    }
    const ButtonStateProperty m_start = twoFaces("START", ":/Diag/mtc_bt_start", ":/Diag/mtc_bt_start_handled");
    const ButtonStateProperty m_cancel =
        twoFaces("Cancel", ":/Diag/mtc_bt_resetall", ":/Diag/mtc_bt_resetall_handled");
    const ButtonStateProperty m_apply = twoFaces("Apply", ":/Diag/mtc_bt_resetall", ":/Diag/mtc_bt_resetall_handled");
    const LabelProperty m_message = {false, 12, "white", 0x01, "Message2", HVariant(std::int32_t(0)), 1, "black"};
    const FaceProperty m_bar = {HVariant(std::int32_t(0)), 1, "lightgray"};
    std::vector<ZorvanWidgetDescriptor> m_table;
};

// Looks through the direct children and returns the first with the tag, or null. The shading
// widget is a PAWidget child too and is given no tag by these pages, so it is ruled out by name.
UIWidgets::PAWidget* taggedChild(const QWidget* parent, std::uint32_t tag)
{
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<UIWidgets::PAWidget*>(child);
        if (w != nullptr && w->tag() == tag && w->objectName() != QLatin1String("GrayOut")) {
            return w;
        }
    }
    return nullptr;
}

// The strip mask's band: the strips' columns under the page's title.
const QRect kStripBand(0, 60, 640, 150);

// Draws the picture in a 640 by 480 frame whose corner is at the given point and lets it show
// inside the clip alone. Moving the point selects which part of the picture lands in the clip.
// Save and restore keep one call's clip from reaching the next.
void drawClipped(QPainter& painter, const QString& picture, const QPoint& at, const QRect& clip)
{
    painter.save();
    painter.setClipRect(clip);
    (void)UIWidgets::drawBackground(painter, QRect(at, QSize(640, 480)), 2, picture);
    painter.restore();
}

}  // namespace

// ---------------------------------------------------------------------------
// The channel-colour page

const char* const Widget_ChColorCalibration::kSelectedColour =
    "/ConsoleStatus/GUI:0/View_Maintenance:0/ChColorCaribration:0/SelectedColor:0";
// Bound to slot 0 of both the page and its strip mask: the mask writes it on a press, and
// selection reads it through the page.
const char* const Widget_ChColorCalibration::kSelectedStrip =
    "/ConsoleStatus/GUI:0/View_Maintenance:0/ChColorCaribration:0/SelectedStrip:0";

// The page and the mask both bind the selected strip, while the selected colour is read by address
// when needed. The mask's object name matters, since taggedChild skips it and paintChStripMask
// checks for it.
Widget_ChColorCalibration::Widget_ChColorCalibration(QWidget* parent, std::int32_t code)
    : UIWidgets::PAWidget(parent), modelCode(code)
{
    setObjectName(QStringLiteral("Widget_ChColorCalibration"));
    resize(640, 480);
    m_grayOut = new UIWidgets::PAWidget(this);
    m_grayOut->setObjectName(QStringLiteral("GrayOut"));
    m_grayOut->setGeometry(kStripBand);
    (void)m_grayOut->setOpaque(false);
    (void)m_grayOut->setParameterName(QLatin1String(kSelectedStrip), 0, false);
    (void)connect(m_grayOut, &UIWidgets::PAWidget::delegatePaintEvent, this,
                  &Widget_ChColorCalibration::paintChStripMask);
    (void)connect(m_grayOut, &UIWidgets::PAWidget::delegateMouseEvent, this,
                  &Widget_ChColorCalibration::pressChStripMask);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, widgetTable());
    (void)setParameterName(QLatin1String(kSelectedStrip), 0, false);
    // Apply and Reset All are the buttons that need code. The colour buttons get no slot here;
    // their records carry the address of the selected-colour parameter instead.
    for (std::uint32_t tag : {9u, 10u}) {
        if (auto* b = qobject_cast<UIWidgets::PAButton*>(widgetOf(tag))) {
            (void)connect(b, &UIWidgets::PAButton::released, this, &Widget_ChColorCalibration::releaseButton);
        }
    }
    for (std::uint32_t tag = 11; tag <= 13; ++tag) {
        if (UIWidgets::PAWidget* knob = widgetOf(tag)) {
            (void)connect(knob, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_ChColorCalibration::paintKnob);
            (void)connect(knob, &UIWidgets::PAWidget::delegatePanelEncoderEvent, this,
                          &Widget_ChColorCalibration::encoderKnob);
        }
    }
    m_confirm = new Widget_DiagPopupConfirm(this);
    (void)connect(m_confirm, &Widget_DiagPopupConfirm::signalPopupConfirm, this,
                  &Widget_ChColorCalibration::slotPopupConfirm);
}

const ZorvanWidgetDescriptor* Widget_ChColorCalibration::widgetTable()
{
    // Built on the first call and kept until the program ends, so the pointers held by widgets
    // stay valid however often the page is created and destroyed.
    static const ChColourTable table;
    return table.table();
}

// Returns null for an index past the last colour, so callers have to test the result.
const char* Widget_ChColorCalibration::colourName(std::uint32_t colour)
{
    return colour < kColourCount ? kColourNames[colour] : nullptr;
}

// Counts the channel strips without the stereo strip. A code that matches neither of the two
// models gets 32.
std::uint32_t Widget_ChColorCalibration::stripsShown(std::int32_t code)
{
    return code == static_cast<std::int32_t>(ZorvanProductInfo::kModelQZ4)   ? 24u
           : code == static_cast<std::int32_t>(ZorvanProductInfo::kModelQZ2) ? 16u
                                                                             : 32u;
}

// Left edge of a column: 16 pixels per strip, 9 more after each group of eight, starting at 18.
// Position 7 gives 112 + 0 + 18 = 130 and position 8 gives 128 + 9 + 18 = 155. The integer
// division makes the group step.
int Widget_ChColorCalibration::columnX(std::uint32_t position)
{
    return static_cast<int>(16 * position + 9 * (position / 8) + 18);
}

// Turns a strip number into a column. Strip 0, the stereo strip, stands after the channel strips,
// so with 16 strips 0 gives 16, 1 gives 0 and 20 is held at 15. Negative values give column 0;
// they are dealt with before the cast, which would turn them into huge numbers.
std::uint32_t Widget_ChColorCalibration::maskPosition(std::int32_t code, std::int32_t value)
{
    const std::uint32_t shown = stripsShown(code);
    if (value <= 0) {
        return value == 0 ? shown : 0;
    }
    return std::min(static_cast<std::uint32_t>(value), shown) - 1;
}

UIWidgets::PAWidget* Widget_ChColorCalibration::widgetOf(std::uint32_t tag) const
{
    return taggedChild(this, tag);
}

// Strip 3, colour 2 and component 1 give "/Calibration/CHColorCalib:0/CHStrip:3/Red:0/GLight:0".
// An index out of range gives an empty string.
QString Widget_ChColorCalibration::lightAddress(std::uint32_t strip, std::uint32_t colour, std::uint32_t component)
{
    if (strip >= kStripCount || colour >= kColourCount || component > 2) {
        return QString();
    }
    return QStringLiteral("/Calibration/CHColorCalib:0/CHStrip:%1/%2:0/%3:0")
        .arg(strip)
        .arg(QLatin1String(kColourNames[colour]))
        .arg(QLatin1String(kLightNames[component]));
}

// The three readers differ in the kind they ask for: the present value, the default or the
// minimum. The result lands in out, and the return value tells whether it can be used.
HResult Widget_ChColorCalibration::readDiagParameter(std::int32_t* out, const QString& address)
{
    return diagReadParameter(this, DiagReadKind::kValue, out, address);
}

HResult Widget_ChColorCalibration::readDiagParameterDefault(std::int32_t* out, const QString& address)
{
    return diagReadParameter(this, DiagReadKind::kDefault, out, address);
}

HResult Widget_ChColorCalibration::readDiagParameterMinimum(std::int32_t* out, const QString& address)
{
    return diagReadParameter(this, DiagReadKind::kMinimum, out, address);
}

HResult Widget_ChColorCalibration::writeDiagParameter(std::uint32_t value, const QString& address)
{
    return diagWriteParameter(this, value, address);
}

// Adds a step to one light. The return value is the two read results or'ed together, so it tells
// whether the light could be read, not whether something was written.
HResult Widget_ChColorCalibration::stepLight(std::uint32_t strip, std::uint32_t colour, std::uint32_t component,
                                             std::int32_t step)
{
    if (strip >= kStripCount || colour >= kColourCount || component > 2) {
        return 0x80000000u;
    }
    const QString address = lightAddress(strip, colour, component);
    if (address.isEmpty()) {
        return 0x80000000u;
    }
    std::int32_t current = 0;
    std::int32_t minimum = 0;
    const HResult a = readDiagParameter(&current, address);
    const HResult b = readDiagParameterMinimum(&minimum, address);
    // A step that would pass below the minimum is dropped rather than cut short: at 3 with a
    // minimum of 0, a step of -5 leaves 3. No upper limit is tested here.
    if (!hlib_failed(a) && !hlib_failed(b) && current + step >= minimum) {
        (void)writeDiagParameter(static_cast<std::uint32_t>(current + step), address);
    }
    return a | b;
}

// Works in two passes, reading the defaults first and writing afterwards, so a default that cannot
// be read ends the reset with no light changed. A failing write ends it too, but the lights
// written before it keep their defaults and no backup is requested.
HResult Widget_ChColorCalibration::resetAllLights()
{
    struct Light {
        QString address;
        std::int32_t value;
    };
    std::vector<Light> lights;
    // One entry per colour, strip and component, whatever number of strips the model shows.
    lights.reserve(kColourCount * kStripCount * 3);
    for (std::uint32_t colour = 0; colour < kColourCount; ++colour) {
        for (std::uint32_t strip = 0; strip < kStripCount; ++strip) {
            for (std::uint32_t component = 0; component < 3; ++component) {
                Light light{lightAddress(strip, colour, component), 0};
                if (hlib_failed(readDiagParameterDefault(&light.value, light.address))) {
                    return 0x80000000u;
                }
                lights.push_back(light);
            }
        }
    }
    for (const Light& light : lights) {
        if (hlib_failed(writeDiagParameter(static_cast<std::uint32_t>(light.value), light.address))) {
            return 0x80000000u;
        }
    }
    // Requested after the last write so that the backup comes after the complete set; its result
    // becomes the result of the reset.
    return sendBackupSystem("ChColorCalib");
}

// Fetches the colour and strip the knobs act on. On false the outputs are left untouched.
bool Widget_ChColorCalibration::selection(std::uint32_t* colour, std::uint32_t* strip)
{
    std::int32_t c = 0;
    if (hlib_failed(readDiagParameter(&c, QLatin1String(kSelectedColour))) || c < 0 ||
        static_cast<std::uint32_t>(c) >= kColourCount) {
        return false;
    }
    // Without a model behind slot 0 there is no strip number to trust, so the selection counts as
    // missing. A negative strip turns into a very large unsigned number, which the range checks in
    // stepLight and lightAddress turn away.
    if (modelData(0) == nullptr) {
        return false;
    }
    *colour = static_cast<std::uint32_t>(c);
    *strip = static_cast<std::uint32_t>(intValue(0));
    return true;
}

// Paints the band's picture and then the lit columns from freshly read values. The mask is a child
// widget, so its shading comes on top of what is drawn here.
void Widget_ChColorCalibration::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const char* background = modelCode == static_cast<std::int32_t>(ZorvanProductInfo::kModelQZ4)
                                 ? ":/Diag/mtc_chcolor_bg_QZ4"
                             : modelCode == static_cast<std::int32_t>(ZorvanProductInfo::kModelQZ2)
                                 ? ":/Diag/mtc_chcolor_bg_QZ2"
                                 : ":/Diag/mtc_chcolor_bg_QZ6";
    (void)UIWidgets::drawBackground(painter, kStripBand, 2, QLatin1String(background));
    // Each strip lit in the chosen colour as calibrated: the channel strips,
    // then the stereo strip (strip 0).
    std::int32_t colour = 0;
    // With no valid colour chosen the band keeps its picture and no column is lit.
    if (hlib_failed(readDiagParameter(&colour, QLatin1String(kSelectedColour))) || colour < 0 ||
        static_cast<std::uint32_t>(colour) >= kColourCount) {
        return;
    }
    const std::uint32_t shown = stripsShown(modelCode);
    // The loop runs one past the channel strips, because the last position belongs to strip 0.
    for (std::uint32_t p = 0; p <= shown; ++p) {
        const std::uint32_t strip = p == shown ? 0 : p + 1;
        std::int32_t rgb[3] = {};
        bool known = true;
        // The first light that fails to read ends the loop, and the column turns dark grey instead
        // of showing a colour with a part missing.
        for (std::uint32_t k = 0; k < 3 && known; ++k) {
            known = !hlib_failed(readDiagParameter(&rgb[k], lightAddress(strip, static_cast<std::uint32_t>(colour), k)));
        }
        // QColor accepts components from 0 to 255, so values outside are held at the nearest end:
        // 300 is drawn as 255.
        const QColor lit = known ? QColor(qBound(0, rgb[0], 255), qBound(0, rgb[1], 255), qBound(0, rgb[2], 255))
                                 : QColor(Qt::darkGray);
        painter.fillRect(QRect(columnX(p), kStripBand.y() + 30, 15, 90), lit);
    }
}

void Widget_ChColorCalibration::paintKnob(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    // Without a value to show, the knob draws its own plain background.
    const std::uint32_t tag = widget.tag();
    // Clearing returnConsumed hands the drawing back to the widget. It also has to happen before
    // tag - 11 is used as an index into the three letters.
    if (tag < 11 || tag > 13) {
        returnConsumed = false;
        return;
    }
    std::uint32_t colour = 0;
    std::uint32_t strip = 0;
    std::int32_t value = 0;
    if (!selection(&colour, &strip) ||
        hlib_failed(readDiagParameter(&value, lightAddress(strip, colour, tag - 11)))) {
        returnConsumed = false;
        return;
    }
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), QColor(QStringLiteral("lightgray")));
    static const char* const kLetters[] = {"R %1", "G %1", "B %1"};
    (void)UIWidgets::drawText(painter, QRect(QPoint(3, 26), QPoint(68, 52)),
                              QString::fromLatin1(kLetters[tag - 11]).arg(value), 12, QColor(Qt::white), 0x84, -1);
    if (widget.hasFocus()) {
        (void)UIWidgets::drawBackground(painter, QRect(0, 0, widget.width(), widget.height()), 2,
                                        QStringLiteral(":/Diag/mtc_chcolor_knob_focus"));
    }
    returnConsumed = true;
}

// The step is the encoder's delta times its speed, so -1 at speed 4 lowers the light by 4. A
// hidden page ignores the encoder, as does a page without a valid selection.
void Widget_ChColorCalibration::encoderKnob(UIWidgets::PAWidget& widget, UIWidgets::HUIEncoderEvent& event,
                                            bool& /*returnConsumed*/)
{
    if (!isVisible() || widget.tag() < 11 || widget.tag() > 13) {
        return;
    }
    std::uint32_t colour = 0;
    std::uint32_t strip = 0;
    if (!selection(&colour, &strip)) {
        return;
    }
    (void)stepLight(strip, colour, widget.tag() - 11, event.delta * event.speed);
}

void Widget_ChColorCalibration::paintChStripMask(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                 bool& returnConsumed)
{
    // Set before the checks, so a mask with no strip bound leaves the band unshaded instead of
    // falling back to the widget's own background.
    returnConsumed = true;
    if (widget.objectName() != QLatin1String("GrayOut") || widget.modelData(0) == nullptr) {
        return;
    }
    // Leaves the selected column open. Strip 9 of 32 is position 8 at x = 155, so the shading
    // covers 0 to 154 and starts again at 170. The picture's origin stays at 0,0 for both halves,
    // which keeps them aligned.
    const int x = columnX(maskPosition(modelCode, widget.intValue(0)));
    QPainter painter(&widget);
    const QString picture = QStringLiteral(":/Diag/mtc_chcolor_grayout");
    drawClipped(painter, picture, QPoint(0, 0), QRect(0, 0, x, height()));
    drawClipped(painter, picture, QPoint(0, 0), QRect(QPoint(x + 15, 0), QPoint(width() - 1, height() - 1)));
}

// The reverse of maskPosition: finds the column under the press and writes its strip number to the
// mask's slot 0, the parameter the page also listens to. The height of the press is not looked at.
void Widget_ChColorCalibration::pressChStripMask(UIWidgets::PAWidget& widget, QMouseEvent& event,
                                                 bool& returnConsumed)
{
    if (event.type() != QEvent::MouseButtonPress || widget.modelData(0) == nullptr) {
        return;
    }
    const std::uint32_t shown = stripsShown(modelCode);
    for (std::uint32_t p = 0; p <= shown; ++p) {
        const int x = columnX(p);
        // A column is 15 pixels wide, x to x + 14. A press in the gap between two columns matches
        // none, changes nothing and is left unconsumed.
        if (event.pos().x() >= x && event.pos().x() < x + 15) {
            (void)widget.setValue(HVariant(std::int32_t(p == shown ? 0 : p + 1)), 0);
            returnConsumed = true;
            return;
        }
    }
}

// The knobs write their steps straight to the parameters, so Apply has nothing to write and just
// requests the backup. Reset All changes nothing yet: it opens the confirmation, and
// slotPopupConfirm does the work.
void Widget_ChColorCalibration::releaseButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    if (pButton->tag() == 9) {
        (void)sendBackupSystem("ChColorCalib");
    } else if (pButton->tag() == 10) {
        (void)m_confirm->setMessage(QStringLiteral("Reset all channel colors?"));
        (void)m_confirm->setConfirmType(kConfirmResetAll);
        m_confirm->raise();
        m_confirm->show();
        m_confirm->setFocus(Qt::OtherFocusReason);
    }
}

// Acts when the result is 1 and the type is the one releaseButton set; other answers leave the
// lights alone. The repaint is needed because the columns take their colours from the parameters
// in paintEvent.
void Widget_ChColorCalibration::slotPopupConfirm(std::uint32_t result, std::uint32_t confirmType)
{
    if (result == 1 && confirmType == kConfirmResetAll) {
        (void)resetAllLights();
        update();
    }
}

// ---------------------------------------------------------------------------
// The fader page

const char* const Widget_FaderCalibration::kProgress = "/Volatile/FaderCalib:0/Progress:0";

// Slot 0 of the page is bound to the progress parameter, which drives the state through
// modelValueChangedEvent. The mask gets no parameter of its own, as its painter uses the page's
// state and reads the fader values by address.
Widget_FaderCalibration::Widget_FaderCalibration(QWidget* parent, std::uint32_t count)
    : UIWidgets::PAWidget(parent), faderCount(count)
{
    setObjectName(QStringLiteral("Widget_FaderCalibration"));
    resize(640, 480);
    m_grayOut = new UIWidgets::PAWidget(this);
    m_grayOut->setObjectName(QStringLiteral("GrayOut"));
    m_grayOut->setGeometry(kStripBand);
    (void)m_grayOut->setOpaque(false);
    (void)connect(m_grayOut, &UIWidgets::PAWidget::delegatePaintEvent, this,
                  &Widget_FaderCalibration::paintChStripMask);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, widgetTable());
    (void)setParameterName(QLatin1String(kProgress), 0, false);
    for (std::uint32_t tag = 1; tag <= 3; ++tag) {
        if (auto* b = qobject_cast<UIWidgets::PAButton*>(widgetOf(tag))) {
            (void)connect(b, &UIWidgets::PAButton::released, this, &Widget_FaderCalibration::releaseButton);
        }
    }
    if (UIWidgets::PAWidget* bar = widgetOf(7)) {
        (void)connect(bar, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_FaderCalibration::paintBaseProgress);
    }
}

const ZorvanWidgetDescriptor* Widget_FaderCalibration::widgetTable()
{
    static const FaderTable table;
    return table.table();
}

// The count leaves out fader 0, which is drawn in its own column after the others. The rack model
// counts as 16.
std::uint32_t Widget_FaderCalibration::faderCountOf(std::int32_t code)
{
    return code == static_cast<std::int32_t>(ZorvanProductInfo::kModelQZ4)                                   ? 24u
           : code == static_cast<std::int32_t>(ZorvanProductInfo::kModelQZ2) ||
                   code == static_cast<std::int32_t>(ZorvanProductInfo::kModelQZRack) ? 16u
                                                                                       : 32u;
}

// Takes a zero-based column, so fader 1 is t = 0 at x = 18 and fader 9 is t = 8 at x = 155.
int Widget_FaderCalibration::faderColumnX(std::uint32_t t)
{
    return static_cast<int>(16 * t + 9 * (t / 8) + 18);
}

// Fader 0 starts one pixel to the left of where the next regular column would be: for 32 faders at
// 512 + 36 + 17 = 565, not 566.
int Widget_FaderCalibration::faderZeroX(std::uint32_t n)
{
    return static_cast<int>(16 * n + 9 * (n / 8) + 17);
}

UIWidgets::PAWidget* Widget_FaderCalibration::widgetOf(std::uint32_t tag) const
{
    return taggedChild(this, tag);
}

HResult Widget_FaderCalibration::writeDiagParameter(std::uint32_t value, const QString& address)
{
    return diagWriteParameter(this, value, address);
}

// Copies slot 0 into the state and percentage that the painters and releaseButton rely on. With no
// model bound it fails and leaves both as they were.
HResult Widget_FaderCalibration::syncProgress()
{
    if (modelData(0) == nullptr) {
        return 0x80000000u;
    }
    // The state follows the progress parameter; the bar shows how far
    // through the calibration's 20 steps it is.
    calibrationState = intValue(0);
    // Five percent per step, so 15 gives 75 and negative values give 0. The limit of 100 must be
    // applied before the narrowing cast: 201 gives 1005, which would not fit in eight bits.
    progressPercent = static_cast<std::uint8_t>(std::min(100, std::max(0, calibrationState) * 5));
    return 0;
}

// The state is brought up to date before the base class handles the change, so code that runs from
// there already sees the new value.
HResult Widget_FaderCalibration::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    if (slot == 0) {
        (void)syncProgress();
    }
    return UIWidgets::PAWidget::modelValueChangedEvent(slot, data);
}

void Widget_FaderCalibration::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // Chosen by fader count rather than by model, so a 16-fader rack shares its picture with the
    // QZ2.
    const char* background = faderCount == 24   ? ":/Diag/mtc_fader_bg_QZ4"
                             : faderCount == 16 ? ":/Diag/mtc_fader_bg_QZ2"
                                                : ":/Diag/mtc_fader_bg_QZ6";
    (void)UIWidgets::drawBackground(painter, kStripBand, 2, QLatin1String(background));
}

// What a button does depends on the calibration state. START writes 1 in state 0 and opens the
// confirmation view in state 2; in state 15 Apply writes 201 and Cancel writes 2. Other pairs do
// nothing. The state is not set here: it changes when the written progress parameter reports back
// through modelValueChangedEvent.
void Widget_FaderCalibration::releaseButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr || pButton->tag() < 1 || pButton->tag() > 3) {
        return;
    }
    UIWidgets::IGUISystem* gui = diagGuiSystem();
    // Tested ahead of the branches, so without a GUI system the progress writes are skipped as
    // well.
    if (gui == nullptr) {
        return;
    }
    const std::uint32_t tag = pButton->tag();
    const QString progress = QLatin1String(kProgress);
    if (calibrationState == 0 && tag == 1) {
        (void)writeDiagParameter(1, progress);
    } else if (calibrationState == 2 && tag == 1) {
        (void)gui->openView(QStringLiteral("View_ConfirmFaderCalibration"),
                            QVariantMap{{QStringLiteral("_ConfirmType"), QStringLiteral("CalibStart")}}, true);
    } else if (calibrationState == 15 && tag == 3) {
        (void)writeDiagParameter(201, progress);
    } else if (calibrationState == 15 && tag == 2) {
        (void)writeDiagParameter(2, progress);
    }
}

// Draws the base picture over the whole bar and then the value picture in the same rectangle
// behind a clip. The clip uncovers more of the picture as progress grows, so the picture is not
// squeezed to fit.
void Widget_FaderCalibration::paintBaseProgress(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                bool& returnConsumed)
{
    if (qobject_cast<UIWidgets::PABase*>(&widget) == nullptr) {
        returnConsumed = false;
        return;
    }
    QPainter painter(&widget);
    const QRect whole(0, 0, widget.width(), widget.height());
    (void)UIWidgets::drawBackground(painter, whole, 2, QStringLiteral(":/Diag/mtc_fader_progressbar_base"));
    painter.setClipRect(QRect(0, 0, progressWidth(widget.width()), 15));
    (void)UIWidgets::drawBackground(painter, whole, 2, QStringLiteral(":/Diag/mtc_fader_progressbar_val"));
}

// Shades the band in two layers: the margins and gaps between groups, which do not depend on the
// state, and then the faders that need a mark.
void Widget_FaderCalibration::paintChStripMask(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                               bool& returnConsumed)
{
    returnConsumed = true;
    if (widget.objectName() != QLatin1String("GrayOut")) {
        return;
    }
    QPainter painter(&widget);
    const QString grey = QStringLiteral(":/Diag/mtc_fader_grayout");
    const QString red = QStringLiteral(":/Diag/mtc_fader_redout");
    const int h = height();
    const auto n = static_cast<int>(faderCount);
    drawClipped(painter, grey, QPoint(0, 0), QRect(0, 0, 18, h));
    // This is where fader 0's column ends, faderZeroX + 15: 580 for 32 faders.
    const int r = 16 * n + 9 * (n / 8) + 32;
    drawClipped(painter, grey, QPoint(r, 0), QRect(r, 0, 19, h));
    // The gaps after each group of eight. Fader 8 covers 130 to 144 and its separator is pixel
    // 145, so the first gap runs from 146 to 154. The fourth is one pixel narrower because with 32
    // faders it meets fader 0 at 565.
    for (int g = 0; g < 4; ++g) {
        const int x = 137 * g + 146;
        drawClipped(painter, grey, QPoint(x, 0), QRect(x, 0, g == 3 ? 8 : 9, h));
    }
    // From state 15 on, faders whose isNG reads 1 are marked in red; before that, faders whose
    // Selected reads 0 are greyed.
    const bool failedMode = calibrationState >= 15;
    const std::int32_t markValue = failedMode ? 1 : 0;
    const QString& mark = failedMode ? red : grey;
    // The red picture is moved down 5 pixels while the clip still begins at 0, so the top 5 rows
    // of a marked column stay uncovered.
    const int markY = failedMode ? 5 : 0;
    const auto tested = [this, failedMode](int index) {
        std::int32_t v = 0;
        const QString address = failedMode ? QStringLiteral("/Volatile/FaderCalib:0/Fader:%1/isNG:0").arg(index)
                                           : QStringLiteral("/Calibration/FaderCalib:0/Fader:%1/Selected:0").arg(index);
        // A failed read counts as 0, which greys the fader before state 15 and leaves it unmarked
        // from then on.
        if (hlib_failed(diagReadParameter(this, DiagReadKind::kValue, &v, address))) {
            v = 0;
        }
        return v;
    };
    // Columns count from 0 and fader addresses from 1, hence t + 1. Index 0 is handled after the
    // loop, at its own x.
    for (int t = 0; t < n; ++t) {
        const int x = faderColumnX(static_cast<std::uint32_t>(t));
        if (tested(t + 1) == markValue) {
            drawClipped(painter, mark, QPoint(x, markY), QRect(x, 0, 15, h));
        }
        // The one-pixel separator to the right of a column is greyed whether or not the fader is
        // marked.
        drawClipped(painter, grey, QPoint(x + 15, 0), QRect(x + 15, 0, 1, h));
    }
    const int x0 = faderZeroX(faderCount);
    if (tested(0) == markValue) {
        drawClipped(painter, mark, QPoint(x0, markY), QRect(x0, 0, 15, h));
    }
}

}  // namespace ZORVAN
