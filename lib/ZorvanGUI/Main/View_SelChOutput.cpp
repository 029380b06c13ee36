/*
 * Builds the output page from a static widget table and keeps it in step with the selected
 * channel. The constructor lets the factory create the widgets and connects their paint, mouse and
 * release signals; layout then shows, moves and tags the side areas before it rebinds the
 * parameters. Those tags are the shared state: expandAddress, the label painters and the gain
 * keyboard read the channel from them, so a tag must be right before anything is bound. A change
 * on slot 0 runs layout again, while a patch change only repaints the port widgets, whose text is
 * worked out during painting.
 */
#include "View_SelChOutput.h"

#include "ZorvanRecallSafeButton.h"

#include "Widget_FocusableLabel.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanUserLevel.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "hlib_debug.h"
#include "wmsg_WarningManager.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include <new>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::SliderStateProperty;

HVariant sopInt(std::int32_t v) { return HVariant(v); }

// The number before the string must suit it: 2 goes with a picture path, 1 with a colour, and 0
// with no string.
const FaceProperty kSopTitle = {sopInt(0), 2, ":/Output/opt_title"};
const FaceProperty kSopNone = {sopInt(0), 0, nullptr};
const FaceProperty kSopSeparator = {sopInt(0), 1, "#808080"};
const FaceProperty kSopLineV = {sopInt(0), 2, ":/Common/Background/bg_line_v"};
const FaceProperty kSopSafeBase = {sopInt(0), 2, ":/ChView/ChView_btn_RecallSafe_bg"};

// This label has no address; paintEventLabelCh gives it its text when it is painted.
const LabelProperty kSopName = {false, 10, "white", 0x81, "", sopInt(0), 0, nullptr};
const LabelProperty kSopGainCaption = {false, 10, "#b4b4b4", 132, "Out Gain", sopInt(0), 0, nullptr};
// Light text: the area's pictures are dark.
const LabelProperty kSopPorts = {false, 10, "#dadada", 132, "", sopInt(0), 0, nullptr};
// The text of this label comes from the SUB level address that its table row binds.
const LabelProperty kSopSubLevel = {true, 13, "white", 132, "", sopInt(0), 0, nullptr};

const ButtonStateProperty kSopPhase = {0, true, "\xc3\x98", 132, 2,
    {{sopInt(0), 13, "#dadada", nullptr, nullptr, 2, ":/Output/opt_bt_phase_off", ":/Output/opt_bt_phase_off_handled"},
     {sopInt(1), 13, "#181818", nullptr, nullptr, 2, ":/Output/opt_bt_phase_on", ":/Output/opt_bt_phase_on_handled"}},
    0};
// Both states share font size and colour and differ only in the picture. The row that uses this
// has no address, so a press is handled by mouseEventOmniOut and not by a parameter.
const ButtonStateProperty kSopOmni = {2, false, "OMNI OUT", 0x24, 2,
    {{sopInt(0), 10, "#b4b4b4", nullptr, nullptr, 2, ":/Output/opt_area", ":/Output/opt_area"},
     {sopInt(1), 10, "#b4b4b4", nullptr, nullptr, 2, ":/Output/opt_area_slot", ":/Output/opt_area_slot"}}, 0};
// The count before the list is 1, so only the first state is in use and the second entry is
// filler. Both the port area and the recall-safe group use this key.
const ButtonStateProperty kSopJump = {2, false, nullptr, 132, 1,
    {{sopInt(0), 13, "#dadada", nullptr, nullptr, 2, ":/Common/Button/bt_jump_off",
      ":/Common/Button/bt_jump_off_handled"},
     {sopInt(0), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}}, 0};
