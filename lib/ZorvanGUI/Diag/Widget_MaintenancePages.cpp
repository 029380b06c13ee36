/*
 * Draws the maintenance pages for initialising memory and trimming ports, and turns their input
 * into requests. The "INITIALIZE" and "Reset All" buttons change no data themselves: they open a
 * confirmation view and pass it what the page stands for. Trim knobs work directly instead: each
 * is bound to one trim parameter in slot 0, the page's encoder slot writes the new value to that
 * parameter's model data, and the knob paints whatever the slot holds. Trim values are hundredths
 * of a dB throughout.
 */
#include "Widget_MaintenancePages.h"

#include "DiagScreenSupport.h"

#include "ZorvanProductInfo.h"
#include "ZorvanWidgetFactory.h"

#include "gui_GUISystem.h"
#include "gui_PAButton.h"
#include "gui_PanelEvents.h"
#include "gui_Painting.h"

#include <QPainter>
#include <QVariantMap>

#include <cmath>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::StateProperty;

const ButtonStateProperty kInitializeButton = {
    2,
    false,
    "INITIALIZE",
    0x84,
    1,
    {StateProperty{HVariant(std::int32_t(0)), 13, "#dadada", nullptr, nullptr, 3, ":/Diag/mtc_bt_initmem",
                   ":/Diag/mtc_bt_initmem_handled"},
     StateProperty{HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
    0};
const ButtonStateProperty kResetAllButton = {
    2,
    false,
    "Reset All",
    0x84,
    1,
    {StateProperty{HVariant(std::int32_t(0)), 13, "#dadada", nullptr, nullptr, 3, ":/Diag/mtc_bt_resetall",
                   ":/Diag/mtc_bt_resetall_handled"},
     StateProperty{HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
    0};

// The descriptor keeps only the address of look, so the property passed in must be static.
constexpr ZorvanWidgetDescriptor mpButton(const char* name, int x, int y, int w, int h, const void* look)
{
    return ZorvanWidgetDescriptor{kZwButton, name, 0,     x,       y,       w,    h,      nullptr, nullptr,
                                  nullptr,   true, false, false, nullptr, nullptr, look, nullptr};
}
// The factory is given no entry count, so this entry has to stay last in each table.
constexpr ZorvanWidgetDescriptor kMpEnd = {kZwEnd, nullptr, 0,     0,       0,       0,       0,      nullptr, nullptr,
                                           nullptr, false,  false, false, nullptr, nullptr, nullptr, nullptr};

const ZorvanWidgetDescriptor kInitializeTable[] = {
    mpButton("InitializeButton", 245, 280, 162, 46, &kInitializeButton),
    kMpEnd,
};
// Holds the button alone; the knobs are made in the page's constructor because their number varies
// with the port count.
const ZorvanWidgetDescriptor kPortTrimTable[] = {
    mpButton("ResetAll", 532, 429, 107, 39, &kResetAllButton),
    kMpEnd,
};

// The black fill comes first so that whatever the picture leaves uncovered, or the whole page when
// picture is null, has a defined colour.
void paintPageBackground(QWidget* page, const char* picture)
{
    QPainter painter(page);
    painter.fillRect(page->rect(), Qt::black);
    if (picture != nullptr) {
        (void)UIWidgets::drawBackground(painter, page->rect(), 2, QLatin1String(picture));
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The initialisation pages

Widget_InitializePage::Widget_InitializePage(QWidget* parent, const char* memoryType, const char* background)
    : UIWidgets::PAWidget(parent), m_memoryType(memoryType), m_background(background)
{
    resize(kMaintenancePageWidth, kMaintenancePageHeight);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, widgetTable());
    // Acts on release, whereas the diagnostic pop-ups act on press.
    if (UIWidgets::PAButton* b = initializeButton()) {
        (void)connect(b, &UIWidgets::PAButton::released, this, &Widget_InitializePage::releaseButton);
    }
}

const ZorvanWidgetDescriptor* Widget_InitializePage::widgetTable()
{
    return kInitializeTable;
}

UIWidgets::PAButton* Widget_InitializePage::initializeButton() const
{
    // The table has no base entry, so the button is a direct child of the page and a deeper search
    // is not needed.
    return findChild<UIWidgets::PAButton*>(QStringLiteral("InitializeButton"), Qt::FindDirectChildrenOnly);
}

void Widget_InitializePage::paintEvent(QPaintEvent* /*event*/)
{
    paintPageBackground(this, m_background);
}

// The confirmation view learns from "_InitMemoryType" which memory is meant, so the strings given
// by the derived pages must match what that view expects. Without a GUI system the release has no
// effect.
void Widget_InitializePage::releaseButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    UIWidgets::IGUISystem* gui = diagGuiSystem();
    if (gui == nullptr) {
        return;
    }
    (void)gui->openView(QStringLiteral("View_ConfirmInitializeMemory"),
                        QVariantMap{{QStringLiteral("_InitMemoryType"), QLatin1String(m_memoryType)}}, true);
}

// The three derived pages differ only in memory type, background picture and object name; table,
// size and button handling come from the base class.
Widget_InitAllMemory::Widget_InitAllMemory(QWidget* parent)
    : Widget_InitializePage(parent, "AllMemory", ":/Diag/mtc_initallmem_bg")
{
    setObjectName(QStringLiteral("Widget_InitAllMemory"));
}

Widget_InitCurrentMemory::Widget_InitCurrentMemory(QWidget* parent)
    : Widget_InitializePage(parent, "CurrentMemory", ":/Diag/mtc_initcurrentmem_bg")
{
    setObjectName(QStringLiteral("Widget_InitCurrentMemory"));
}

Widget_InitSlot::Widget_InitSlot(QWidget* parent) : Widget_InitializePage(parent, "Slot", ":/Diag/mtc_initallQB48K_bg")
{
    setObjectName(QStringLiteral("Widget_InitSlot"));
}

// ---------------------------------------------------------------------------
// The port-trim page

Widget_PortTrimKnob::Widget_PortTrimKnob(QWidget* parent) : UIWidgets::PAWidget(parent)
{
    resize(kWidth, kHeight);
    // The knob takes the focus by a mouse click but not by the Tab key.
    setFocusPolicy(Qt::ClickFocus);
    (void)setOpaque(false);
}

void Widget_PortTrimKnob::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The knob is stacked in three bands: the port number in y 0 to 13, the dial in 14 to 53 and
    // the value in 56 to 71.
    const QRect dial((width() - 40) / 2, 14, 40, 40);
    painter.setPen(QPen(QColor(QStringLiteral("#dadada")), 2));
    painter.setBrush(QColor(QStringLiteral("#3d3d3d")));
    painter.drawEllipse(dial.adjusted(2, 2, -2, -2));
    painter.setRenderHint(QPainter::Antialiasing, false);
    const bool bound = modelData(0) != nullptr;
    // The pointer: -3 dB far left, +3 dB far right.
    if (bound) {
        // Maps -300 to 300 onto 0 to 1, then onto a 270 degree sweep that runs clockwise from 225
        // degrees. A value of 0 gives 0.5 and 90 degrees, straight up; 300 gives -45 degrees,
        // lower right. qBound stops the pointer at the ends, while the text below still shows the
        // real value.
        const double fraction = (intValue(0) + 300) / 600.0;
        const double angle = (225.0 - 270.0 * qBound(0.0, fraction, 1.0)) * 3.14159265358979 / 180.0;
        // The conversion to QRectF gives the exact middle, 20 pixels into the 40 pixel dial;
        // QRect::center() works in whole pixels and would be half a pixel off.
        const QPointF c = QRectF(dial).center();
        painter.setPen(QPen(Qt::white, 2));
        // The sine is negated because y grows downwards on the screen.
        painter.drawLine(c, c + QPointF(14 * std::cos(angle), -14 * std::sin(angle)));
    }
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, width(), 14), Qt::AlignCenter, QString::number(tag()));
    // A value of -125 reads "-1.25"; dashes set an unbound knob apart from one that is bound and
    // at 0.00.
    const QString value = bound ? QString::number(intValue(0) / 100.0, 'f', 2) : QStringLiteral("---");
    painter.drawText(QRect(0, 56, width(), 16), Qt::AlignCenter, value);
    if (hasFocus()) {
        (void)UIWidgets::drawBackground(painter, dial, 2, QStringLiteral(":/Diag/mtc_porttrim_knob_focus"));
    }
}

// portType and portCount have to belong together, as portCountOf() pairs them: the count sets how
// many knobs are made, which tags the encoder slot accepts and what the reset view is told.
Widget_PortTrim::Widget_PortTrim(QWidget* parent, const QString& portType, std::uint32_t portCount)
    : UIWidgets::PAWidget(parent), m_portType(portType), m_portCount(portCount)
{
    setObjectName(QStringLiteral("Widget_PortTrim") + portType);
    resize(kMaintenancePageWidth, kMaintenancePageHeight);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, widgetTable());
    if (UIWidgets::PAButton* b = resetAllButton()) {
        (void)connect(b, &UIWidgets::PAButton::released, this, &Widget_PortTrim::releaseButton);
    }
    // Eight knobs a row under the page's title.
    for (std::uint32_t port = 0; port < portCount; ++port) {
        auto* knob = new Widget_PortTrimKnob(this);
        // Tags count from 1, as shown on the knob, while addresses count from 0: the knob tagged 1
        // trims port 0.
        knob->setTag(port + 1);
        // Port 9 falls in column 1 of row 1, at (28 + 74, 70 + 86) = (102, 156).
        knob->move(28 + 74 * static_cast<int>(port % 8), 70 + 86 * static_cast<int>(port / 8));
        (void)knob->setParameterName(trimAddress(portType, port), 0, false);
        (void)connect(knob, &UIWidgets::PAWidget::delegatePanelEncoderEvent, this, &Widget_PortTrim::encoderKnob);
    }
}

