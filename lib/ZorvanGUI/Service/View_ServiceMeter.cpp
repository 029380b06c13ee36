/*
 * Shows level meters in blocks on three pages of different zoom (x1, x3, x9), one at a time as the
 * content of a single scroll area. Page and metering points live in model parameters: buttons,
 * popups and arguments write the parameter, and modelValueChangedEvent then brings the change to
 * applyPage or setPointButton. Colours, names and fader levels come in through slots numbered by
 * channel kind and are stored in m_records, from which m_painter draws. While the view is open a
 * ticker calls updateMeters, which only marks meter regions dirty; the drawing itself happens in
 * the blocks' paint events. The constructor must have bound the slots and found the scroll area
 * before applyPage can show a page.
 */
#include "View_ServiceMeter.h"

#include "Widget_PopupMenu.h"
#include "Widget_ScrollBar.h"
#include "ZorvanChInfo.h"
#include "ZorvanImageWidget.h"
#include "ZorvanMeterTicker.h"
#include "ZorvanProductInfo.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "IModelData.h"
#include "TempModelData.h"
#include "expr_ExpressionCollection.h"
#include "gui_Debug.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PAScrollArea.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <new>
#include <vector>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::ScrollAreaProperty;

// The int32_t parameter makes each literal in the tables below reach the same HVariant
// constructor.
HVariant mtrInt(std::int32_t v) { return HVariant(v); }

// Parameter slots of the view.
constexpr std::uint32_t kMtrSlotPage = 0;
constexpr std::uint32_t kMtrSlotInputPoint = 1;
constexpr std::uint32_t kMtrSlotOutputPoint = 2;
// The slot is the base plus the row in kMtrKinds, so row 3 (kMix) has its colours in slot 6, its
// names in 15 and its faders in 24. modelValueChangedEvent subtracts the base again to find the
// row, so the three ranges must not overlap.
constexpr std::uint32_t kMtrSlotColours = 3;  // + kind row, rows 0-7
constexpr std::uint32_t kMtrSlotNames = 12;   // + kind row, rows 0-7
constexpr std::uint32_t kMtrSlotFaders = 21;  // + kind row, rows 0-8

// The channel kinds whose colours, names and fader levels the meters show,
// in slot order. Element addresses take the channel index for %0.
struct MtrKindRow {
    int kind;
    const char* label;  // the kind's collection, null for the monitor
    const char* fader;
    const char* faderCollection;
};
// The position of a row is its slot offset, so moving or inserting a row renumbers the slots after
// it. The monitor has to stay last, at kMtrMonitorRow: readLabels stops before it because it has
// no label collection.
const MtrKindRow kMtrKinds[9] = {
    {ZorvanChInfo::kInput, "/Mixing/InputChannel", "/Mixing/InputChannel:%0/Fader:0/Level:0",
     "/Mixing/InputChannel/Fader/Level"},
    {ZorvanChInfo::kStIn, "/Mixing/StInChannel", "/Mixing/StInChannel:%0/Fader/Level:0",
     "/Mixing/StInChannel/Fader/Level"},
    {ZorvanChInfo::kFxRtn, "/Mixing/FxRtnChannel", "/Mixing/FxRtnChannel:%0/Fader/Level:0",
     "/Mixing/FxRtnChannel/Fader/Level"},
    {ZorvanChInfo::kMix, "/Mixing/Mix", "/Mixing/Mix:%0/Fader:0/Level:0", "/Mixing/Mix/Fader/Level"},
    {ZorvanChInfo::kStMix, "/Mixing/StMix", "/Mixing/StMix:%0/Fader:0/Level:0", "/Mixing/StMix/Fader/Level"},
    {ZorvanChInfo::kStereo, "/Mixing/Stereo", "/Mixing/Stereo:%0/Fader:0/Level:0", "/Mixing/Stereo/Fader/Level"},
    {ZorvanChInfo::kMono, "/Mixing/Mono", "/Mixing/Mono:%0/Fader:0/Level:0", "/Mixing/Mono/Fader/Level"},
    {ZorvanChInfo::kMatrix, "/Mixing/Matrix", "/Mixing/Matrix:%0/Fader:0/Level:0", "/Mixing/Matrix/Fader/Level"},
    {ZorvanChInfo::kMonitor, nullptr, "/Setup/Monitor:0/Level:0/Level:0", "/Setup/Monitor/Level/Level"},
};
constexpr int kMtrMonitorRow = 8;

// Channels of a kind row on the current model; the monitor's level is one.
int mtrChannelCount(int row)
{
    switch (kMtrKinds[row].kind) {
    // Both groups of inputs share one run of indices, so the count is their sum; with 32 and 8 the
    // indices would go from 0 to 39.
    case ZorvanChInfo::kInput: return ZorvanChInfo::getInputChannelCount() + ZorvanChInfo::getInputChannel2Count();
    case ZorvanChInfo::kStIn: return ZorvanChInfo::getStInChannelCount();
    case ZorvanChInfo::kFxRtn: return ZorvanChInfo::getFxRtnChannelCount();
    case ZorvanChInfo::kMix: return ZorvanChInfo::getMixCount();
    case ZorvanChInfo::kStMix: return ZorvanChInfo::getStMixCount();
    case ZorvanChInfo::kStereo: return ZorvanChInfo::getStereoCount();
    case ZorvanChInfo::kMono: return ZorvanChInfo::getMonoCount();
    case ZorvanChInfo::kMatrix: return ZorvanChInfo::getMatrixCount();
    default: return 1;
    }
}

