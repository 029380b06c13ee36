/*
 * Shows one of seven maintenance pages beside a navigation bar, with the model's page parameter as
 * the only link between the two. The page buttons are bound to that parameter, and the view
 * watches it through its own slot, so a change comes back as a value change event that switches
 * the visible page and repaints the bar. The constructor creates the pages up front and hides
 * them; a refresh or a page change later shows the right one. Exit has no parameter and goes
 * through the release slot to close the layer.
 */
#include "View_Maintenance.h"

#include "DiagScreenSupport.h"
#include "Widget_Calibration.h"
#include "Widget_MaintenancePages.h"

#include "ZorvanProductInfo.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PanelEvents.h"
#include "gui_Painting.h"

#include <QApplication>
#include <QPainter>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::StateProperty;

// The page buttons and the view's page slot must use this same address, because no direct signal
// carries a page choice to the view.
const char* const kPageParameter = "/ConsoleStatus/GUI:0/View_Maintenance:0/Tab:0/Page:0";

// The white state carries the button's own page value; the gray one carries -1, which is no page
// index.
ButtonStateProperty pageButton(std::int32_t value, const char* text)
{
    return ButtonStateProperty{
        3,
        true,
        text,
        0x84,
        2,
        {StateProperty{HVariant(std::int32_t(-1)), 10, "gray", nullptr, nullptr, 1, "transparent", nullptr},
         StateProperty{HVariant(value), 10, "white", nullptr, nullptr, 1, "transparent", nullptr}},
        0};
}

// The order follows the Page enum: entry 3 carries value 3, which selects kInputPortTrim.
const ButtonStateProperty kPageButtons[View_Maintenance::kPageCount] = {
    pageButton(0, "Initialize\nAll Memory"),  pageButton(1, "Initialize\nCurrent Memory"),
    pageButton(2, "Initialize\nQB48-K"),      pageButton(3, "Input Port\nTrim"),
    pageButton(4, "Output Port\nTrim"),       pageButton(5, "Fader\nCalibration"),
    pageButton(6, "Channel Color\nCalibration")};
