/*
 * Builds a column with the OVER label, the meter scale and the CLEAR key from a static table and
 * sets the strip unit, which the base class supplies, to its right. The constructor binds two
 * parameters: slot 0 is the sends-on-fader target, which reloadStrips reads, and slot 1 is the
 * active cue category, which CLEAR writes. It also keeps the rectangles that scale and key got
 * from the table, and resizeEvent works from these, not from the current geometry. The scale
 * widget hands its painting back to this view.
 */
#include "Views/view_EditorMasterStrip.h"

#include "Strip/widget_EditorChStripMeter.h"
#include "Strip/widget_EditorChStripUnit.h"
#include "Views/view_EditorFace.h"

#include "ZorvanChStripCollection.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QPaintEvent>
#include <QPainter>

namespace ZORVAN {

namespace {

// The rows hold the addresses of the property records and the caller gets a pointer to the rows,
// so records and rows are static. The constructor searches for BaseMeterScale and CLEAR by these
// names; a renamed row would leave its pointer null.
const ZorvanWidgetDescriptor* emsTable()
{
    static const UIWidgets::LabelProperty over = {false, 0, "#D8D8D8", 132, "OVER", HVariant(), 1, "transparent"};
    static const UIWidgets::FaceProperty scale = {HVariant(), 1, "transparent"};
    static const UIWidgets::ButtonStateProperty clear = {
        2, false, "", 132, 1,
        {{HVariant(static_cast<std::int32_t>(0)), 2, "white", nullptr, nullptr, 2,
          ":/Editor/ChStrip/Cue/chstrip_bt_clearcue", ":/Editor/ChStrip/Cue/chstrip_bt_clearcue_handled"},
         {HVariant(), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
        0};
    static const ZorvanWidgetDescriptor table[] = {
        {kZwLabel, "LabelOver", 0, 2, 65, 48, 10, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
         &over, nullptr},
        {kZwBase, "BaseMeterScale", 0, 2, 76, 50, 59, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
         &scale, nullptr},
        {kZwButton, "CLEAR", 0, 2, 138, 50, 27, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
         &clear, nullptr},
        {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
         nullptr},
    };
    return table;
}

constexpr int kEmsMarks[5] = {6, 12, 20, 30, 60};

}  // namespace

int View_EditorMasterStrip::scaleMarkY(int height, int markIndex)
{
    // A mark is looked up as 127 minus its number: 6 becomes 121 and 60 becomes 67. The steps are
    // measured from the bottom, so a higher level gives a smaller y.
    const int s = Widget_EditorChStripMeter::scaleSteps(127 - kEmsMarks[markIndex]);
    return height - (height * s) / Widget_EditorChStripMeter::kSteps;
}

View_EditorMasterStrip::View_EditorMasterStrip(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_EditorAbstractChStrip(info, parent)
{
    setObjectName(QStringLiteral("View_EditorMasterStrip"));
    (void)EditorViewSupport::buildTable(this, emsTable());
    m_meterScale = findChild<UIWidgets::PABase*>(QStringLiteral("BaseMeterScale"));
    if (m_meterScale != nullptr) {
        m_meterScaleRect = m_meterScale->geometry();
        connect(m_meterScale, &UIWidgets::PAWidget::delegatePaintEvent, this,
                &View_EditorMasterStrip::paintMeterScaleEvent);
    }
    m_clear = findChild<UIWidgets::PAButton*>(QStringLiteral("CLEAR"));
    if (m_clear != nullptr) {
        m_clearRect = m_clear->geometry();
        connect(m_clear, &UIWidgets::PAButton::released, this, &View_EditorMasterStrip::releasedCueClearButton);
    }
    // QRect::right() is the last column inside the rectangle: for x 2 and width 50 it is 51, so
    // the unit starts at 53 and one column stays free. Without CLEAR the unit starts at 0.
    const int x = m_clear != nullptr ? m_clearRect.right() + 2 : 0;
    m_mainUnit->setGeometry(x, 0, std::max(0, width() - x), height());
    m_mainUnit->masterMode = 1;
    (void)setParameterName(QStringLiteral("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0"), 0, false);
    (void)setParameterName(QStringLiteral("/Volatile/Cue:0/ActiveCategory:0"), 1, false);
}

View_EditorMasterStrip::~View_EditorMasterStrip() = default;

HResult View_EditorMasterStrip::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = View_EditorAbstractChStrip::onOpen(rect, args);
    return hlib_failed(r) ? r : 0;
}

HResult View_EditorMasterStrip::reloadStrips()
{
    if (m_collection == nullptr) {
        return 0x80000000u;
    }
    const std::int32_t bank = m_currentBank;
    const std::uint32_t count = stripCount(bank);
    if (count < 8) {
        return 0x80000000u;
    }
    // For another type of collection the cast gives null; the search is then skipped and the list
    // consists of fillers.
    auto* strips = dynamic_cast<ZorvanChStripCollection*>(m_collection);
    std::vector<EditorStripEntry> list;
    // Visits count - 1 down to count - 8 and inserts at the front, so the list ends in ascending
    // order. The check for fewer than 8 above keeps count - 8 from wrapping, as both are unsigned.
    for (std::uint32_t i = count; i-- > count - 8 && strips != nullptr;) {
        ZorvanChInfo channel;
        (void)strips->getBankChannel(&channel, bank, i);
        if (channel.isValid() && channel.getKind() != ZorvanChInfo::kNone) {
            list.insert(list.begin(), {channel, indexToLetter(i)});
            if (list.size() == 5) {
                break;
            }
        }
    }
    const std::int32_t target = slotCount() > 0 && modelData(0) != nullptr ? intValue(0) : 0;
    std::int32_t fx = -1;
    // 15 and 16 are the two kFxRtn entries in the target order of the sends-on-fader panel; fx
    // stays -1 for other targets.
    if (target == 15 || target == 16) {
        fx = ZorvanChInfo::getFxRtnChannelCount(false);
    }
    // Fills up to five entries, with letters counted down from the last place. With three channels
    // found, count 16 and target 15, the fourth entry is the effect strip with the letter of index
    // 15 and the fifth an empty one with that of 14. Five found channels leave no place for the
    // effect strip.
    for (std::uint32_t j = count - 1; list.size() < 5; --j) {
        if (j == count - 1 && fx >= 0) {
            list.push_back({ZorvanChInfo(ZorvanChInfo::kFxRtn, fx), indexToLetter(j)});
        } else {
            list.push_back({ZorvanChInfo(ZorvanChInfo::kNone, -1), indexToLetter(j)});
        }
    }
    return m_mainUnit->setStrips(list);
}

void View_EditorMasterStrip::releasedCueClearButton(UIWidgets::PAButton* /*button*/)
{
    if (slotCount() > 1 && modelData(1) != nullptr) {
        (void)modelData(1)->setValue(HVariant(static_cast<std::int32_t>(0)), 0);
    }
}

void View_EditorMasterStrip::paintMeterScaleEvent(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                  bool& /*returnConsumed*/)
{
    QPainter painter(&widget);
    const QRect viewport = widget.rect();
    // The marks are laid out over ten pixels less than the widget's height: a mark at y = h has
    // its label end at h + 4, still inside.
    const int h = viewport.height() - 10;
    const int cx = (viewport.left() + viewport.left() + viewport.width() - 1) / 2;
    const QColor colour(QStringLiteral("#D8D8D8"));
    painter.setPen(QPen(colour, 1));
    for (int i = 0; i < 5; ++i) {
        const int y = scaleMarkY(h, i);
        const QRect label(QPoint(cx - 10, y - 5), QPoint(cx + 9, y + 4));
        painter.drawLine(cx - 13, y, cx - 10, y);
        (void)UIWidgets::drawText(painter, label, QString::number(kEmsMarks[i]), 0, colour, 132);
        painter.drawLine(cx + 9, y, cx + 12, y);
    }
}

void View_EditorMasterStrip::resizeEvent(QResizeEvent* /*event*/)
{
    const int H = height();
    if (m_meterScale != nullptr) {
        // At H = 220 both formulas give back the table's geometry: 220 + 58 - 219 = 59 for the
        // scale, and no shift for CLEAR. Each further pixel of height lengthens the scale and
        // moves the key down by one.
        m_meterScale->resize(m_meterScaleRect.width(), H + (m_meterScaleRect.height() - 1) - 219);
    }
    if (m_clear != nullptr) {
        m_clear->move(m_clearRect.x(), m_clearRect.y() + H - 220);
    }
    m_mainUnit->resize(312, H);
}

}  // namespace ZORVAN