// Metering points by selection (0-2): button text and point number.
struct MtrPoint {
    const char* text;
    // The number the painter works with. It is not the selection the model stores: input selection
    // 0 means point 2 and output selection 0 means point 4, while selections 1 and 2 give 23 and
    // 25 on both sides.
    int point;
};
const MtrPoint kMtrInputPoints[3] = {{"PRE HPF", 2}, {"PRE FADER", 23}, {"POST ON", 25}};
const MtrPoint kMtrOutputPoints[3] = {{"PRE EQ", 4}, {"PRE FADER", 23}, {"POST ON", 25}};
// The popup takes a plain array of strings, so the texts of the point tables are repeated here.
// Both must keep the same order, or the menu would offer one point and the button show another.
const char* const kMtrInputTexts[3] = {"PRE HPF", "PRE FADER", "POST ON"};
const char* const kMtrOutputTexts[3] = {"PRE EQ", "PRE FADER", "POST ON"};

// Shared by the input and the output button. The text is null because it depends on the selection:
// makePointPopup sets it first and setPointButton changes it.
const ButtonStateProperty kMtrPointButton = {
    2, false, nullptr, 132, 1,
    {{mtrInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/PullDown/pulldown_bt",
      ":/Common/PullDown/pulldown_bt_handled"},
     {mtrInt(0), 0, "white", nullptr, nullptr, 0, nullptr, nullptr}},
    0};