const ZorvanWidgetDescriptor* Widget_PortTrim::widgetTable()
{
    return kPortTrimTable;
}

// Outputs number 16 whatever the model, so the model code matters only for inputs. An unknown type
// gives 0 and therefore a page without knobs.
std::uint32_t Widget_PortTrim::portCountOf(std::uint32_t modelCode, const QString& portType)
{
    if (portType == QLatin1String("Output")) {
        return 16;
    }
    if (portType != QLatin1String("Input")) {
        return 0;
    }
    switch (modelCode) {
    case ZorvanProductInfo::kModelQZ4:
        return 24;
    case ZorvanProductInfo::kModelQZ2:
    case ZorvanProductInfo::kModelQZRack:
        return 16;
    default:
        return 32;
    }
}

// port counts from 0. An unknown type gives an empty address, in step with the count of 0 from
// portCountOf().
QString Widget_PortTrim::trimAddress(const QString& portType, std::uint32_t port)
{
    if (portType == QLatin1String("Input")) {
        return QStringLiteral("/Calibration/PortTrim:0/InputPort:%1/Trim:0").arg(port);
    }
    if (portType == QLatin1String("Output")) {
        return QStringLiteral("/Calibration/PortTrim:0/OmniOut:%1/Trim:0").arg(port);
    }
    return QString();
}