const ButtonStateProperty kExitButton = {
    2,
    false,
    "Exit",
    0x84,
    1,
    {StateProperty{HVariant(std::int32_t(0)), 10, "gray", nullptr, nullptr, 1, "transparent", nullptr},
     StateProperty{HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
    0};
const FaceProperty kNavigationFace = {HVariant(std::int32_t(0)), 1, "black"};

// Rows are 60 pixels apart and 59 high, which leaves a one-pixel gap. Tags count from 1, so page 3
// belongs to tag 4 at y = 180, and tag 8 stands at y = 420. focusMarkAt() relies on the same
// spacing.
constexpr ZorvanWidgetDescriptor mtButton(std::int32_t tag, const char* address, const void* look)
{
    return ZorvanWidgetDescriptor{kZwButton, nullptr, tag,   0,       60 * (tag - 1), 135,  59,     address, nullptr,
                                  nullptr,   true,    false, false,   nullptr,        nullptr, look, nullptr};
}
// The factory is given no record count, so each table has to finish with this record.
constexpr ZorvanWidgetDescriptor kMtEnd = {kZwEnd, nullptr, 0,     0,       0,       0,       0,      nullptr, nullptr,
                                           nullptr, false,  false, false, nullptr, nullptr, nullptr, nullptr};

const ZorvanWidgetDescriptor kNavigationButtons[] = {
    mtButton(1, kPageParameter, &kPageButtons[0]), mtButton(2, kPageParameter, &kPageButtons[1]),
    mtButton(3, kPageParameter, &kPageButtons[2]), mtButton(4, kPageParameter, &kPageButtons[3]),
    mtButton(5, kPageParameter, &kPageButtons[4]), mtButton(6, kPageParameter, &kPageButtons[5]),
    mtButton(7, kPageParameter, &kPageButtons[6]), mtButton(8, nullptr, &kExitButton),
    kMtEnd,
};
// The constructor looks the panel up by the name "Navigation"; renaming it here alone would leave
// the bar without its painting and the Exit button without its slot.
const ZorvanWidgetDescriptor kNavigationTable[] = {
    ZorvanWidgetDescriptor{kZwBase, "Navigation", 0, 0, 0, 135, 480, nullptr, nullptr, nullptr, true, false, true,
                           nullptr, nullptr, &kNavigationFace, kNavigationButtons},
    kMtEnd,
};

}  // namespace

const char* const View_Maintenance::kPageAddress = kPageParameter;

View_Maintenance::View_Maintenance(UIWidgets::ViewInfo* info, QWidget* parent) : UIWidgets::View(info, parent)
{
    setObjectName(QStringLiteral("View_Maintenance"));
    resize(800, 480);
    // Read before the pages are built, since the port, fader and colour pages are set up from this
    // code.
    m_modelCode = static_cast<std::int32_t>(ZorvanProductInfo::getInstance().getModel(0));
    (void)setParameterName(QLatin1String(kPageParameter), kPageSlot, false);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, navigationTable());
    m_navigation = findChild<UIWidgets::PAWidget*>(QStringLiteral("Navigation"), Qt::FindDirectChildrenOnly);
    if (m_navigation != nullptr) {
        (void)connect(m_navigation, &UIWidgets::PAWidget::delegatePaintEvent, this,
                      &View_Maintenance::paintNavigation);
        // All eight buttons are connected here; releaseButton() picks out Exit by its tag.
        for (auto* b : m_navigation->findChildren<UIWidgets::PAButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            (void)connect(b, &UIWidgets::PAButton::released, this, &View_Maintenance::releaseButton);
        }
    }
    // Every entry of m_pages must be filled, because the loop below and the refresh code use the
    // pointers without a null test.
    m_pages[kAllMemory] = new Widget_InitAllMemory(this);
    m_pages[kCurrentMemory] = new Widget_InitCurrentMemory(this);
    m_pages[kSlot] = new Widget_InitSlot(this);
    const QString input = QStringLiteral("Input");
    const QString output = QStringLiteral("Output");
    m_pages[kInputPortTrim] =
        new Widget_PortTrim(this, input, Widget_PortTrim::portCountOf(static_cast<std::uint32_t>(m_modelCode), input));
    m_pages[kOutputPortTrim] = new Widget_PortTrim(
        this, output, Widget_PortTrim::portCountOf(static_cast<std::uint32_t>(m_modelCode), output));
    m_pages[kFaderCalibration] = new Widget_FaderCalibration(this, Widget_FaderCalibration::faderCountOf(m_modelCode));
    m_pages[kChColorCalibration] = new Widget_ChColorCalibration(this, m_modelCode);
    // All pages start hidden at the right of the bar, until showCurrentPage() reveals the one the
    // parameter names.
    for (UIWidgets::PAWidget* page : m_pages) {
        page->move(kPageX, 0);
        page->hide();
    }
}

View_Maintenance::~View_Maintenance() = default;

const ZorvanWidgetDescriptor* View_Maintenance::navigationTable()
{
    return kNavigationTable;
}

// On false the point is left untouched. Value 2 gives (0, 120), the top of the button with tag 3.
bool View_Maintenance::focusMarkAt(std::int32_t page, QPoint* at)
{
    if (page < 0 || page > 7 || at == nullptr) {
        return false;
    }
    *at = page == 7 ? QPoint(0, 421) : QPoint(0, 60 * page);
    return true;
}

UIWidgets::PAWidget* View_Maintenance::pageWidget(std::uint32_t page) const
{
    return page < kPageCount ? m_pages[page] : nullptr;
}

// Value 7 gives -1 here although focusMarkAt() accepts it, so the bar can carry a mark while no
// page is visible.
std::int32_t View_Maintenance::currentPage() const
{
    if (modelData(kPageSlot) == nullptr) {
        return -1;
    }
    const std::int32_t page = intValue(kPageSlot);
    return page >= 0 && static_cast<std::uint32_t>(page) < kPageCount ? page : -1;
}