const ButtonStateProperty kMtrPeakHold = {
    0, true, "Peak Hold", 132, 2,
    {{mtrInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {mtrInt(1), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}},
    0};

// The page tabs: off (state -1) and on at their page.
const ButtonStateProperty kMtrTabX9 = {
    3, true, nullptr, 132, 2,
    {{mtrInt(-1), 13, "#dadada", ":/Service/Meter/meter_x9_icon_bt_off",
      ":/Service/Meter/meter_x9_icon_bt_off_handled", 3,
      ":/Common/Button/bt_tab_l_off", ":/Common/Button/bt_tab_l_off_handled"},
     {mtrInt(2), 13, "#181818", ":/Service/Meter/meter_x9_icon_bt_on",
      ":/Service/Meter/meter_x9_icon_bt_on_handled", 3,
      ":/Common/Button/bt_tab_l_on", ":/Common/Button/bt_tab_l_on_handled"}},
    0};
const ButtonStateProperty kMtrTabX3 = {
    3, true, nullptr, 132, 2,
    {{mtrInt(-1), 13, "#dadada", ":/Service/Meter/meter_x3_icon_bt_off",
      ":/Service/Meter/meter_x3_icon_bt_off_handled", 3,
      ":/Common/Button/bt_tab_c_off", ":/Common/Button/bt_tab_c_off_handled"},
     {mtrInt(1), 13, "#181818", ":/Service/Meter/meter_x3_icon_bt_on",
      ":/Service/Meter/meter_x3_icon_bt_on_handled", 3,
      ":/Common/Button/bt_tab_c_on", ":/Common/Button/bt_tab_c_on_handled"}},
    0};
const ButtonStateProperty kMtrTabX1 = {
    3, true, nullptr, 132, 2,
    {{mtrInt(-1), 13, "#dadada", ":/Service/Meter/meter_x1_icon_bt_off",
      ":/Service/Meter/meter_x1_icon_bt_off_handled", 3,
      ":/Common/Button/bt_tab_r_off", ":/Common/Button/bt_tab_r_off_handled"},
     {mtrInt(0), 13, "#181818", ":/Service/Meter/meter_x1_icon_bt_on",
      ":/Service/Meter/meter_x1_icon_bt_on_handled", 3,
      ":/Common/Button/bt_tab_r_on", ":/Common/Button/bt_tab_r_on_handled"}},
    0};

const LabelProperty kMtrInputLabel = {false, 12, "white", 132, "Input", mtrInt(0), 1, "transparent"};
const LabelProperty kMtrOutputLabel = {false, 12, "white", 132, "Output", mtrInt(0), 1, "transparent"};

const ScrollBarProperty kMtrScrollBar = {
    nullptr, 1, {mtrInt(0), 0, nullptr}, {mtrInt(0), 1, "#303236"}, -1, 0, true, 1.0f,
    {mtrInt(0), 0, "white", nullptr, nullptr, 3, ":/Service/Meter/meter_scrollbar_h", nullptr}, 0};
const ScrollAreaProperty kMtrScrollArea = {1, 0, 200};

// These fill the three address fields of a descriptor: none at all, or a single one in the first
// field.
#define MTR_NONE nullptr, nullptr, nullptr
#define MTR_AT(a) a, nullptr, nullptr

// The three tabs carry the same page address and have no handler in this view; a new page is
// noticed through kMtrSlotPage, whoever wrote it. The metering point buttons have no address,
// since a release opens a popup instead of changing a value. The kZwEnd row closes the table.
const ZorvanWidgetDescriptor kMtrControls[] = {
    {kZwButton, "MeteringPoint-Input", View_ServiceMeter::kTagInputPoint, 119, 37, 145, 42, MTR_NONE, true, false,
     false, nullptr, nullptr, &kMtrPointButton, nullptr},
    {kZwButton, "MeteringPoint-Output", View_ServiceMeter::kTagOutputPoint, 357, 37, 145, 42, MTR_NONE, true, false,
     false, nullptr, nullptr, &kMtrPointButton, nullptr},
    {kZwButton, nullptr, View_ServiceMeter::kTagPeakHold, 533, 37, 157, 42, MTR_AT("/Setup/Meter:0/PeakHold:0/On:0"),
     true, false, false, nullptr, nullptr, &kMtrPeakHold, nullptr},
    {kZwButton, nullptr, View_ServiceMeter::kTagTabX9, 310, 370, 60, 36, MTR_AT(View_ServiceMeter::kPageAddress), true,
     false, false, nullptr, nullptr, &kMtrTabX9, nullptr},
    {kZwButton, nullptr, View_ServiceMeter::kTagTabX3, 370, 370, 60, 36, MTR_AT(View_ServiceMeter::kPageAddress), true,
     false, false, nullptr, nullptr, &kMtrTabX3, nullptr},
    {kZwButton, nullptr, View_ServiceMeter::kTagTabX1, 430, 370, 60, 36, MTR_AT(View_ServiceMeter::kPageAddress), true,
     false, false, nullptr, nullptr, &kMtrTabX1, nullptr},
    {kZwLabel, nullptr, 0, 63, 46, 53, 25, MTR_NONE, true, false, false, nullptr, nullptr, &kMtrInputLabel, nullptr},
    {kZwLabel, nullptr, 0, 281, 46, 72, 25, MTR_NONE, true, false, false, nullptr, nullptr, &kMtrOutputLabel,
     nullptr},
    {kZwScrollBar, "meter_scrollbar", View_ServiceMeter::kTagScrollBar, 46, 348, 730, 6, MTR_NONE, true, false, false,
     nullptr, nullptr, &kMtrScrollBar, nullptr},
    {kZwScrollArea, "meter_scrollarea", View_ServiceMeter::kTagScrollArea, 14, 90, 768, 256, MTR_NONE, true, true,
     false, nullptr, nullptr, &kMtrScrollArea, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, MTR_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

const FaceProperty kMtrPageFace = {mtrInt(0), 1, "transparent"};

// The tag is kTagPageX1 plus the page number (0 for x1, 1 for x3, 2 for x9), which is how the
// constructor finds the pages again. The size is only a start value: applyPage sets width and
// height each time it brings in a page.
const ZorvanWidgetDescriptor kMtrPages[] = {
    {kZwBase, "MeterBaseX1", View_ServiceMeter::kTagPageX1, 0, 0, 768, 270, MTR_NONE, true, false, false, nullptr,
     nullptr, &kMtrPageFace, nullptr},
    {kZwBase, "MeterBaseX3", View_ServiceMeter::kTagPageX1 + 1, 0, 0, 768, 270, MTR_NONE, true, false, false, nullptr,
     nullptr, &kMtrPageFace, nullptr},
    {kZwBase, "MeterBaseX9", View_ServiceMeter::kTagPageX1 + 2, 0, 0, 768, 270, MTR_NONE, true, false, false, nullptr,
     nullptr, &kMtrPageFace, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, MTR_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

#undef MTR_NONE
#undef MTR_AT

// The address of element index of a row's pattern; a row of one element
// (the monitor) has no place for the index and names its address whole.
QString mtrElement(const char* pattern, int index)
{
    const QString text = QString::fromLatin1(pattern);
    return text.contains(QLatin1String("%1")) ? text.arg(index) : text;
}

// The first index of an element's address (its channel); -1 without one.
int mtrChannelOf(ModelFramework::IModelData& data)
{
    std::vector<unsigned> indices;
    if (hlib_failed(data.getIndices(indices)) || indices.empty()) {
        return -1;
    }
    return static_cast<int>(indices.front());
}

QString mtrText(const HVariant& v)
{
    // A value without text gives a null QString, so callers need no check of their own.
    const char* t = v.toString();
    return t != nullptr ? QString::fromUtf8(t) : QString();
}

}  // namespace

// Builds the widgets from the tables, fills the pages with blocks, binds the page and point slots
// and chooses x9 as the first page. Each early return leaves later members unset, the ticker among
// them, which is why onOpen, onClose and applyPage test their pointers before use.
View_ServiceMeter::View_ServiceMeter(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractService(info, parent), m_painter(m_records, m_images)
{
    installEventFilter(this);
    setObjectName(QStringLiteral("View_ServiceMeter"));

    const std::uint32_t model = ZorvanProductInfo::getInstance().getModel(0);
    // These two models go without the block for inputs 33 to 40. The group block is left out on
    // all models.
    const bool small = model == ZorvanProductInfo::kModelQZ2 || model == ZorvanProductInfo::kModelQZRack;
    int present = 0;
    for (int b = 0; b < kMeterBlockCount; ++b) {
        m_blockPresent[b] = b != kMeterBlockGroup && !(small && b == kMeterBlockInput33To40);
        present += m_blockPresent[b] ? 1 : 0;
    }
    // Until a page has been left, its remembered block is the one half the present count after the
    // first tag, the same value defaultBlockTag works out.
    m_rememberedBlock.fill(kMeterBlockFirstTag + present / 2);

    ZorvanWidgetFactory factory;
    (void)factory.create(this, kMtrControls);
    (void)factory.create(this, kMtrPages);
    for (int page = 0; page < kMeterPageCount; ++page) {
        // The tables made these pages direct children of the view, but the scroll area may take
        // them over later. From here on they are reached through m_pages, not by tag.
        m_pages[static_cast<std::size_t>(page)] = childByTag(kTagPageX1 + page);
        if (m_pages[static_cast<std::size_t>(page)] == nullptr) {
            return;
        }
    }
    for (int page = 0; page < kMeterPageCount; ++page) {
        QWidget* pageWidget = m_pages[static_cast<std::size_t>(page)];
        if (page == kMeterPageX9) {
            UIWidgets::PABase* scale = nullptr;
            if (createImageWidget(pageWidget, QRect(0, 0, 32, 256), QStringLiteral(":/Service/Meter/meter_scale"),
                                  &scale) == 0 &&
                scale != nullptr) {
                scale->setObjectName(QStringLiteral("MeterScale"));
                scale->setTag(kMeterTagScale);
            }
        }
        const bool x9 = page == kMeterPageX9;
        // On x9 the blocks start at 32 because the scale picture takes up x 0 to 31 of that page.
        const int firstX = x9 ? 32 : 0;
        const int gap = x9 ? 6 : 36;
        for (UIWidgets::PAButton* block : buildMeterBlocks(pageWidget, page, m_blockPresent, firstX, gap)) {
            (void)connect(block, &UIWidgets::PAButton::released, this, &View_ServiceMeter::releaseButtonMeter);
            // The drawing area inside a block carries the block's own tag. paintEvnentMeterBlock
            // relies on this, as it receives the area and works out the block from its tag.
            if (UIWidgets::PAWidget* area =
                    block->findChildByTag(block->tag(), 0xFFFFFFFFu)) {
                (void)connect(area, &UIWidgets::PAWidget::delegatePaintEvent, this,
                              &View_ServiceMeter::paintEvnentMeterBlock);
            }
        }
        // Pages stay hidden until applyPage picks one.
        pageWidget->hide();
    }

    m_scrollArea = qobject_cast<UIWidgets::PAScrollArea*>(childByTag(kTagScrollArea));
    if (m_scrollArea == nullptr) {
        (void)UIWidgets::reportDebugBreak(__FILE__, __LINE__);
        return;
    }
    // Replaces the rectangle from kMtrControls, moving the left edge from 14 to 16. The width of
    // 768 matters: applyPage sizes the content in multiples or thirds of it.
    m_scrollArea->setGeometry(16, 90, 768, 256);
    (void)m_scrollArea->setOrientation(1);
    m_scrollArea->kinetic = true;
    m_scrollArea->installEventFilter(this);
    m_scrollBar = qobject_cast<Widget_ScrollBar*>(childByTag(kTagScrollBar));
    // Unlike the scroll area, the bar is optional; applyPage does without it when it is null.
    if (m_scrollBar != nullptr) {
        m_scrollBar->installEventFilter(this);
    }

    (void)setParameterName(QLatin1String(kPageAddress), kMtrSlotPage, true);
    (void)setParameterName(QLatin1String(kInputPointAddress), kMtrSlotInputPoint, false);
    (void)setParameterName(QLatin1String(kOutputPointAddress), kMtrSlotOutputPoint, false);
    (void)setValue(HVariant(std::int32_t(kMeterPageX9)), kMtrSlotPage);

    // Both selections index the point tables, so the view goes on only if each is within 0 to 2.
    // Otherwise it gets no popups and no ticker.
    const int input = pointSelection(kMtrSlotInputPoint);
    const int output = pointSelection(kMtrSlotOutputPoint);
    if (input < 0 || output < 0) {
        (void)UIWidgets::reportDebugBreak(__FILE__, __LINE__);
        return;
    }
    // The first points go straight into the painter. Later ones pass through setPointButton, which
    // refuses a change while no page is shown.
    m_painter.inputPoint = kMtrInputPoints[input].point;
    m_painter.outputPoint = kMtrOutputPoints[output].point;
    // Both buttons have to be looked up before makePointPopup runs, because it reads them to place
    // the menu and returns without one when its button is null.
    m_inputPointButton = qobject_cast<UIWidgets::PAButton*>(childByTag(kTagInputPoint));
    m_outputPointButton = qobject_cast<UIWidgets::PAButton*>(childByTag(kTagOutputPoint));
    makePointPopup(true, input);
    makePointPopup(false, output);
    // If the allocation fails the pointer is null and the view works without periodic redraws.
    m_ticker = new (std::nothrow) ZorvanMeterTicker(this, kRefreshMs, [this] { updateMeters(); });
    setServiceNumber(kServiceMeter);
}

// The filters come off first, so that events sent while the pages are being destroyed no longer
// reach eventFilter through them.
View_ServiceMeter::~View_ServiceMeter()
{
    if (m_scrollBar != nullptr) {
        m_scrollBar->removeEventFilter(this);
    }
    if (m_scrollArea != nullptr) {
        m_scrollArea->removeEventFilter(this);
    }
    removeEventFilter(this);
    // A page the scroll area let go of has no parent to delete it.
    for (QPointer<QWidget>& page : m_pages) {
        // The guarded pointer is null if the page is already gone, and deleting null does nothing.
        // A page that still has a parent is taken off the parent's child list by its own
        // destructor, so it is not deleted twice.
        delete page.data();
    }
}

UIWidgets::PAWidget* View_ServiceMeter::childByTag(int tag) const
{
    // Looks at direct children only, so a block or drawing area deeper down with the same tag
    // cannot be returned by mistake.
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (static_cast<int>(w->tag()) == tag) {
            return w;
        }
    }
    return nullptr;
}

QWidget* View_ServiceMeter::pageWidget(int page) const
{
    return page >= 0 && page < kMeterPageCount ? m_pages[static_cast<std::size_t>(page)].data() : nullptr;
}

bool View_ServiceMeter::isBlockPresent(int block) const
{
    return block >= 0 && block < kMeterBlockCount && m_blockPresent[block];
}

// Returns -1 both for a slot without model data and for a value outside 0 to 2, so a result of 0
// or more can index the point tables without another check.
int View_ServiceMeter::pointSelection(std::uint32_t slot) const
{
    if (modelData(slot) == nullptr) {
        return -1;
    }
    const std::int32_t v = intValue(slot);
    return v >= 0 && v <= 2 ? v : -1;
}

// Takes the integer half of the number of present blocks: with seven present, 7 / 2 = 3, which
// gives kMeterBlockFirstTag + 3.
int View_ServiceMeter::defaultBlockTag() const
{
    int present = 0;
    for (const bool p : m_blockPresent) {
        present += p ? 1 : 0;
    }
    return kMeterBlockFirstTag + present / 2;
}

// Creates the hidden menu for one side and connects both the menu and its button. It must run once
// per side, since a second call would add another menu and connect the button again.
void View_ServiceMeter::makePointPopup(bool input, int selection)
{
    UIWidgets::PAButton* button = input ? m_inputPointButton : m_outputPointButton;
    if (button == nullptr || selection < 0 || selection >= 3) {
        return;
    }
    // Centres a panel 200 wide under the button. For the input button's table rectangle (119, 37,
    // 145, 42) the centre is (119 + 263) / 2 = 191, so the panel runs from x 91, and its top is at
    // the button's bottom, 78.
    const int centre = button->geometry().center().x();
    const QRect panel(QPoint(centre - 100, button->geometry().bottom()),
                      QSize(200, Widget_PopupMenu::heightForItems(3)));
    const char* const* texts = input ? kMtrInputTexts : kMtrOutputTexts;
    auto* popup = new (std::nothrow) Widget_PopupMenu(this, panel, texts, 3, selection);
    if (popup == nullptr) {
        return;
    }
    (void)popup->setNozzle(1, -1);
    button->setText(QString::fromLatin1(input ? kMtrInputPoints[selection].text : kMtrOutputPoints[selection].text));
    popup->hide();
    if (input) {
        m_inputPopup = popup;
        (void)connect(popup, &Widget_PopupMenu::selected, this, &View_ServiceMeter::selectedInput);
        (void)connect(button, &UIWidgets::PAButton::released, this, &View_ServiceMeter::releaseButtonInput);
    } else {
        m_outputPopup = popup;
        (void)connect(popup, &Widget_PopupMenu::selected, this, &View_ServiceMeter::selectedOutput);
        (void)connect(button, &UIWidgets::PAButton::released, this, &View_ServiceMeter::releaseButtonOutput);
    }
}

// Takes the page and block that saveState wrote, refreshes labels and fader bindings, shows the
// page and only then starts the ticker. The result is that of the base class; a failure in the
// steps here does not change it.
HResult View_ServiceMeter::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractService::onOpen(rect, args);
    const auto page = args.constFind(QStringLiteral("_TabPage"));
    bool readArguments = true;
    if (page != args.constEnd()) {
        bool ok = false;
        const uint value = page->toUInt(&ok);
        if (!ok) {
            readArguments = false;
        } else {
            // Forgetting the current page keeps applyPage from returning early when the requested
            // page is the one shown last. It also means that no block is remembered for the page
            // being left.
            m_currentPage = kNoPage;
            (void)setValue(HVariant(static_cast<std::int32_t>(value)), kMtrSlotPage);
        }
    }
    const auto block = args.constFind(QStringLiteral("_Block"));
    // A page argument that is not a number makes the block be ignored too, while a missing page
    // argument does not.
    if (readArguments && block != args.constEnd()) {
        bool ok = false;
        const uint value = block->toUInt(&ok);
        if (ok) {
            m_pendingBlock = static_cast<int>(value);
        }
    }
    readLabels();
    bindFaderLevels();
    (void)applyPage();
    // A block for a page that was shown already is not kept for later.
    m_pendingBlock = kTagNoBlock;
    if (m_ticker != nullptr) {
        m_ticker->start();
    }
    return result;
}

HResult View_ServiceMeter::onRefresh()
{
    const HResult result = View_AbstractService::onRefresh();
    readLabels();
    bindFaderLevels();
    (void)applyPage();
    // The points may have changed without an event reaching the buttons. setPointButton does
    // nothing when the value is the one already in use, so repeating it costs little.
    if (modelData(kMtrSlotInputPoint) != nullptr) {
        (void)setPointButton(true, intValue(kMtrSlotInputPoint));
    }
    if (modelData(kMtrSlotOutputPoint) != nullptr) {
        (void)setPointButton(false, intValue(kMtrSlotOutputPoint));
    }
    return result;
}

HResult View_ServiceMeter::onClose()
{
    // Stopping the ticker ends the periodic updateMeters calls while the view is closed; onOpen
    // starts it again.
    if (m_ticker != nullptr) {
        m_ticker->stop();
    }
    return View_AbstractService::onClose();
}

// Sorts a change by slot range: slot 5 is the colour of row 2 (kFxRtn), slot 24 the fader of row 3
// (kMix). One slot serves all channels of a kind, so the channel has to come from the address of
// the changed element. A value that cannot be read leaves the stored one in place, and the result
// is 0 in all cases.
HResult View_ServiceMeter::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    (void)View_AbstractService::modelValueChangedEvent(slot, data);
    if (slot == kMtrSlotPage) {
        (void)applyPage();
    } else if (slot == kMtrSlotInputPoint || slot == kMtrSlotOutputPoint) {
        HResult r = 0;
        const HVariant v = data.getValue(false, nullptr, &r);
        if (!hlib_failed(r)) {
            (void)setPointButton(slot == kMtrSlotInputPoint, v.toInt());
        }
    } else if (slot >= kMtrSlotColours && slot < kMtrSlotColours + 8) {
        const int row = static_cast<int>(slot - kMtrSlotColours);
        HResult r = 0;
        const HVariant v = data.getValue(false, nullptr, &r);
        if (!hlib_failed(r)) {
            m_records.setColour(kMtrKinds[row].kind, mtrChannelOf(data), mtrText(v));
        }
    } else if (slot >= kMtrSlotNames && slot < kMtrSlotNames + 8) {
        const int row = static_cast<int>(slot - kMtrSlotNames);
        HResult r = 0;
        const HVariant v = data.getValue(false, nullptr, &r);
        if (!hlib_failed(r)) {
            m_records.setName(kMtrKinds[row].kind, mtrChannelOf(data), mtrText(v));
        }
    } else if (slot >= kMtrSlotFaders && slot < kMtrSlotFaders + 9) {
        const int row = static_cast<int>(slot - kMtrSlotFaders);
        // For the monitor row the index is not used, because updateFaderRecord writes both sides.
        updateFaderRecord(row, mtrChannelOf(data), data);
    }
    return 0;
}

void View_ServiceMeter::updateFaderRecord(int row, int index, ModelFramework::IModelData& level)
{
    const Expression::IExpressionCollection* expressions = expressionCollection();
    // The expression is looked up by the kind of the level, not by the channel. It is null when
    // the view has no expression collection, and is handed on like that.
    const Expression::IExpression* expression =
        expressions != nullptr ? expressions->findExpression(static_cast<std::uint32_t>(level.getKind())) : nullptr;
    if (row == kMtrMonitorRow) {
        // The monitor has a single level but two records, so the same value goes to sides 0 and 1.
        for (int side = 0; side < 2; ++side) {
            m_records.updateFaderData(ZorvanChInfo::kMonitor, side, &level, expression);
        }
        return;
    }
    m_records.updateFaderData(kMtrKinds[row].kind, index, &level, expression);
}

// Binds the colour and name collections of each labelled kind for later changes, then reads the
// present value of each channel, since the binding alone does not put anything into m_records
// here.
void View_ServiceMeter::readLabels()
{
    for (int row = 0; row < kMtrMonitorRow; ++row) {
        const QString base = QLatin1String(kMtrKinds[row].label);
        (void)setParameterName(base + QLatin1String("/Label/Color"), kMtrSlotColours + static_cast<std::uint32_t>(row),
                               true);
        (void)setParameterName(base + QLatin1String("/Label/Name"), kMtrSlotNames + static_cast<std::uint32_t>(row),
                               true);
        const int count = mtrChannelCount(row);
        for (int i = 0; i < count; ++i) {
            const QString element = base + QStringLiteral(":%1/Label:0/").arg(i);
            ModelFramework::TempModelData colour;
            QString colourName;
            if (!hlib_failed(resolveParameter(colour, element + QLatin1String("Color:0"))) && colour.isValid()) {
                colourName = mtrText(colour.getValue());
            }
            // The colour is stored even when it could not be read, and is then empty. A name that
            // could not be read leaves the record as it was.
            m_records.setColour(kMtrKinds[row].kind, i, colourName);
            ModelFramework::TempModelData name;
            if (!hlib_failed(resolveParameter(name, element + QLatin1String("Name:0"))) && name.isValid()) {
                m_records.setName(kMtrKinds[row].kind, i, mtrText(name.getValue()));
            }
        }
    }
}

// One slot covers the levels of a whole kind, so a change on one of its channels arrives in
// modelValueChangedEvent with slot 21 plus the row.
void View_ServiceMeter::bindFaderLevels()
{
    for (int row = 0; row < 9; ++row) {
        (void)setParameterName(QLatin1String(kMtrKinds[row].faderCollection),
                               kMtrSlotFaders + static_cast<std::uint32_t>(row), true);
        const int count = mtrChannelCount(row);
        for (int i = 0; i < count; ++i) {
            ModelFramework::TempModelData level;
            if (!hlib_failed(resolveParameter(level, mtrElement(kMtrKinds[row].fader, i))) && level.isValid()) {
                updateFaderRecord(row, i, level);
            }
        }
    }
}

// Makes the page in the model the content of the scroll area. It can be called at any time: if the
// page is already shown it returns 0 without moving anything. It fails for a page outside 0 to 2
// or before the scroll area exists.
HResult View_ServiceMeter::applyPage()
{
    if (modelData(kMtrSlotPage) == nullptr || m_scrollArea == nullptr) {
        return 0x80000000u;
    }
    const std::int32_t page = intValue(kMtrSlotPage);
    if (page < 0 || page > 2) {
        return 0x80000000u;
    }
    // A page's pictures are taken when it is first shown (kept from then
    // on): a screen built ahead holds those of the page it opens on only.
    if (!m_images.pageLoaded[static_cast<std::size_t>(page)]) {
        (void)m_images.loadPage(page);
    }
    if (page == m_currentPage) {
        return 0;
    }
    QWidget* widget = m_pages[static_cast<std::size_t>(page)];
    if (widget == nullptr) {
        return 0x80000000u;
    }
    // m_currentPage keeps the old page until the end of the method, because currentBlock measures
    // the page it names.
    const int oldPage = m_currentPage;
    if (oldPage != kNoPage) {
        // x9 shows every block: it keeps the block it was opened for, so
        // that going back returns to the block the other page showed.
        if (oldPage != kMeterPageX9) {
            // Must come before the content is exchanged and the offset reset, as currentBlock
            // works from the offset of the old page.
            m_rememberedBlock[static_cast<std::size_t>(oldPage)] = currentBlock();
        }
        m_pages[static_cast<std::size_t>(oldPage)]->hide();
    }
    int present = 0;
    for (const bool p : m_blockPresent) {
        present += p ? 1 : 0;
    }
    // One step is one block on x1 and x3, and the width is a step for each present block: with six
    // blocks, 4608 on x1 and 1536 on x3. On x9 the page is exactly as wide as the view, so there
    // is nothing to scroll.
    int step = 768;
    int width = present * 768;
    if (page == kMeterPageX3) {
        step = 256;
        width = present * 256;
    } else if (page == kMeterPageX9) {
        step = widget->width();
        width = 768;
    }
    (void)m_scrollArea->setStepSize(static_cast<std::uint32_t>(step));
    (void)m_scrollArea->setContent(widget);
    widget->move(0, 0);
    widget->resize(width, 256);
    // The new content starts at its beginning until a block is found.
    (void)m_scrollArea->stopScrolling(false);
    m_scrollArea->setOffsetValue(0);
    m_scrollArea->setClickable(true);
    if (m_scrollBar != nullptr) {
        // The x9 page fits the view, so a bar would have no range to show.
        if (page == kMeterPageX9) {
            m_scrollBar->hide();
        } else {
            (void)m_scrollBar->setBuddy(m_scrollArea);
            m_scrollBar->show();
        }
    }
    widget->show();
    (void)scrollToBlock(oldPage, page);
    // Set only now that scrollToBlock has used the old page and the pending block. Clearing the
    // pending block keeps it from steering the next page change as well.
    m_currentPage = page;
    m_pendingBlock = kTagNoBlock;
    return 0;
}

// Picks the block to show in this order: the pending one, the one remembered for the old page, the
// default. If the new page has no such block it fails and the offset stays where applyPage put it,
// at 0.
HResult View_ServiceMeter::scrollToBlock(int oldPage, int newPage)
{
    int tag = m_pendingBlock;
    if (tag == kTagNoBlock) {
        tag = oldPage >= 0 && oldPage < kMeterPageCount ? m_rememberedBlock[static_cast<std::size_t>(oldPage)]
                                                         : kTagNoBlock;
    }
    if (tag == kTagNoBlock) {
        tag = defaultBlockTag();
    }
    if (newPage == kMeterPageX9) {
        // x9 passes the block on. Going from x3 at some block to x9 stores its tag here, and going
        // back finds it as the remembered block of the old page.
        m_rememberedBlock[static_cast<std::size_t>(kMeterPageX9)] = tag;
    }
    QWidget* page = pageWidget(newPage);
    UIWidgets::PAButton* block = nullptr;
    for (UIWidgets::PAButton* b : page->findChildren<UIWidgets::PAButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (static_cast<int>(b->tag()) == tag) {
            block = b;
            break;
        }
    }
    if (block == nullptr) {
        return 0x80000000u;
    }
    // On x3 three blocks fit in the view, so the offset is one step less to put the block in the
    // middle: a block at x 512 gives offset 256. A block at 255 or less keeps its own x, which
    // avoids a negative offset.
    int x = block->x();
    if (newPage == kMeterPageX3 && x > 255) {
        x -= 256;
    }
    (void)m_scrollArea->stopScrolling(false);
    m_scrollArea->setOffsetValue(x);
    return 0;
}

// Finds the block under the middle of the view. With offset 768 and a width of 768 that is x 768 +
// 384 = 1152. If the middle falls between two blocks the answer is kTagNoBlock, and scrollToBlock
// then turns to the default.
int View_ServiceMeter::currentBlock() const
{
    QWidget* page = pageWidget(m_currentPage);
    if (m_scrollArea == nullptr || page == nullptr) {
        return kTagNoBlock;
    }
    // The blocks of the page shown: the hidden pages' blocks stand at other
    // places and say nothing about this one.
    const int centre = m_scrollArea->offsetValue() + m_scrollArea->width() / 2;
    for (UIWidgets::PAButton* b : page->findChildren<UIWidgets::PAButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int tag = static_cast<int>(b->tag());
        if (tag >= kMeterBlockFirstTag && tag < kTagNoBlock && centre >= b->x() && centre <= b->geometry().right()) {
            return tag;
        }
    }
    return kTagNoBlock;
}

// Brings the painter and the button text to a selection from the model. It does not write to the
// model, so it can be called from a change event without causing another.
HResult View_ServiceMeter::setPointButton(bool input, int row)
{
    if (row < 0 || row > 2) {
        return 0x80000000u;
    }
    const MtrPoint& point = input ? kMtrInputPoints[row] : kMtrOutputPoints[row];
    // A reference into the painter: the assignment below is what makes the next paint use the new
    // point.
    int& current = input ? m_painter.inputPoint : m_painter.outputPoint;
    if (point.point == current) {
        return 0;
    }
    if (m_currentPage == kNoPage) {
        return 0x80000000u;
    }
    current = point.point;
    if (UIWidgets::PAButton* button = input ? m_inputPointButton : m_outputPointButton) {
        button->setText(QString::fromLatin1(point.text));
        button->update();
    }
    // Redraws at once instead of waiting for the next tick.
    updateMeters();
    return 0;
}

// Marks the meter regions of the shown page as dirty and leaves the rest of each block alone,
// which keeps the work per tick small. Qt gathers these updates into later paint events.
void View_ServiceMeter::updateMeters()
{
    QWidget* page = pageWidget(m_currentPage);
    if (page == nullptr) {
        return;
    }
    for (UIWidgets::PAButton* block : page->findChildren<UIWidgets::PAButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int tag = static_cast<int>(block->tag());
        UIWidgets::PAWidget* area = block->findChildByTag(block->tag(), 0xFFFFFFFFu);
        // The tag less kMeterBlockFirstTag is used as a block index, so buttons outside the block
        // range or without a drawing area are passed over.
        if (area == nullptr || tag < kMeterBlockFirstTag || tag >= kMeterBlockFirstTag + kMeterBlockCount) {
            continue;
        }
        for (const MeterLayout& meter : meterLayouts(m_currentPage, tag - kMeterBlockFirstTag)) {
            area->update(MeterBlockPainter::meterRegion(meter));
        }
    }
}

void View_ServiceMeter::paintEvnentMeterBlock(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& /*returnConsumed*/)
{
    const int block = static_cast<int>(widget.tag()) - kMeterBlockFirstTag;
    if (m_currentPage == kNoPage || block < 0 || block >= kMeterBlockCount) {
        return;
    }
    // Qt allows painting on a widget only during its paint event, so this handler has to be
    // reached through delegatePaintEvent and not called directly. The event's rectangle tells the
    // painter which part is needed.
    QPainter painter(&widget);
    m_painter.paintBlock(painter, m_currentPage, block, widget.rect(), event.rect());
}

// A tap on a block zooms in one level, from x9 to x3 or from x3 to x1; on x1 it does nothing. The
// target page must also have its tab.
void View_ServiceMeter::releaseButtonMeter(UIWidgets::PAButton* button)
{
    if (button == nullptr || modelData(kMtrSlotPage) == nullptr) {
        return;
    }
    const std::int32_t page = intValue(kMtrSlotPage);
    int target = -1;
    if (page == kMeterPageX3 && childByTag(kTagTabX1) != nullptr) {
        target = kMeterPageX1;
    } else if (page == kMeterPageX9 && childByTag(kTagTabX3) != nullptr) {
        target = kMeterPageX3;
    }
    if (target < 0) {
        return;
    }
    // Has to be set before the page value is written, because the change can lead to applyPage,
    // which scrolls to the pending block.
    m_pendingBlock = static_cast<int>(button->tag());
    (void)setValue(HVariant(std::int32_t(target)), kMtrSlotPage);
}

// Sets the menu to the model's selection each time before opening it, so a choice made elsewhere
// is marked correctly. An invalid selection leaves the menu closed.
void View_ServiceMeter::releaseButtonInput(UIWidgets::PAButton* /*button*/)
{
    const int selection = pointSelection(kMtrSlotInputPoint);
    if (m_inputPopup != nullptr && selection >= 0) {
        (void)m_inputPopup->setCurrentIndex(selection);
        (void)m_inputPopup->popup(true);
    }
}

void View_ServiceMeter::releaseButtonOutput(UIWidgets::PAButton* /*button*/)
{
    const int selection = pointSelection(kMtrSlotOutputPoint);
    if (m_outputPopup != nullptr && selection >= 0) {
        (void)m_outputPopup->setCurrentIndex(selection);
        (void)m_outputPopup->popup(true);
    }
}

// Only writes the model. The button text and the painter follow when the change comes back through
// modelValueChangedEvent, so they do not get ahead of the stored value.
void View_ServiceMeter::selectedInput(int32_t index)
{
    (void)setValue(HVariant(std::int32_t(index)), kMtrSlotInputPoint);
}

void View_ServiceMeter::selectedOutput(int32_t index)
{
    (void)setValue(HVariant(std::int32_t(index)), kMtrSlotOutputPoint);
}

HResult View_ServiceMeter::title(QString& out) const
{
    static const char* const kTitles[kMeterPageCount] = {"METER x1", "METER x3", "METER x9"};
    // Without a page the text passed in is left unchanged, and the result is still 0.
    if (m_currentPage >= 0 && m_currentPage < kMeterPageCount) {
        out = QLatin1String(kTitles[m_currentPage]);
    }
    return 0;
}

// Uses the keys onOpen reads, so the view can be opened again on the same page and block.
HResult View_ServiceMeter::saveState(QVariantMap& state) const
{
    state.insert(QStringLiteral("_TabPage"), m_currentPage);
    state.insert(QStringLiteral("_Block"), currentBlock());
    return 0;
}

HResult View_ServiceMeter::focusFirstWidget()
{
    if (!isCurrentView() || m_scrollArea == nullptr) {
        return 0x80000000u;
    }
    m_scrollArea->setFocus(Qt::OtherFocusReason);
    return 0;
}

// Watches without consuming: the return value is that of the base class. A press on the view, the
// scroll area or the bar gives the focus to the scroll area, and events of the scroll area also go
// to followTap.
bool View_ServiceMeter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && m_scrollArea != nullptr &&
        (watched == this || watched == m_scrollArea || watched == m_scrollBar)) {
        m_scrollArea->setFocus(Qt::OtherFocusReason);
    }
    if (watched == m_scrollArea && m_scrollArea != nullptr) {
        followTap(*static_cast<UIWidgets::PAScrollArea*>(m_scrollArea), event);
    }
    return View_AbstractService::eventFilter(watched, event);
}

