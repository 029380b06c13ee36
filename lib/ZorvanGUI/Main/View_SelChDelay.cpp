/*
 * Runs the delay page of the selected channel. Static tables lay out the widgets, and the
 * constructor then replaces four placeholders with focusable labels that share one delay-time
 * address. From there on model events drive the page: the base class takes an event first, and the
 * slot number decides whether unit expressions, menu or link buttons are brought up to date. The
 * link keys write the selected channel in slot 0 or switch the link through m_linkControl, and
 * leave the redrawing to the slot events. Copy, Paste and Default go to the shared module helpers.
 */
#include "View_SelChDelay.h"

#include "ZorvanDelayUnits.h"
#include "ZorvanModuleMenu.h"

#include "Widget_FocusableLabel.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanMMSLinkControl.h"
#include "ZorvanUserLevel.h"
#include "gui_PAButton.h"
#include "wmsg_WarningManager.h"

#include <QPainter>

#include <new>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::SliderStateProperty;

HVariant sdlInt(std::int32_t v) { return HVariant(v); }

const ButtonStateProperty kSdlOn = {0, true, nullptr, 132, 2,
    {{sdlInt(0), 13, "white", nullptr, nullptr, 2, ":/Delay/Delay_bt_off", ":/Delay/Delay_bt_off_handled"},
     {sdlInt(1), 13, "white", nullptr, nullptr, 2, ":/Delay/Delay_bt_on", ":/Delay/Delay_bt_on_handled"}}, 0};
// The "L" here and the "R" below are only starting texts; updateLinkButtons() replaces them with
// the names of the pair's channels.
const ButtonStateProperty kSdlLinkL = {2, false, "L", 132, 2,
    {{sdlInt(0), 13, "#dadada", nullptr, nullptr, 2, ":/Common/Button/bt_tab_l_off",
      ":/Common/Button/bt_tab_l_off_handled"},
     {sdlInt(1), 13, "#181818", nullptr, nullptr, 2, ":/Common/Button/bt_tab_l_on",
      ":/Common/Button/bt_tab_l_on_handled"}}, 0};
const ButtonStateProperty kSdlLinkOn = {2, false, nullptr, 132, 2,
    {{sdlInt(0), 13, "#dadada", ":/Common/Icon/icon_link_off", ":/Common/Icon/icon_link_off", 2,
      ":/Common/Button/bt_tab_c_off", ":/Common/Button/bt_tab_c_off_handled"},
     {sdlInt(1), 13, "#181818", ":/Common/Icon/icon_link_on", ":/Common/Icon/icon_link_on", 2,
      ":/Common/Button/bt_tab_c_on", ":/Common/Button/bt_tab_c_on_handled"}}, 0};
const ButtonStateProperty kSdlLinkR = {2, false, "R", 132, 2,
    {{sdlInt(0), 13, "#dadada", nullptr, nullptr, 2, ":/Common/Button/bt_tab_r_off",
      ":/Common/Button/bt_tab_r_off_handled"},
     {sdlInt(1), 13, "#181818", nullptr, nullptr, 2, ":/Common/Button/bt_tab_r_on",
      ":/Common/Button/bt_tab_r_on_handled"}}, 0};