// Tags are one above page values: page 0 is found with tag 1, and Exit with tag 8. The result is
// null when the panel or the tag is absent.
UIWidgets::PAButton* View_Maintenance::navigationButton(std::uint32_t tag) const
{
    if (m_navigation == nullptr) {
        return nullptr;
    }
    for (auto* b : m_navigation->findChildren<UIWidgets::PAButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (b->tag() == tag) {
            return b;
        }
    }
    return nullptr;
}

// With -1 from currentPage() no index matches, so all pages are hidden. The bar is repainted too,
// because its focus mark depends on the same value.
void View_Maintenance::showCurrentPage()
{
    const std::int32_t current = currentPage();
    for (std::uint32_t i = 0; i < kPageCount; ++i) {
        m_pages[i]->setVisible(static_cast<std::int32_t>(i) == current);
    }
    if (m_navigation != nullptr) {
        m_navigation->update();
    }
}

HResult View_Maintenance::onRefresh()
{
    // The fader page brings its progress up to date before it is shown and before its parameters
    // are refreshed.
    if (auto* faders = dynamic_cast<Widget_FaderCalibration*>(m_pages[kFaderCalibration])) {
        (void)faders->syncProgress();
    }
    showCurrentPage();
    // Hidden pages are refreshed as well, since a later page change only switches visibility and
    // refreshes nothing.
    for (UIWidgets::PAWidget* page : m_pages) {
        (void)page->refreshParameters(true);
    }
    return UIWidgets::View::onRefresh();
}

// The backup notice ends here with 0; other notices go on to the base class.
HResult View_Maintenance::onNotify(QVariantMap& args)
{
    if (args.value(QStringLiteral("_View_Event")).toString() == QLatin1String("BackupFaderCalib")) {
        // The calibration is stored: the fader page shows the state it left.
        ++m_backupNotices;
        m_pages[kFaderCalibration]->update();
        return 0;
    }
    return UIWidgets::View::onNotify(args);
}

// The base class still gets the event for every slot, the page slot included.
HResult View_Maintenance::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    if (slot == kPageSlot) {
        showCurrentPage();
    }
    return UIWidgets::View::modelValueChangedEvent(slot, data);
}

// Only a widget inside this view may receive the event. The separate test for the view itself
// keeps the event from being sent straight back to it.
bool View_Maintenance::panelEncoderEvent(UIWidgets::HUIEncoderEvent* event)
{
    QWidget* focused = QApplication::focusWidget();
    if (event == nullptr || focused == nullptr || focused == this || !isAncestorOf(focused)) {
        return false;
    }
    return QCoreApplication::sendEvent(focused, event);
}

// Qt paints children after their parent, so the background and the mark lie beneath the buttons.
// The raw parameter value is used instead of currentPage(), which would drop the mark for value 7.
void View_Maintenance::paintNavigation(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*returnConsumed*/)
{
    QPainter painter(&widget);
    painter.fillRect(painter.viewport(), Qt::black);
    (void)UIWidgets::drawBackground(painter, QRect(0, 0, 160, 480), 2, QStringLiteral(":/Diag/mtc_nv_bg"));
    QPoint at;
    if (modelData(kPageSlot) != nullptr && focusMarkAt(intValue(kPageSlot), &at)) {
        (void)UIWidgets::drawBackground(painter, QRect(at, QSize(135, 59)), 2, QStringLiteral(":/Diag/mtc_nv_focus"));
    }
}

// Page buttons arrive here too and are ignored, as their effect runs through the bound parameter.
void View_Maintenance::releaseButton(UIWidgets::PAButton* pButton)
{
    if (pButton != nullptr && pButton->tag() == 8) {
        (void)diagCloseLayer(guiSystem(), "LayerDiag");
    }
}

}  // namespace ZORVAN
