/*
 * Shows, for a selected input-side channel, its recall safe and mute safe switches, its DCA and
 * mute groups, and its assignment to the stereo and mono buses. The constructor builds the
 * children from one table, wires them by tag and adds the mute group buttons. Addresses hold #
 * marks, which expandAddress and its base fill in from m_selectedChannel, the state that the other
 * steps share. A refresh, or a model change on slot 0, brings visibility, plates and class marks
 * up to date in that order. Channels of other kinds get an empty black page.
 */
#include "View_SelChAssign.h"

#include "Widget_MuteGroupButton.h"
#include "ZorvanRecallSafeButton.h"

#include "Widget_ChNamePlate.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"

#include <QPainter>

#include <new>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::SliderStateProperty;

HVariant sasInt(std::int32_t v) { return HVariant(v); }

// The title picture carries the page's title ("ASSIGN"): the label writes
// nothing over it, so that the word is not drawn twice.
const LabelProperty kSasTitle = {false, 13, "white", 132, "", sasInt(0), 2, ":/Assign/assign_title"};
const FaceProperty kSasSafeFrame = {sasInt(0), 2, ":/Assign/assign_safe_frame"};
const FaceProperty kSasSafeBase = {sasInt(0), 2, ":/ChView/ChView_btn_RecallSafe_bg"};
const FaceProperty kSasLineV = {sasInt(0), 2, ":/Common/Background/bg_line_v"};
const FaceProperty kSasLineH = {sasInt(0), 1, "#808080"};