// An empty face for widgets that only reserve a rectangle until createDisplays() replaces them.
const FaceProperty kSdlPlaceholder = {sdlInt(0), 0, nullptr};
const LabelProperty kSdlFrame = {false, 10, "#bebebe", 0x81, "frame", sdlInt(0), 0, nullptr};
const LabelProperty kSdlMeter = {false, 10, "#bebebe", 0x81, "meter", sdlInt(0), 0, nullptr};
const LabelProperty kSdlFeet = {false, 10, "#bebebe", 0x81, "feet", sdlInt(0), 0, nullptr};
const LabelProperty kSdlMs = {false, 10, "#bebebe", 0x81, "ms", sdlInt(0), 0, nullptr};
const SliderStateProperty kSdlSlider = {
    1, {sdlInt(0), 2, ":/Common/Slider/sld_bar_h_fg"}, {sdlInt(0), 2, ":/Common/Slider/sld_bar_h_bg"}, 44, 46, 0, true,
    1.0f,
    {sdlInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/sld_knob_dot", ":/Common/Slider/sld_knob_dot_handled"},
    true, nullptr, 132, true, 0, 1, false};

#define SDL_NONE nullptr, nullptr, nullptr
#define SDL_AT(a) a, nullptr, nullptr

// The slider and the four displays all bind to this one address, so they show the same time and
// differ only in the expression applied to it.
constexpr const char* kSdlTime = "#SEL_CH/Delay:0/Time:0";

// The four "Base" rows are found by name in createDisplays(), so each name must stay "Base" plus
// an entry of kSdlSuffixes. Their rectangles become those of the displays: 48 high, 51 apart, with
// the 20 high unit label 14 lower and so centred beside them (124 + 14 = 138). The link buttons
// have no address because code sets their states.
const ZorvanWidgetDescriptor kSdlTable[] = {
    {kZwButton, "ButtonDelayOn", 0, 5, 8, 126, 52, SDL_AT("#SEL_CH/Delay:0/On:0"), true, false, false, nullptr,
     nullptr, &kSdlOn, nullptr},
    {kZwButton, "LinkL", 0, 154, 13, 78, 42, SDL_NONE, true, false, false, nullptr, nullptr, &kSdlLinkL, nullptr},
    {kZwButton, "LinkOn", 0, 232, 13, 54, 42, SDL_NONE, true, false, false, nullptr, nullptr, &kSdlLinkOn, nullptr},
    {kZwButton, "LinkR", 0, 286, 13, 78, 42, SDL_NONE, true, false, false, nullptr, nullptr, &kSdlLinkR, nullptr},
    {kZwBase, "BaseDelayFrame", 0, 266, 124, 110, 48, SDL_NONE, false, false, false, nullptr, nullptr,
     &kSdlPlaceholder, nullptr},
    {kZwLabel, "LabelDelayFrame", 0, 376, 138, 71, 20, SDL_NONE, false, false, false, nullptr, nullptr, &kSdlFrame,
     nullptr},
    {kZwBase, "BaseDelayMeter", 0, 266, 175, 110, 48, SDL_NONE, false, false, false, nullptr, nullptr,
     &kSdlPlaceholder, nullptr},
    {kZwLabel, "LabelDelayMeter", 0, 376, 189, 71, 20, SDL_NONE, false, false, false, nullptr, nullptr, &kSdlMeter,
     nullptr},
    {kZwBase, "BaseDelayFeet", 0, 266, 226, 110, 48, SDL_NONE, false, false, false, nullptr, nullptr,
     &kSdlPlaceholder, nullptr},
    {kZwLabel, "LabelDelayFeetr", 0, 376, 240, 71, 20, SDL_NONE, false, false, false, nullptr, nullptr, &kSdlFeet,
     nullptr},
    {kZwBase, "BaseDelayMS", 0, 266, 277, 110, 48, SDL_NONE, false, false, false, nullptr, nullptr, &kSdlPlaceholder,
     nullptr},
    {kZwLabel, "LabelDelayMS", 0, 376, 291, 71, 20, SDL_NONE, false, false, false, nullptr, nullptr, &kSdlMs, nullptr},
    {kZwSlider, "SliderDelay", 0, 228, 326, 240, 46, SDL_AT(kSdlTime), true, true, false, nullptr, nullptr,
     &kSdlSlider, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SDL_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// An entry's position is its menu index, so the two empty rows must stay to keep Default at
// kMenuDefault, 4. The SLOT() texts are looked up at run time, so renaming a menu method without
// changing them here still compiles.
const ZorvanContextMenuEntry kSdlMenu[] = {
    {1, "Copy", 1, 1, ":/Common/ContextMenu/icon_copy", SLOT(menuCopy())},
    {1, "Paste", 0, 1, ":/Common/ContextMenu/icon_paste", SLOT(menuPaste())},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "Default", 1, 1, ":/Common/ContextMenu/icon_default", SLOT(menuDefault())},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

// The display suffixes, in the order of the units.
const char* const kSdlSuffixes[DelayUnits::kUnitCount] = {"DelayFrame", "DelayMeter", "DelayFeet", "DelayMS"};

}  // namespace

const ZorvanWidgetDescriptor* View_SelChDelay::pageTable() { return kSdlTable; }

// The order matters: the factory has to create the table's widgets before createDisplays() can
// find the placeholders and before the link buttons can be looked up. A button that isn't found
// stays null and is not connected, and updateLinkButtons() then refuses to work.
View_SelChDelay::View_SelChDelay(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractSelCh(info, parent), m_linkControl(std::make_unique<ZorvanMMSLinkControl>())
{
    setObjectName(QStringLiteral("View_SelChDelay"));
    (void)m_linkControl->init(&m_fields);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, pageTable());
    (void)contextMenu()->setItems(this, kSdlMenu);
    (void)setParameterName(QLatin1String(kCurrentUserAddress), kSlotUser, true);
    (void)setParameterName(QStringLiteral("#SEL_CH/Signal:0/Relation:0"), kSlotRelation, true);
    (void)setParameterName(QStringLiteral("#SEL_CH/Delay:0/LRLink:0"), kSlotLink, true);
    createDisplays();
    m_linkOn = findChild<UIWidgets::PAButton*>(QStringLiteral("LinkOn"));
    m_linkL = findChild<UIWidgets::PAButton*>(QStringLiteral("LinkL"));
    m_linkR = findChild<UIWidgets::PAButton*>(QStringLiteral("LinkR"));
    if (m_linkOn != nullptr) {
        (void)connect(m_linkOn, &UIWidgets::PAButton::released, this, &View_SelChDelay::releaseButtonLinkOn);
    }
    if (m_linkL != nullptr) {
        (void)connect(m_linkL, &UIWidgets::PAButton::released, this, &View_SelChDelay::releaseButtonLinkL);
    }
    if (m_linkR != nullptr) {
        (void)connect(m_linkR, &UIWidgets::PAButton::released, this, &View_SelChDelay::releaseButtonLinkR);
    }
}

// Defined here because the header only forward-declares ZorvanMMSLinkControl, and the unique_ptr
// needs the full type to delete it. Members are destroyed in reverse order, so the link control
// goes before m_fields, whose address it was given.
View_SelChDelay::~View_SelChDelay() = default;

// Swaps each placeholder for a Widget_FocusableLabel with the same rectangle, for example
// "BaseDelayFrame" for "FLabelDelayFrame". The new name is more than a label: display(),
// assignExpressions() and releasedDelayTime() all work out the unit from it. If a placeholder is
// missing or the allocation fails, that unit simply has no display.
void View_SelChDelay::createDisplays()
{
    for (const char* suffix : kSdlSuffixes) {
        auto* placeholder = findChild<UIWidgets::PABase*>(QStringLiteral("Base") + QLatin1String(suffix));
        if (placeholder == nullptr) {
            continue;
        }
        auto* label = new (std::nothrow) Widget_FocusableLabel(this);
        if (label == nullptr) {
            continue;
        }
        label->setGeometry(placeholder->geometry());
        (void)label->setFontId(11);
        label->setObjectName(QStringLiteral("FLabel") + QLatin1String(suffix));
        (void)label->setParameterName(QLatin1String(kSdlTime), 0, true);
        (void)connect(label, &Widget_FocusableLabel::releasedOnFocus, this, &View_SelChDelay::releasedDelayTime);
        label->show();
        // Only deleted once its geometry has been copied; the deletion also takes it out of the
        // page's children.
        delete placeholder;
    }
}

Widget_FocusableLabel* View_SelChDelay::display(int unit) const
{
    if (unit < 0 || unit >= DelayUnits::kUnitCount) {
        return nullptr;
    }
    return findChild<Widget_FocusableLabel*>(QStringLiteral("FLabel") + QLatin1String(kSdlSuffixes[unit]));
}

UIWidgets::PAButton* View_SelChDelay::linkButton(const char* name) const
{
    return findChild<UIWidgets::PAButton*>(QLatin1String(name));
}

// Matches each display to its unit by the suffix in its object name, ignoring case. No suffix
// contains another, so the order of the tests doesn't affect the result. It runs again after a
// channel change, so that each display keeps its unit.
HResult View_SelChDelay::assignExpressions()
{
    for (Widget_FocusableLabel* label : findChildren<Widget_FocusableLabel*>()) {
        for (int unit = 0; unit < DelayUnits::kUnitCount; ++unit) {
            if (label->objectName().contains(QLatin1String(kSdlSuffixes[unit]), Qt::CaseInsensitive)) {
                (void)label->setExpression(DelayUnits::expression(unit), 0, true);
                break;
            }
        }
    }
    return 0;
}

HResult View_SelChDelay::updateLinkButtons()
{
    if (m_linkOn == nullptr || m_linkL == nullptr || m_linkR == nullptr) {
        return 0x80000000u;
    }
    const std::int32_t i = m_selectedChannel.getIndex();
    if (m_selectedChannel.getKind() == ZorvanChInfo::kMatrix) {
        ModelFramework::IModelData* relation = modelData(kSlotRelation);
        // An unbound relation counts as not stereo, which hides the three link widgets.
        const bool stereo = relation != nullptr && relation->getValue().toInt() != 0;
        m_linkL->setVisible(stereo);
        m_linkR->setVisible(stereo);
        m_linkOn->setVisible(stereo);
        // Both channels of a pair give the same two names: index 4 or 5 yields 4 / 2 * 2 = 4, so
        // MTRX5 and MTRX6.
        m_linkL->setText(QStringLiteral("MTRX%1").arg((i / 2) * 2 + 1));
        m_linkR->setText(QStringLiteral("MTRX%1").arg((i / 2) * 2 + 2));
    } else {
        m_linkL->setVisible(true);
        m_linkR->setVisible(true);
        m_linkOn->setVisible(true);
        // Stereo inputs are numbered by pair instead: index 4 or 5 gives STIN3L and STIN3R.
        m_linkL->setText(QStringLiteral("STIN%1L").arg(i / 2 + 1));
        m_linkR->setText(QStringLiteral("STIN%1R").arg(i / 2 + 1));
    }
    // The link state comes from m_linkControl, not from the value in kSlotLink, whose event only
    // triggers this update. An invalid channel counts as unlinked without being asked about. The
    // even index of a pair lights the left key, the odd one the right key.
    const bool linked = m_selectedChannel.isValid() && m_linkControl->isLinkOn(m_selectedChannel, kLinkTypeDelay);
    (void)m_linkOn->setState(linked ? 1 : 0, true);
    (void)m_linkL->setState(i % 2 == 0 ? 1 : 0, true);
    (void)m_linkR->setState(i % 2 != 0 ? 1 : 0, true);
    m_linkOn->update();
    m_linkL->update();
    m_linkR->update();
    return 0;
}

HResult View_SelChDelay::refreshMenuState()
{
    // The list is passed without a length, so the -1 closes it.
    static const int kPermitted[] = {kMenuDefault, -1};
    return refreshModuleMenu(*this, *contextMenu(), m_selectedChannel, kCopyKindDelay, kMenuCopy, kMenuPaste, -1,
                             kPermitted, false);
}

// The three updates run even when the base call fails, and the caller still gets the base result.
HResult View_SelChDelay::onRefresh()
{
    const HResult result = View_AbstractMain::onRefresh();
    (void)assignExpressions();
    (void)refreshMenuState();
    (void)updateLinkButtons();
    return result;
}

// The base class has to come first: nothing in this class assigns m_selectedChannel, yet the
// updates below read it. When the base fails they are skipped. Slot 0 is the selected channel, so
// its change touches everything on the page, while the other slots refresh only what depends on
// them.
HResult View_SelChDelay::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = View_AbstractSelCh::modelValueChangedEvent(slot, data);
    if (hlib_failed(result)) {
        return 0x80000000u;
    }
    switch (slot) {
    case 0:
        (void)assignExpressions();
        (void)refreshMenuState();
        (void)updateLinkButtons();
        update();
        break;
    case kSlotUser:
        (void)refreshMenuState();
        break;
    case kSlotRelation:
    case kSlotLink:
        (void)updateLinkButtons();
        break;
    default:
        break;
    }
    return result;
}

// Copy and Paste also arrive here as menu commands and run the same methods as the context menu,
// whatever the base class returned.
HResult View_SelChDelay::onNotify(QVariantMap& args)
{
    const HResult result = View_AbstractSelCh::onNotify(args);
    if (args.value(QStringLiteral("_NotificationType")).toString() == QLatin1String("_MenuCommand")) {
        const QString command = args.value(QStringLiteral("_CommandType")).toString();
        if (command == QLatin1String("_Copy")) {
            menuCopy();
        } else if (command == QLatin1String("_Paste")) {
            menuPaste();
        }
    }
    return result;
}

HResult View_SelChDelay::title(QString& out) const
{
    out = QStringLiteral("Delay");
    return 0;
}

// Opens the keyboard only after the permission check, so a refused user gets the warning and no
// view.
void View_SelChDelay::releasedDelayTime(Widget_FocusableLabel* label)
{
    if (label == nullptr) {
        return;
    }
    ZorvanUserLevelFacade level;
    if (!level.isChannelOperationPermitted(m_selectedChannel, kPermissionGroup)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        return;
    }
    if (guiSystem() == nullptr) {
        return;
    }
    const int unit = DelayUnits::unitIn(label->objectName());
    QVariantMap args;
    args.insert(QStringLiteral("_Title"), QStringLiteral("DelayTime"));
    args.insert(QStringLiteral("_Unit"), QLatin1String(DelayUnits::unitWord(unit)));
    // Spells out the current channel instead of using "#SEL_CH", so the keyboard's address still
    // names this channel if the selection changes later.
    const QString address = QString::fromStdString(m_selectedChannel.getText(0)) + QLatin1String("/Delay:0/Time:0");
    args.insert(QStringLiteral("_MMSAddress"), address);
    args.insert(QStringLiteral("_ChInfo"), static_cast<uint>(m_selectedChannel.encode()));
    (void)guiSystem()->openView(QStringLiteral("View_KeyboardDelayTime"), args, true);
}

// Decides by the link control's state rather than by the button's look, then asks for the
// opposite.
void View_SelChDelay::releaseButtonLinkOn(UIWidgets::PAButton* button)
{
    if (button == nullptr) {
        return;
    }
    if (m_linkControl->isLinkOn(m_selectedChannel, kLinkTypeDelay)) {
        (void)m_linkControl->setLinkOff(m_selectedChannel, kLinkTypeDelay);
    } else {
        (void)m_linkControl->setLinkOn(m_selectedChannel, kLinkTypeDelay);
    }
}

HResult View_SelChDelay::selectPairSide(bool right)
{
    // Works on a copy; m_selectedChannel stays as it is until the write to slot 0 comes back as an
    // event.
    ZorvanChInfo channel = m_selectedChannel;
    const bool odd = channel.getIndex() % 2 != 0;
    // True when the wanted side is already selected, such as right at index 5. What remains is
    // right from an even index (4 to 5) or left from an odd one (5 to 4), so the step stays within
    // the pair.
    if (right == odd) {
        return 8;
    }
    if (right) {
        (void)channel.moveNext();
    } else {
        (void)channel.movePrevious();
    }
    ModelFramework::IModelData* selected = modelData(0);
    if (selected == nullptr) {
        return 0x80000000u;
    }
    return selected->setValue(HVariant(channel.encode()), 0);
}

void View_SelChDelay::releaseButtonLinkL(UIWidgets::PAButton* button)
{
    if (button != nullptr) {
        (void)selectPairSide(false);
    }
}

void View_SelChDelay::releaseButtonLinkR(UIWidgets::PAButton* button)
{
    if (button != nullptr) {
        (void)selectPairSide(true);
    }
}

// The menu is refreshed only after a successful copy, as that can change whether Paste is
// available.
void View_SelChDelay::menuCopy()
{
    if (hlib_succeeded(copyModule(kCopyKindDelay, m_selectedChannel, "Delay"))) {
        (void)refreshMenuState();
    }
}

void View_SelChDelay::menuPaste()
{
    // Checked again here because a "_Paste" command reaches this method through onNotify() without
    // passing the context menu.
    if (!modulePasteAllowed(kCopyKindDelay, m_selectedChannel)) {
        return;
    }
    (void)pasteModule(kCopyKindDelay, m_selectedChannel, "Delay");
}

void View_SelChDelay::menuDefault()
{
    (void)askModuleDefault(*this, QStringLiteral("View_SelChDelay"), m_selectedChannel, kCopyKindDelay);
}

void View_SelChDelay::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

}  // namespace ZORVAN