void View_ServiceMeter::followTap(UIWidgets::PAScrollArea& area, QEvent* event)
{
    // A block button holds its press for 300 ms and leaves it to the scroll
    // area, which then takes the pointer: a drag scrolls the blocks, and the
    // release reaches the scroll area, not the button. The button gets it
    // here, so that a tap zooms in; after a drag it first sees the pointer
    // leave, so that it forgets the press without a release signal.
    const auto* mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
                            ? static_cast<QMouseEvent*>(event)
                            : nullptr;
    if (mouse == nullptr || mouse->button() != Qt::LeftButton) {
        return;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // Kept in scroll area coordinates, like the position at release. Measured against the
        // content, a drag would seem shorter, because the content moves along with the pointer.
        m_tapStart = mouse->pos();
        m_tapBlock = nullptr;
        QWidget* content = area.content();
        QWidget* hit = content != nullptr ? content->childAt(content->mapFrom(&area, mouse->pos())) : nullptr;
        // The widget hit is often the drawing area inside a block, so the search climbs to the
        // button that is a direct child of the content. A press beside the blocks leaves
        // m_tapBlock null.
        for (QWidget* w = hit; w != nullptr && w != content; w = w->parentWidget()) {
            auto* button = qobject_cast<UIWidgets::PAButton*>(w);
            if (button != nullptr && button->parentWidget() == content) {
                m_tapBlock = button;
                break;
            }
        }
        return;
    }
    UIWidgets::PAButton* button = m_tapBlock.data();
    // Cleared before any event is sent: a mouse event the button ignores can travel up to the
    // scroll area and come back here, where it then finds no button.
    m_tapBlock = nullptr;
    // The guarded pointer is null if the button was deleted since the press. Phase 0 means the
    // button holds no press, so there is nothing to finish.
    if (button == nullptr || button->pressPhase() == 0) {
        return;
    }
    const QPoint at = button->mapFrom(&area, mouse->pos());
    // The distance is the sum of both axes, so 6 across and 5 down count as 11. From kTapSlop
    // upwards it is a drag, and the point 1000 to the right lies beyond the button, as even an x1
    // step is only 768.
    if ((mouse->pos() - m_tapStart).manhattanLength() >= kTapSlop) {
        QMouseEvent away(QEvent::MouseMove, at + QPoint(1000, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        (void)QCoreApplication::sendEvent(button, &away);
    }
    // Sent after a tap and after a drag, since the button needs a release to end its press.
    // sendEvent delivers at once and does not take ownership, so an event on the stack will do.
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    (void)QCoreApplication::sendEvent(button, &release);
}

}  // namespace ZORVAN