const ButtonStateProperty kSasRecallSafe = {0, true, "Recall Safe", 132, 2,
    {{sasInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {sasInt(1), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}}, 0};
const ButtonStateProperty kSasJump = {2, false, nullptr, 132, 1,
    {{sasInt(0), 13, "#dadada", nullptr, nullptr, 2, ":/Common/Button/bt_jump_off",
      ":/Common/Button/bt_jump_off_handled"},
     {sasInt(0), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}}, 0};
const ButtonStateProperty kSasMuteSafe = {0, true, "Mute Safe", 132, 2,
    {{sasInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {sasInt(1), 13, "white", nullptr, nullptr, 3, ":/Common/Button/bt_lightgreen",
      ":/Common/Button/bt_lightgreen_handled"}}, 0};
const ButtonStateProperty kSasStereo = {0, true, "ST", 132, 2,
    {{sasInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {sasInt(1), 13, "white", nullptr, nullptr, 3, ":/Common/Button/bt_red", ":/Common/Button/bt_red_handled"}}, 0};
const ButtonStateProperty kSasSub = {0, true, "SUB", 132, 2,
    {{sasInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {sasInt(1), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}}, 0};

const LabelProperty kSasDCALabel = {false, 12, "#dadada", 0x82, "DCA", sasInt(0), 0, nullptr};
const LabelProperty kSasMuteLabel = {false, 12, "#dadada", 0x82, "Mute", sasInt(0), 0, nullptr};
const LabelProperty kSasLevel = {true, 13, "white", 132, "", sasInt(0), 0, nullptr};

// The level label and this slider are bound to the same address in the table, so both follow one
// value.
const SliderStateProperty kSasSlider = {
    2, {sasInt(0), 2, ":/Common/Slider/sld_bar_v_fg"}, {sasInt(0), 2, ":/Common/Slider/sld_bar_v_bg"}, 44, 46, 0, true,
    1.0f,
    {sasInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/sld_knob_dot", ":/Common/Slider/sld_knob_dot_handled"},
    true, nullptr, 132, true, 0, 1, false};

// The plates differ in the fourth value alone: 1, 2, 4 and 8 go to the corners of the block, top
// left, top right, bottom left and bottom right, and 0 to the plates between them.
const ChNamePlateProperty kSasPlate1 = {ZorvanChInfo::kDCA, 0, 0, 1, 0, 0, ":/Common/ChNamePlate/cnp_small", 0};
const ChNamePlateProperty kSasPlate4 = {ZorvanChInfo::kDCA, 0, 0, 2, 0, 0, ":/Common/ChNamePlate/cnp_small", 0};
const ChNamePlateProperty kSasPlate5 = {ZorvanChInfo::kDCA, 0, 0, 4, 0, 0, ":/Common/ChNamePlate/cnp_small", 0};
const ChNamePlateProperty kSasPlate8 = {ZorvanChInfo::kDCA, 0, 0, 8, 0, 0, ":/Common/ChNamePlate/cnp_small", 0};
const ChNamePlateProperty kSasPlate = {ZorvanChInfo::kDCA, 0, 0, 0, 0, 0, ":/Common/ChNamePlate/cnp_small", 0};

// Both fill the three address columns of a row, so rows with and without a parameter keep the same
// shape.
#define SAS_NONE nullptr, nullptr, nullptr
#define SAS_AT(a) a, nullptr, nullptr

// A row gives kind, object name, tag, place and size, addresses and look. setUpWidgets finds
// widgets by tag and focusFirstWidget by name, so a change here must be matched there. The kZwEnd
// row has to stay last, since the factory is given no count.
const ZorvanWidgetDescriptor kSasTable[] = {
    {kZwLabel, "assign_title", 0, 4, 12, 122, 52, SAS_NONE, false, false, false, nullptr, nullptr, &kSasTitle,
     nullptr},
    {kZwBase, "assign_safe_base", 0, 37, 70, 395, 56, SAS_NONE, false, false, false, nullptr, nullptr,
     &kSasSafeFrame, nullptr},
    {kZwBase, "assign_recallsafe_base", 0, 45, 75, 201, 44, SAS_NONE, false, false, false, nullptr, nullptr,
     &kSasSafeBase, nullptr},
    {kZwButton, "assign_recallsafe_button", 15, 47, 76, 158, 42, SAS_AT("#SEL_RECALL_SAFE/SafeOn:0"), true, false,
     false, nullptr, nullptr, &kSasRecallSafe, nullptr},
    {kZwButton, "assign_setting_recallsafe_button", 16, 201, 73, 52, 51, SAS_NONE, true, false, false, nullptr,
     nullptr, &kSasJump, nullptr},
    {kZwButton, "assign_mutesafe_button", 17, 265, 76, 158, 42, SAS_AT("/Setup/MuteSafe:0/#SEL_MUTE_SAFE/On:0"), true,
     false, false, nullptr, nullptr, &kSasMuteSafe, nullptr},
    {kZwLabel, "assign_dca_label", 0, 28, 154, 60, 26, SAS_NONE, false, false, false, nullptr, nullptr,
     &kSasDCALabel, nullptr},
    {kZwChNamePlate, "assign_dca_button_1", 1, 96, 154, 78, 53, SAS_NONE, true, false, false, nullptr, nullptr,
     &kSasPlate1, nullptr},
    {kZwChNamePlate, "assign_dca_button_2", 2, 177, 154, 78, 53, SAS_NONE, true, false, false, nullptr, nullptr,
     &kSasPlate, nullptr},
    {kZwChNamePlate, "assign_dca_button_3", 3, 258, 154, 78, 53, SAS_NONE, true, false, false, nullptr, nullptr,
     &kSasPlate, nullptr},
    {kZwChNamePlate, "assign_dca_button_4", 4, 339, 154, 78, 53, SAS_NONE, true, false, false, nullptr, nullptr,
     &kSasPlate4, nullptr},
    {kZwChNamePlate, "assign_dca_button_5", 5, 96, 210, 78, 53, SAS_NONE, true, false, false, nullptr, nullptr,
     &kSasPlate5, nullptr},
    {kZwChNamePlate, "assign_dca_button_6", 6, 177, 210, 78, 53, SAS_NONE, true, false, false, nullptr, nullptr,
     &kSasPlate, nullptr},
    {kZwChNamePlate, "assign_dca_button_7", 7, 258, 210, 78, 53, SAS_NONE, true, false, false, nullptr, nullptr,
     &kSasPlate, nullptr},
    {kZwChNamePlate, "assign_dca_button_8", 8, 339, 210, 78, 53, SAS_NONE, true, false, false, nullptr, nullptr,
     &kSasPlate8, nullptr},
    {kZwLabel, "assign_mute_label", 0, 28, 301, 60, 26, SAS_NONE, false, false, false, nullptr, nullptr,
     &kSasMuteLabel, nullptr},
    {kZwBase, nullptr, 0, 465, 77, 1, 343, SAS_NONE, false, false, false, nullptr, nullptr, &kSasLineV, nullptr},
    {kZwButton, "assign_button_stereo", 18, 531, 77, 80, 42, SAS_AT("#SEL_CH/ToStereo:0/Assign:0"), true, false,
     false, nullptr, nullptr, &kSasStereo, nullptr},
    {kZwBase, nullptr, 0, 530, 140, 82, 1, SAS_NONE, false, false, false, nullptr, nullptr, &kSasLineH, nullptr},
    {kZwButton, "assign_button_sub", 19, 531, 162, 80, 42, SAS_AT("#SEL_CH/ToMono:0/On:0"), true, false, false,
     nullptr, nullptr, &kSasSub, nullptr},
    {kZwLabel, "assign_label_level", 21, 531, 214, 80, 25, SAS_AT("#SEL_CH/ToMono:0/Level:0"), false, false, false,
     nullptr, nullptr, &kSasLevel, nullptr},
    {kZwSlider, "assign_slider_level", 20, 549, 233, 44, 186, SAS_AT("#SEL_CH/ToMono:0/Level:0"), true, true, false,
     nullptr, nullptr, &kSasSlider, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SAS_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// The page has controls for these kinds alone; visibility, the safe addresses and the class marks
// go by this test.
bool sasIsInputSide(std::int32_t kind)
{
    return kind == ZorvanChInfo::kInput || kind == ZorvanChInfo::kInput2 || kind == ZorvanChInfo::kStIn ||
           kind == ZorvanChInfo::kFxRtn;
}

}  // namespace

const ZorvanWidgetDescriptor* View_SelChAssign::pageTable() { return kSasTable; }

View_SelChAssign::View_SelChAssign(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractSelCh(info, parent)
{
    setObjectName(QStringLiteral("View_SelChAssign"));
    // The factory must run first, since setUpWidgets works on the children it has made. The mute
    // group buttons are not in the table and get their settings where they are created.
    ZorvanWidgetFactory factory;
    (void)factory.create(this, pageTable());
    setUpWidgets();
    (void)createMuteGroupButtons();
}

View_SelChAssign::~View_SelChAssign() = default;

UIWidgets::PAWidget* View_SelChAssign::widgetByTag(int tag) const
{
    // Looks at direct children alone, so a tagged widget inside another one is not returned. The
    // first match wins; null means none.
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (static_cast<int>(w->tag()) == tag) {
            return w;
        }
    }
    return nullptr;
}

void View_SelChAssign::setUpWidgets()
{
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int tag = static_cast<int>(w->tag());
        // The table gives this button its SafeOn address; the target is added beside it at
        // position 1, and the painting goes to paintRecallMuteSafeButton.
        if (tag == kTagRecallSafe) {
            (void)connect(w, &UIWidgets::PAWidget::delegatePaintEvent, this,
                          &View_SelChAssign::paintRecallMuteSafeButton);
            (void)w->setParameterName(QStringLiteral("#SEL_RECALL_SAFE/Target:0"), 1, true);
        } else if (tag == kTagRecallSafeJump) {
            if (auto* b = qobject_cast<UIWidgets::PAButton*>(w)) {
                (void)connect(b, &UIWidgets::PAButton::released, this, &View_SelChAssign::releasedJumpButton);
            }
            (void)connect(w, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SelChAssign::paintRecallSafeButton);
        } else if (tag >= kTagFirstDCA && tag < kTagFirstDCA + 8) {
            if (auto* plate = qobject_cast<Widget_ChNamePlate*>(w)) {
                // Groups count from 0 while the tags start at kTagFirstDCA: the third plate gets
                // DCA 2 and the address #SEL_CH/DCAGroup:2/Assign:0.
                const int group = tag - kTagFirstDCA;
                (void)plate->setStateLinked(true);
                (void)plate->setChInfo(ZorvanChInfo(ZorvanChInfo::kDCA, group));
                (void)plate->setParameterName(QStringLiteral("#SEL_CH/DCAGroup:%1/Assign:0").arg(group), 0, true);
            }
        }
    }
}

HResult View_SelChAssign::createMuteGroupButtons()
{
    for (int b = 0; b < 6; ++b) {
        // The grid has rows of four cells: the two class marks take cells 0 and 1, the four groups
        // cells 4 to 7, and cells 2 and 3 stay empty.
        const int cell = b < 2 ? b : b + 2;
        // The same corner values as in the plate properties: cell 0 is top left, 4 bottom left and
        // 7 bottom right. The top right cell has no button.
        const int corners = cell == 0 ? 1 : cell == 4 ? 4 : cell == 7 ? 8 : 0;
        auto* button = new (std::nothrow) Widget_MuteGroupButton(
            this, b, Widget_MuteGroupButton::kSmall, corners, false, QStringLiteral(":/Common/ChNamePlate/cnp_small"), 0);
        // Buttons made before a failure stay, as children of the page.
        if (button == nullptr) {
            return 0x80000000u;
        }
        if (b >= 2) {
            // Buttons 2 to 5 stand for mute groups 0 to 3 in the address, hence b - 2.
            button->setEnabled(true);
            (void)button->setStateLinked(true);
            button->setClickable(true);
            (void)button->setParameterName(QStringLiteral("#SEL_CH/MuteGroup:%1/Assign:0").arg(b - 2), 0, true);
        } else {
            // INPUT and FX are marks of the channel's class, not parameters.
            button->setEnabled(false);
            (void)button->setStateLinked(false);
        }
        button->setTag(static_cast<std::uint32_t>(b + kTagFirstMuteGroup));
        // Lines up with the DCA columns of the table: button 3 has cell 5, so it lands at 81 + 96
        // = 177 across and 56 + 300 = 356 down.
        button->move((cell % 4) * 81 + 96, (cell / 4) * 56 + 300);
        button->setFocusPolicy(Qt::NoFocus);
        (void)button->setOpaque(false);
        button->setDebuggable(false);
    }
    return 0;
}

bool View_SelChAssign::showsControls() const
{
    // The element is read as a set of bits. A negative value is ruled out before the bit test,
    // because -1 has all bits set and would pass.
    return m_selectedChannel.isValid() && m_selectedChannel.getElement() >= 0 &&
           (m_selectedChannel.getElement() & (1 << kModuleBit)) != 0 && sasIsInputSide(m_selectedChannel.getKind());
}

bool View_SelChAssign::expandAddress(QObject* origin, QString& address)
{
    const bool result = View_AbstractSelCh::expandAddress(origin, address);
    const std::int32_t kind = m_selectedChannel.getKind();
    // For channels of other kinds the two safe marks stay in the address as they are.
    if (!sasIsInputSide(kind)) {
        return result;
    }
    // The second input kind continues the numbering of the first: if there were 48 input channels,
    // its index 3 would become InputChannel:51.
    std::int32_t index = m_selectedChannel.getIndex();
    const char* collection = "InputChannel";
    if (kind == ZorvanChInfo::kInput2) {
        index += ZorvanChInfo::getInputChannelCount();
    } else if (kind == ZorvanChInfo::kStIn) {
        collection = "StInChannel";
    } else if (kind == ZorvanChInfo::kFxRtn) {
        collection = "FxRtnChannel";
    }
    const QString element = QStringLiteral("%1:%2").arg(QLatin1String(collection)).arg(index);
    // The recall safe mark stands for a whole path, the mute safe mark for one element inside a
    // path. For a kStIn channel with index 2 they give
    // /Setup/RecallSafe:0/QZ:0/StInChannel:2/SafeOn:0 and /Setup/MuteSafe:0/StInChannel:2/On:0.
    if (address.contains(QLatin1String("#SEL_RECALL_SAFE"))) {
        address.replace(QLatin1String("#SEL_RECALL_SAFE"), QStringLiteral("/Setup/RecallSafe:0/QZ:0/") + element);
    } else if (address.contains(QLatin1String("#SEL_MUTE_SAFE"))) {
        address.replace(QLatin1String("#SEL_MUTE_SAFE"), element);
    }
    return result;
}

void View_SelChAssign::updateVisibility()
{
    // The children are shown or hidden together; when hidden, just the black ground from
    // paintEvent is left.
    const bool show = showsControls();
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        w->setVisible(show);
    }
}

void View_SelChAssign::invalidatePlates()
{
    const std::int32_t kind = m_selectedChannel.getKind();
    if (!sasIsInputSide(kind)) {
        return;
    }
    for (Widget_ChNamePlate* plate : findChildren<Widget_ChNamePlate*>()) {
        (void)plate->invalidate();
    }
}

// The first two buttons have no parameter to follow, so their state is set here from the kind: an
// FX return gives 0 and 1 for INPUT and FX, the other input kinds 1 and 0. Outside the input side
// they keep their last state, as the page is hidden then.
void View_SelChAssign::updateClassMarks()
{
    const std::int32_t kind = m_selectedChannel.getKind();
    const bool marks = sasIsInputSide(kind);
    for (Widget_MuteGroupButton* b : findChildren<Widget_MuteGroupButton*>()) {
        if (marks && b->muteGroup() == 0) {
            (void)b->setState(kind == ZorvanChInfo::kFxRtn ? 0 : 1, true);
            (void)b->markDirty();
        } else if (marks && b->muteGroup() == 1) {
            (void)b->setState(kind == ZorvanChInfo::kFxRtn ? 1 : 0, true);
            (void)b->markDirty();
        } else if (b->muteGroup() >= 2) {
            (void)b->markDirty();
        } else if (marks) {
            (void)b->markDirty();
        }
    }
}

// The page's own steps run whatever the base returns, and the base's result is passed on.
HResult View_SelChAssign::onRefresh()
{
    const HResult result = View_AbstractMain::onRefresh();
    updateVisibility();
    invalidatePlates();
    updateClassMarks();
    return result;
}

HResult View_SelChAssign::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = View_AbstractSelCh::modelValueChangedEvent(slot, data);
    if (hlib_failed(result)) {
        return 0x80000000u;
    }
    // Slot 0 is handled as a change of the selected channel. The # marks then lead to other
    // addresses, so the parameters are refreshed too, besides the steps that onRefresh takes.
    if (slot == 0) {
        updateVisibility();
        (void)refreshParameters(true);
        invalidatePlates();
        updateClassMarks();
    }
    return result;
}

HResult View_SelChAssign::title(QString& out) const
{
    out = QStringLiteral("ASSIGN");
    return 0;
}

HResult View_SelChAssign::focusFirstWidget()
{
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    auto* slider = findChild<UIWidgets::PAWidget*>(QStringLiteral("assign_slider_level"));
    // isVisibleTo asks whether the slider would show once the page does, so the test also works
    // before the page is on screen. For channels without controls updateVisibility has hidden it,
    // and this fails.
    if (slider == nullptr || !slider->isVisibleTo(this)) {
        return 0x80000000u;
    }
    slider->setFocus(Qt::OtherFocusReason);
    return 0;
}

void View_SelChAssign::releasedJumpButton(UIWidgets::PAButton* button)
{
    // Just the jump button may open the settings view. The selected channel travels along under
    // _ChInfo.
    if (button == nullptr || static_cast<int>(button->tag()) != kTagRecallSafeJump || guiSystem() == nullptr) {
        return;
    }
    (void)guiSystem()->openView(QStringLiteral("View_SettingRecallSafe"),
                                {{QStringLiteral("_ChInfo"), QVariant::fromValue(m_selectedChannel)}}, true);
}

void View_SelChAssign::paintRecallMuteSafeButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                 bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    // The flag is cleared for a widget that is no button; for a button it stays as the caller set
    // it.
    if (button == nullptr) {
        returnConsumed = false;
        return;
    }
    if (static_cast<int>(button->tag()) == kTagRecallSafe) {
        QPainter painter(button);
        (void)RecallSafeButton::paintSwitch(painter, button);
    }
}

void View_SelChAssign::paintRecallSafeButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        returnConsumed = false;
        return;
    }
    QPainter painter(button);
    (void)RecallSafeButton::paintJump(painter, button, QPoint(13, 11));
}

void View_SelChAssign::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

}  // namespace ZORVAN