// Takes the tag, not the port index, so the knob of port 0 is knob(1); null when no knob carries
// the tag.
Widget_PortTrimKnob* Widget_PortTrim::knob(std::uint32_t tag) const
{
    for (Widget_PortTrimKnob* k : findChildren<Widget_PortTrimKnob*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (k->tag() == tag) {
            return k;
        }
    }
    return nullptr;
}

UIWidgets::PAButton* Widget_PortTrim::resetAllButton() const
{
    return findChild<UIWidgets::PAButton*>(QStringLiteral("ResetAll"), Qt::FindDirectChildrenOnly);
}

void Widget_PortTrim::paintEvent(QPaintEvent* /*event*/)
{
    // Every type other than "Output" gets the input picture.
    paintPageBackground(this, m_portType == QLatin1String("Output") ? ":/Diag/mtc_outporttrim_bg"
                                                                    : ":/Diag/mtc_inporttrim_bg");
}

// No trim is changed here; the confirmation view receives the port type and the number of ports,
// which together describe the set to reset.
void Widget_PortTrim::releaseButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    UIWidgets::IGUISystem* gui = diagGuiSystem();
    if (gui == nullptr) {
        return;
    }
    (void)gui->openView(QStringLiteral("View_ConfirmResetAllPortTrim"),
                        QVariantMap{{QStringLiteral("_PortType"), m_portType},
                                    {QStringLiteral("_PortNum"), static_cast<uint>(m_portCount)}},
                        true);
}

// One slot serves all the knobs of the page, and widget tells which of them was turned. Turns are
// ignored while the page is hidden.
void Widget_PortTrim::encoderKnob(UIWidgets::PAWidget& widget, UIWidgets::HUIEncoderEvent& event,
                                  bool& /*returnConsumed*/)
{
    if (!isVisible()) {
        return;
    }
    const std::uint32_t tag = widget.tag();
    if (tag < 1 || tag > m_portCount) {
        return;
    }
    // Without model data there is nothing to write to, so turning an unbound knob has no effect.
    ModelFramework::IModelData* data = widget.modelData(0);
    if (data == nullptr) {
        return;
    }
    // The step is added in parameter units: 120 with a delta of -3 writes 117, shown as 1.17.
    const std::int32_t value = widget.intValue(0) + event.delta;
    (void)data->setValue(HVariant(value), 0);
}

}  // namespace ZORVAN