const ButtonStateProperty kSopStereo = {0, true, "ST", 132, 2,
    {{sopInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {sopInt(1), 13, "white", nullptr, nullptr, 3, ":/Common/Button/bt_red", ":/Common/Button/bt_red_handled"}}, 0};
const ButtonStateProperty kSopSub = {0, true, "SUB", 132, 2,
    {{sopInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {sopInt(1), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}}, 0};
const ButtonStateProperty kSopRecallSafe = {0, true, "Recall Safe", 132, 2,
    {{sopInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {sopInt(1), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}}, 0};
const SliderStateProperty kSopSlider = {
    2, {sopInt(0), 2, ":/Common/Slider/sld_bar_v_fg"}, {sopInt(0), 2, ":/Common/Slider/sld_bar_v_bg"}, 44, 46, 0, true,
    1.0f,
    {sopInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/sld_knob_dot", ":/Common/Slider/sld_knob_dot_handled"},
    true, nullptr, 132, true, 0, 1, false};

// A row has three address fields in a row. SOP_NONE leaves them null and SOP_AT fills the first; a
// row with two addresses, like the recall-safe switch, writes them out.
#define SOP_NONE nullptr, nullptr, nullptr
#define SOP_AT(a) a, nullptr, nullptr

// Both side areas are built from this one table, so its rows carry tags instead of object names
// and are looked up per area with sopChild. Positions are relative to the area. Tag 106 has no row
// because setUpSide creates the gain label itself. The port list (102) and the jump key (107) lie
// inside the rectangle of area 101, which spans x 52 to 180 and y 161 to 315.
const ZorvanWidgetDescriptor kSopSide[] = {
    {kZwLabel, nullptr, 100, 0, 6, 90, 28, SOP_NONE, false, false, false, nullptr, nullptr, &kSopName, nullptr},
    {kZwLabel, nullptr, 103, 4, 60, 94, 26, SOP_NONE, false, false, false, nullptr, nullptr, &kSopGainCaption,
     nullptr},
    {kZwButton, nullptr, 104, 134, 86, 84, 42, SOP_AT("#SEL_CH/Output:0/Phase:0"), true, false, false, nullptr,
     nullptr, &kSopPhase, nullptr},
    {kZwBase, nullptr, 105, 4, 143, 224, 1, SOP_NONE, false, false, false, nullptr, nullptr, &kSopSeparator, nullptr},
    {kZwButton, nullptr, 101, 52, 161, 128, 154, SOP_NONE, true, false, false, nullptr, nullptr, &kSopOmni, nullptr},
    {kZwLabel, nullptr, 102, 66, 260, 100, 20, SOP_NONE, true, false, false, nullptr, nullptr, &kSopPorts, nullptr},
    {kZwButton, nullptr, 107, 149, 283, 26, 29, SOP_NONE, true, false, false, nullptr, nullptr, &kSopJump, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SOP_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// The level label and the slider are bound to the same address, so the number follows the knob
// without code here. The SUB area must carry a channel tag before these "#SEL_CH" addresses can be
// resolved.
const ZorvanWidgetDescriptor kSopSubTable[] = {
    {kZwBase, nullptr, 108, 0, 0, 1, 343, SOP_NONE, false, false, false, nullptr, nullptr, &kSopLineV, nullptr},
    {kZwButton, nullptr, 109, 30, 0, 80, 42, SOP_AT("#SEL_CH/ToStereo:0/Assign:0"), true, false, false, nullptr,
     nullptr, &kSopStereo, nullptr},
    {kZwBase, nullptr, 110, 30, 62, 80, 1, SOP_NONE, false, false, false, nullptr, nullptr, &kSopSeparator, nullptr},
    {kZwButton, nullptr, 111, 30, 84, 80, 42, SOP_AT("#SEL_CH/ToMono:0/On:0"), true, false, false, nullptr, nullptr,
     &kSopSub, nullptr},
    {kZwLabel, nullptr, 112, 30, 126, 80, 24, SOP_AT("#SEL_CH/ToMono:0/Level:0"), false, false, false, nullptr,
     nullptr, &kSopSubLevel, nullptr},
    {kZwSlider, "slider_sub_level", 113, 48, 150, 44, 186, SOP_AT("#SEL_CH/ToMono:0/Level:0"), true, true, false,
     nullptr, nullptr, &kSopSlider, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SOP_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// The jump key starts at x 162 and is 52 wide, so it ends at 214, inside the 216 of the group but
// beyond the 201 of the background.
const ZorvanWidgetDescriptor kSopSafeGroup[] = {
    {kZwBase, "assign_recallsafe_base", 0, 0, 0, 201, 44, SOP_NONE, false, false, false, nullptr, nullptr,
     &kSopSafeBase, nullptr},
    {kZwButton, "assign_recallsafe_button", 0, 4, 1, 158, 42, "#SEL_RECALL_SAFE/SafeOn:0", "#SEL_RECALL_SAFE/Target:0",
     nullptr, true, false, false, nullptr, nullptr, &kSopRecallSafe, nullptr},
    {kZwButton, "assign_setting_recallsafe_button", 0, 162, 0, 52, 51, SOP_NONE, true, false, false, nullptr, nullptr,
     &kSopJump, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SOP_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// The constructor finds the areas by these object names, so a name changed here must change there
// too. The x positions of the two side areas are only starting values, since layout moves them.
const ZorvanWidgetDescriptor kSopTable[] = {
    {kZwBase, "Title", 0, 4, 12, 133, 52, SOP_NONE, false, false, false, nullptr, nullptr, &kSopTitle, nullptr},
    {kZwBase, "BASE_MONO", 0, 234, 90, 278, 420, SOP_NONE, false, false, false, nullptr, nullptr, &kSopNone, kSopSide},
    {kZwBase, "BASE_ST_R", 0, 294, 90, 278, 420, SOP_NONE, false, false, false, nullptr, nullptr, &kSopNone, kSopSide},
    {kZwBase, "BASE_SUB", 0, 554, 90, 142, 420, SOP_NONE, false, false, false, nullptr, nullptr, &kSopNone, kSopSubTable},
    // Wide enough to show the jump key whole (the console clips it at 201).
    {kZwBase, "recallsafe_group", 0, 455, 21, 216, 51, SOP_NONE, false, false, false, nullptr, nullptr, &kSopNone,
     kSopSafeGroup},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SOP_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// Maps a channel kind to the arrangement used by layout: 1 is one side, 2 is two sides plus the
// SUB area, 3 is two sides without it, and 0 means the page has nothing to show.
int sopLayoutCode(std::int32_t kind)
{
    switch (kind) {
    case ZorvanChInfo::kMix:
    case ZorvanChInfo::kMono:
    case ZorvanChInfo::kMatrix: return 1;
    case ZorvanChInfo::kStMix: return 2;
    case ZorvanChInfo::kStereo: return 3;
    default: return 0;
    }
}

// Searches only the direct children of one area. A deeper or page-wide search could hit the other
// side, which uses the same tags, or an area whose own tag is a channel code. Gives null for a
// null area or an unknown tag.
UIWidgets::PAWidget* sopChild(QWidget* area, int tag)
{
    if (area == nullptr) {
        return nullptr;
    }
    for (UIWidgets::PAWidget* w : area->findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (static_cast<int>(w->tag()) == tag) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace

const ZorvanWidgetDescriptor* View_SelChOutput::pageTable() { return kSopTable; }

// m_patch is given the address of m_fields, so m_fields must stay declared before it in the class.
// The body stops at the first missing widget and leaves the later pointers null; layout checks for
// that and fails instead of using them.
View_SelChOutput::View_SelChOutput(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractSelCh(info, parent),
      m_patch(std::make_unique<MMSFUNC::MMSAddress>(&m_fields, 1, "Processing", "BuiltIn/OutputPort/Patch/Source"))
{
    setObjectName(QStringLiteral("View_SelChOutput"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, pageTable());
    (void)setParameterName(QStringLiteral("/Processing/BuiltIn/OutputPort/Patch/Source"), kSlotPatch, true);
    // The side areas sit directly on the page, so a direct-child search is enough to find them.
    m_mono = findChild<UIWidgets::PAWidget*>(QStringLiteral("BASE_MONO"), Qt::FindDirectChildrenOnly);
    m_right = findChild<UIWidgets::PAWidget*>(QStringLiteral("BASE_ST_R"), Qt::FindDirectChildrenOnly);
    if (m_mono == nullptr || m_right == nullptr) {
        (void)hlib_dbgbrk("view_SelChOutput", 118);
        return;
    }
    // Side 0 is the left area and side 1 the right, the same numbering as sideArea. On failure
    // m_sub stays null, which makes layout refuse to run.
    if (!setUpSide(m_mono, 0) || !setUpSide(m_right, 1)) {
        return;
    }
    m_sub = findChild<UIWidgets::PAWidget*>(QStringLiteral("BASE_SUB"), Qt::FindDirectChildrenOnly);
    if (m_sub == nullptr) {
        (void)hlib_dbgbrk("view_SelChOutput", 164);
        return;
    }
    // The two recall-safe keys are children of the group widget and not of the page, so these
    // searches must go deeper than direct children.
    if (auto* button = findChild<UIWidgets::PAButton*>(QStringLiteral("assign_recallsafe_button"))) {
        (void)connect(button, &UIWidgets::PAWidget::delegatePaintEvent, this,
                      &View_SelChOutput::paintRecallMuteSafeButton);
    }
    if (auto* jump = findChild<UIWidgets::PAButton*>(QStringLiteral("assign_setting_recallsafe_button"))) {
        (void)connect(jump, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SelChOutput::paintRecallSafeButton);
        (void)connect(jump, &UIWidgets::PAButton::released, this, &View_SelChOutput::releasedSettinRecallSafeButton);
    }
}

// Members are destroyed in reverse order of declaration, so m_patch goes before the m_fields
// object it was given.
View_SelChOutput::~View_SelChOutput() = default;

// Connects the widgets of one side and adds its gain label. It returns false at the first missing
// child; connections made up to then stay in place. The side number serves only to make the object
// name of the label unique.
bool View_SelChOutput::setUpSide(UIWidgets::PAWidget* area, int side)
{
    UIWidgets::PAWidget* name = sopChild(area, kTagName);
    if (name == nullptr) {
        (void)hlib_dbgbrk("view_SelChOutput", 122);
        return false;
    }
    (void)connect(name, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SelChOutput::paintEventLabelCh);
    auto* jump = qobject_cast<UIWidgets::PAButton*>(sopChild(area, kTagJump));
    if (jump == nullptr) {
        (void)hlib_dbgbrk("view_SelChOutput", 128);
        return false;
    }
    (void)connect(jump, &UIWidgets::PAButton::released, this, &View_SelChOutput::releasedJumpButton);
    // The port list covers part of the port area, so it needs the mouse handler as well, or
    // presses on the text would not reach the jump key through it.
    UIWidgets::PAWidget* list = sopChild(area, kTagOmniList);
    if (list == nullptr) {
        (void)hlib_dbgbrk("view_SelChOutput", 134);
        return false;
    }
    (void)connect(list, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SelChOutput::paintEventOmniOutLabel);
    (void)connect(list, &UIWidgets::PAWidget::delegateMouseEvent, this, &View_SelChOutput::mouseEventOmniOut);
    UIWidgets::PAWidget* omni = sopChild(area, kTagOmniArea);
    if (omni == nullptr) {
        (void)hlib_dbgbrk("view_SelChOutput", 145);
        return false;
    }
    (void)connect(omni, &UIWidgets::PAWidget::delegateMouseEvent, this, &View_SelChOutput::mouseEventOmniOut);
    // The area is the parent, so Qt deletes the label together with it. It must be a direct child:
    // sopChild finds it by tag only there, and expandAddress takes the channel from the tag of its
    // direct parent.
    auto* gain = new (std::nothrow) Widget_FocusableLabel(area);
    if (gain == nullptr) {
        (void)hlib_dbgbrk("view_SelChOutput", 151);
        return false;
    }
    gain->setObjectName(QStringLiteral("oipt_text_gain %1").arg(side));
    gain->setTag(kTagGain);
    gain->setGeometry(4, 86, 94, 48);
    (void)gain->setFontId(13);
    (void)gain->setParameterName(QStringLiteral("#SEL_CH/Output:0/Gain:0"), 0, true);
    (void)connect(gain, &Widget_FocusableLabel::releasedOnFocus, this, &View_SelChOutput::releaseFocusLabelEvent);
    return true;
}

// Null when the side is neither 0 nor 1, when the area was not found, or when the child with that
// tag is not a focusable label.
Widget_FocusableLabel* View_SelChOutput::gainLabel(int side) const
{
    return qobject_cast<Widget_FocusableLabel*>(sopChild(sideArea(side), kTagGain));
}

// Tags are the kTag constants. A wrong side number gives null, because sopChild accepts a null
// area.
UIWidgets::PAWidget* View_SelChOutput::sideWidget(int side, int tag) const
{
    return sopChild(sideArea(side), tag);
}

// Reads the channel back from the tag that layout wrote. A null pointer or a widget that is not a
// PAWidget gives a default ZorvanChInfo.
ZorvanChInfo View_SelChOutput::channelOf(const QWidget* area)
{
    const auto* pa = qobject_cast<const UIWidgets::PAWidget*>(area);
    return pa != nullptr ? ZorvanChInfo(pa->tag()) : ZorvanChInfo();
}

// Replaces the page's own placeholders first and then hands the address to the base class, which
// sees only what is left. It reads the area tags, so a tag change takes effect only when the
// parameters are bound again.
bool View_SelChOutput::expandAddress(QObject* origin, QString& address)
{
    if (address.contains(QLatin1String("#SEL_CH")) && origin != nullptr && m_selectedChannel.isValid()) {
        if (auto* area = qobject_cast<UIWidgets::PAWidget*>(origin->parent())) {
            // Only direct children of the three areas get the channel of their area. For other
            // widgets the placeholder stays in the text for the base class.
            if (area == m_mono || area == m_right || area == m_sub) {
                const ZorvanChInfo channel(area->tag());
                address.replace(QLatin1String("#SEL_CH"), QString::fromStdString(channel.getText(0)));
            }
        }
    }
    // The recall-safe address uses the selected channel and not an area tag, so one switch serves
    // the page even when two sides are shown.
    const char* element = nullptr;
    switch (m_selectedChannel.getKind()) {
    case ZorvanChInfo::kMix: element = "Mix"; break;
    case ZorvanChInfo::kStMix: element = "StMix"; break;
    case ZorvanChInfo::kMono: element = "Mono"; break;
    case ZorvanChInfo::kStereo: element = "Stereo"; break;
    case ZorvanChInfo::kMatrix: element = "Matrix"; break;
    default: break;
    }
    // For Mix index 4, "#SEL_RECALL_SAFE/SafeOn:0" becomes
    // "/Setup/RecallSafe:0/QZ:0/Mix:4/SafeOn:0". Kinds outside the switch leave the placeholder as
    // it is.
    if (element != nullptr) {
        address.replace(QLatin1String("#SEL_RECALL_SAFE"), QStringLiteral("/Setup/RecallSafe:0/QZ:0/%1:%2")
                                                               .arg(QLatin1String(element))
                                                               .arg(m_selectedChannel.getIndex()));
    }
    return View_AbstractSelCh::expandAddress(origin, address);
}

// Tags are written before refreshParameters, because binding calls back into expandAddress, which
// reads them. With the order reversed the widgets would stay bound to the previous channel.
HResult View_SelChOutput::layout()
{
    if (m_mono == nullptr || m_right == nullptr || m_sub == nullptr) {
        return 0x80000000u;
    }
    // An invalid channel is treated like a kind without an arrangement: the three areas are hidden
    // and the call fails.
    const int code = m_selectedChannel.isValid() ? sopLayoutCode(m_selectedChannel.getKind()) : 0;
    if (code == 0) {
        m_mono->hide();
        m_right->hide();
        m_sub->hide();
        return 0x80000000u;
    }
    if (code == 1) {
        m_mono->show();
        m_mono->move(234, 90);
        m_mono->setTag(m_selectedChannel.encode());
        m_right->hide();
        m_sub->hide();
    } else {
        // Integer division rounds down to the left member of the pair. Index 5 gives 5 / 2 * 2 =
        // 4, so the left side shows 4 and the right side 5; index 4 gives the same two sides.
        const std::int32_t even = (m_selectedChannel.getIndex() / 2) * 2;
        m_mono->show();
        m_mono->move(34, 90);
        m_mono->setTag(ZorvanChInfo(m_selectedChannel.getKind(), even).encode());
        m_right->show();
        m_right->move(294, 90);
        m_right->setTag(ZorvanChInfo(m_selectedChannel.getKind(), even + 1).encode());
        // The SUB area belongs to code 2 only. Its tag is the selected channel itself, not the
        // even one, so with index 5 selected it works on 5.
        m_sub->setVisible(code == 2);
        if (code == 2) {
            m_sub->setTag(m_selectedChannel.encode());
        }
    }
    (void)refreshParameters(true);
    return 0;
}

// A failed layout takes priority over the result of the base refresh; otherwise the base result is
// returned.
HResult View_SelChOutput::onRefresh()
{
    const HResult result = View_AbstractMain::onRefresh();
    const HResult laid = layout();
    return hlib_failed(laid) ? laid : result;
}

// The base handles the change first, and a failure there ends the call before the page is touched.
HResult View_SelChOutput::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = View_AbstractSelCh::modelValueChangedEvent(slot, data);
    if (hlib_failed(result)) {
        return 0x80000000u;
    }
    // Layout may have hidden the focused widget. The SUB slider keeps the focus if it is still
    // visible and enabled; otherwise the focus goes to a gain label.
    if (slot == 0) {
        (void)layout();
        (void)setFocusTo(currentFocusWidget());
    } else if (slot == kSlotPatch) {
        // Nothing is computed here. The repaint makes paintEventOmniOutLabel read the patch again.
        for (UIWidgets::PAWidget* area : {m_mono, m_right}) {
            if (area == nullptr) {
                (void)hlib_dbgbrk("view_SelChOutput", 615);
                return 0x80000000u;
            }
            // A hidden side needs no update, since its text is worked out when it is next painted.
            if (!area->isVisible()) {
                continue;
            }
            UIWidgets::PAWidget* omni = sopChild(area, kTagOmniArea);
            if (omni == nullptr) {
                (void)hlib_dbgbrk("view_SelChOutput", 620);
                return 0x80000000u;
            }
            omni->update();
            if (UIWidgets::PAWidget* list = sopChild(area, kTagOmniList)) {
                list->update();
            }
        }
    }
    return result;
}

HResult View_SelChOutput::title(QString& out) const
{
    out = QStringLiteral("OUTPUT");
    return 0;
}

// For index 5 of a two-sided kind this is the right area. A single Mix with index 5 stays on the
// left one, because the right area is hidden then.
UIWidgets::PAWidget* View_SelChOutput::focusSide() const
{
    if (m_right != nullptr && m_right->isVisibleTo(this) && m_selectedChannel.getIndex() % 2 != 0) {
        return m_right;
    }
    return m_mono;
}

// Fails when this is not the current view, so a page in the background cannot take the focus, and
// also when the side has no gain label.
HResult View_SelChOutput::focusFirstWidget()
{
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    UIWidgets::PAWidget* gain = sopChild(focusSide(), kTagGain);
    if (gain == nullptr) {
        return 0x80000000u;
    }
    gain->setFocus(Qt::OtherFocusReason);
    return 0;
}

// Only the SUB level slider can keep the focus. A null pointer or a different widget, as well as a
// hidden or disabled slider, leads to the gain label.
HResult View_SelChOutput::setFocusTo(QWidget* widget)
{
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    auto* pa = qobject_cast<UIWidgets::PAWidget*>(widget);
    if (pa != nullptr && static_cast<int>(pa->tag()) == kTagSubLevel && pa->isVisibleTo(this) && pa->isEnabled()) {
        pa->setFocus(Qt::OtherFocusReason);
        return 0;
    }
    return focusFirstWidget();
}


// Ports 0, 4 and 9 give the parts "1", "5" and "+", joined to "1.5.+"; the final replace turns
// that into "1.5 +". Ports after the third change nothing, so a caller may stop collecting at
// three.
QString View_SelChOutput::portListText(const std::vector<int>& ports)
{
    QStringList parts;
    for (std::size_t i = 0; i < ports.size() && i < 3; ++i) {
        parts << (i < 2 ? QString::number(ports[i] + 1) : QStringLiteral("+"));
    }
    return parts.join(QLatin1Char('.')).replace(QLatin1String(".+"), QLatin1String(" +"));
}

// Searches backwards: a port stores its source, so the ports are scanned for those whose source is
// this channel. It moves the index of the shared m_patch, and therefore later users must set the
// index themselves before reading.
QString View_SelChOutput::omniOutText(const ZorvanChInfo& channel)
{
    if (!channel.isValid() || m_patch == nullptr || !m_patch->isBound()) {
        return QString();
    }
    std::vector<int> ports;
    const std::uint32_t code = channel.encode();
    // Three hits are enough, since portListText shows the third only as a plus sign. A port that
    // cannot be addressed or read is skipped and does not end the scan.
    for (int port = 0; port < kPortCount && ports.size() < 3; ++port) {
        if (hlib_failed(m_patch->setIndex(1, port))) {
            continue;
        }
        HResult r = 0;
        const HVariant source = m_patch->getValue(&r);
        if (hlib_failed(r)) {
            continue;
        }
        if (static_cast<std::uint32_t>(source.toInt()) == code) {
            ports.push_back(port);
        }
    }
    return portListText(ports);
}

// Sets the channel name just before the label paints. The name comes from the tag of the parent
// area, so a repaint after layout is enough to bring it up to date.
void View_SelChOutput::paintEventLabelCh(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    if (auto* label = qobject_cast<UIWidgets::PALabel*>(&widget)) {
        const ZorvanChInfo channel = channelOf(widget.parentWidget());
        const QString text =
            channel.isValid() ? QString::fromStdString(channel.getText(ZorvanChInfo::kStyleNumber)) : QString();
        // The text is set only when it differs, so an ordinary repaint does not change the label.
        // The handler draws nothing itself and therefore reports the event as not consumed.
        if (label->text() != text) {
            (void)label->setText(text);
        }
    }
    returnConsumed = false;
}

// Works like paintEventLabelCh, but its text depends on the patch as well as on the tag, which is
// why a change on slot 1 has to ask for a repaint.
void View_SelChOutput::paintEventOmniOutLabel(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                              bool& returnConsumed)
{
    if (auto* label = qobject_cast<UIWidgets::PALabel*>(&widget)) {
        const ZorvanChInfo channel = channelOf(widget.parentWidget());
        const QString text = channel.isValid() ? omniOutText(channel) : QString();
        if (label->text() != text) {
            (void)label->setText(text);
        }
    }
    returnConsumed = false;
}

// Lets the port area and its list act as one large jump key by sending their mouse events on to
// the key of the same side. Opening the view is then left to releasedJumpButton.
void View_SelChOutput::mouseEventOmniOut(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& returnConsumed)
{
    UIWidgets::PAWidget* jump = sopChild(widget.parentWidget(), kTagJump);
    if (jump == nullptr) {
        returnConsumed = false;
        return;
    }
    // The position must be in the key's own coordinates, so it goes through the global one. Window
    // and screen positions are the same for both widgets. The new event can live on the stack
    // because sendEvent delivers it before returning.
    const QPointF local = jump->mapFromGlobal(event.globalPos());
    QMouseEvent forwarded(event.type(), local, event.windowPos(), event.screenPos(), event.button(), event.buttons(),
                          event.modifiers());
    (void)QCoreApplication::sendEvent(jump, &forwarded);
    returnConsumed = true;
}

// Also reached by presses on the port area, through mouseEventOmniOut. The tag check ignores other
// buttons.
void View_SelChOutput::releasedJumpButton(UIWidgets::PAButton* button)
{
    if (button == nullptr || static_cast<int>(button->tag()) != kTagJump || guiSystem() == nullptr) {
        return;
    }
    (void)guiSystem()->openView(QStringLiteral("View_SettingOmniOut"),
                                {{QStringLiteral("_LeftButton"), QStringLiteral("View_SelChOutput")}}, true);
}

// "_ChInfo" holds a ZorvanChInfo object here, whereas releaseFocusLabelEvent passes a plain uint
// code under the same key. The two types must not be mixed up.
void View_SelChOutput::releasedSettinRecallSafeButton(UIWidgets::PAButton* button)
{
    if (button == nullptr || UIWidgets::PAWidget::parentPAWidget(button) == nullptr || guiSystem() == nullptr) {
        return;
    }
    (void)guiSystem()->openView(QStringLiteral("View_SettingRecallSafe"),
                                {{QStringLiteral("_ChInfo"), QVariant::fromValue(m_selectedChannel)}}, true);
}

// Acts only on a label that has the focus and does nothing without a GUI system. A refused
// permission shows a warning and leaves the keyboard closed.
void View_SelChOutput::releaseFocusLabelEvent(Widget_FocusableLabel* label)
{
    if (label == nullptr || !label->hasFocus() || guiSystem() == nullptr) {
        return;
    }
    ZorvanUserLevelFacade level;
    if (!level.isChannelOperationPermitted(m_selectedChannel, kPermissionGroup)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        return;
    }
    // The keyboard gets the channel of the side the label is on, so the right label of the pair 4
    // and 5 opens it for 5.
    const ZorvanChInfo channel = channelOf(label->parentWidget());
    (void)guiSystem()->openView(QStringLiteral("View_KeyboardOutGain"),
                                {{QStringLiteral("_ChInfo"), static_cast<uint>(channel.encode())}}, true);
}

// Replaces the button's own drawing and marks the event as consumed. If the widget is not a button
// it reports the event as not consumed and paints nothing.
void View_SelChOutput::paintRecallMuteSafeButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                 bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        returnConsumed = false;
        return;
    }
    QPainter painter(button);
    (void)RecallSafeButton::paintSwitch(painter, button);
    returnConsumed = true;
}

// Same pattern as the switch above, but for the jump key, whose drawing also takes an offset.
void View_SelChOutput::paintRecallSafeButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        returnConsumed = false;
        return;
    }
    QPainter painter(button);
    (void)RecallSafeButton::paintJump(painter, button, QPoint(11, 9));
    returnConsumed = true;
}

// Qt paints the child widgets after this, so the black shows wherever they leave the page
// uncovered.
void View_SelChOutput::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

}  // namespace ZORVAN
