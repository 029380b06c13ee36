/*
 * Implements five side panels of the editor: fader bank keys, mute master keys, the sends-on-fader
 * target list, the context menu keys of the current view, and HOME and LIBRARY. Apart from the
 * menu, the panels create their widgets in the constructor from static tables, whose rows bind
 * keys to console parameters by address, and then look up by name the widgets they need to extend
 * or connect. The target list adds its plates in code and, when the target changes, moves an
 * active cue along with it. The menu creates plain buttons and connects them to the items of
 * whichever view is named in "_CurrentView", so it has to follow that view's lifetime. HOME and
 * LIBRARY write no parameter but post panel key events to the GUI system.
 */
#include "Views/view_EditorPanels.h"

#include "Strip/widget_EditorChNamePlate.h"
#include "Views/view_EditorFace.h"

#include "Widget_ScrollBar.h"
#include "ZorvanChInfo.h"
#include "ZorvanContextMenu.h"
#include "ZorvanView.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PAScrollArea.h"
#include "gui_Painting.h"
#include "gui_PanelEvents.h"
#include "hlib_debug.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>

#include <vector>

namespace ZORVAN {

namespace {

// Shared by the plates, which are bound to it, and by slot 0 of the panel, which reads the chosen
// target back.
constexpr const char* kEpTargetBus = "/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0";

// Makes a two-state key for the selected bank: the second face belongs to the bank number in on,
// the first to -1, which none of the four keys uses as its own number.
UIWidgets::ButtonStateProperty epBankKey(const char* text, std::int32_t on, const char* face, const char* handled)
{
    return {3, true, text, 132, 2,
            {{HVariant(static_cast<std::int32_t>(-1)), 5, "#dfdfdf", nullptr, nullptr, 2,
              ":/Editor/Faderbank/faderbank_bt_off", ":/Editor/Faderbank/faderbank_bt_off_handled"},
             {HVariant(on), 5, "#FFFFFF", nullptr, nullptr, 2, face, handled}},
            0};
}

const ZorvanWidgetDescriptor* epFaderBankTable()
{
    static const char* const green = ":/Editor/Faderbank/faderbank_bt_on_green";
    static const char* const greenH = ":/Editor/Faderbank/faderbank_bt_on_green_handled";
    static const char* const orange = ":/Editor/Faderbank/faderbank_bt_on_orange";
    static const char* const orangeH = ":/Editor/Faderbank/faderbank_bt_on_orange_handled";
    // The bank numbers do not follow the order on the panel: INPUT 0, GROUP 3, OUTPUT 2, CUSTOM 4.
    // Number 1 is missing here because the constructor adds it to INPUT as a third state.
    static const UIWidgets::ButtonStateProperty keys[4] = {
        epBankKey("INPUT", 0, green, greenH), epBankKey("GROUP", 3, green, greenH),
        epBankKey("OUTPUT", 2, orange, orangeH), epBankKey("CUSTOM", 4, orange, orangeH)};
    // All four keys are bound to the same parameter, so choosing one bank changes the value that
    // the other three are compared with.
    static const char* const bank = "/ConsoleSetup/FaderBank:0/SelectedBank:0";
    static const ZorvanWidgetDescriptor table[] = {
        {kZwButton, "Button_Input", 0, 9, 47, 96, 36, bank, nullptr, nullptr, true, false, false, nullptr, nullptr,
         &keys[0], nullptr},
        {kZwButton, "Button_Group", 0, 9, 87, 96, 36, bank, nullptr, nullptr, true, false, false, nullptr, nullptr,
         &keys[1], nullptr},
        {kZwButton, "Button_Output", 0, 9, 127, 96, 36, bank, nullptr, nullptr, true, false, false, nullptr, nullptr,
         &keys[2], nullptr},
        {kZwButton, "Button_Custon", 0, 9, 167, 96, 36, bank, nullptr, nullptr, true, false, false, nullptr, nullptr,
         &keys[3], nullptr},
        {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
         nullptr},
    };
    return table;
}

// Both mute keys share these faces, with 0 for off and 1 for on; they differ in their text here
// and in the MuteMaster index in the table.
UIWidgets::ButtonStateProperty epMuteKey(const char* text)
{
    return {0, true, text, 132, 2,
            {{HVariant(static_cast<std::int32_t>(0)), 5, "#dfdfdf", nullptr, nullptr, 2, ":/Editor/Mute/mute_bt_off",
              ":/Editor/Mute/mute_bt_off_handled"},
             {HVariant(static_cast<std::int32_t>(1)), 5, "#ffffff", nullptr, nullptr, 2, ":/Editor/Mute/mute_bt_on",
              ":/Editor/Mute/mute_bt_on_handled"}},
            0};
}

const ZorvanWidgetDescriptor* epMuteTable()
{
    static const UIWidgets::ButtonStateProperty keys[2] = {epMuteKey("INPUT"), epMuteKey("FX")};
    static const ZorvanWidgetDescriptor table[] = {
        {kZwButton, nullptr, 0, 18, 52, 72, 36, "/Setup/MuteMaster:0/On:0", nullptr, nullptr, true, false, false,
         nullptr, nullptr, &keys[0], nullptr},
        {kZwButton, nullptr, 0, 100, 52, 72, 36, "/Setup/MuteMaster:1/On:0", nullptr, nullptr, true, false, false,
         nullptr, nullptr, &keys[1], nullptr},
        {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
         nullptr},
    };
    return table;
}

// The list starts at y 48 and is 416 high, so it ends at 464 within the fallback height of 474.
// The bar stands at x 147, three pixels right of the 144 wide area, with the same y and height.
const ZorvanWidgetDescriptor* epSendsTable()
{
    static const UIWidgets::ScrollAreaProperty area = {2, 32, 200};
    static const ScrollBarProperty bar = {
        nullptr, 2, {HVariant(), 0, nullptr}, {HVariant(), 0, nullptr}, -1, 0, false, 1.0f,
        {HVariant(), 0, "white", nullptr, nullptr, 2, ":/Editor/SendsOnFader/sendsonfader_scrollbar",
         ":/Editor/SendsOnFader/sendsonfader_scrollbar"},
        0};
    static const ZorvanWidgetDescriptor table[] = {
        {kZwScrollArea, "ScrollArea", 0, 0, 48, 144, 416, nullptr, nullptr, nullptr, true, false, false, nullptr,
         nullptr, &area, nullptr},
        {kZwScrollBar, "ScrollBar", 0, 147, 48, 4, 416, nullptr, nullptr, nullptr, true, true, false, nullptr, nullptr,
         &bar, nullptr},
        {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
         nullptr},
    };
    return table;
}

// A table of its own, because this widget is built into the scroll area and not into the panel.
// Its size is zero until the constructor has placed the plates and knows their total height.
const ZorvanWidgetDescriptor* epSendsContents()
{
    static const ZorvanWidgetDescriptor table[] = {
        {kZwBase, "ContentsArea", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
         nullptr, nullptr},
        {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
         nullptr},
    };
    return table;
}

// The position in this list plus one is the value of the target bus: 1 to 8 are the mixes, 9 to 14
// the stereo mixes with the even channels 0 to 10, 15 and 16 the effect returns 0 and 2.
// applyCueLink and the master strip rely on these numbers, so a changed order has to be changed
// there too.
const std::vector<ZorvanChInfo>& epTargets()
{
    static const std::vector<ZorvanChInfo> targets = [] {
        std::vector<ZorvanChInfo> t;
        for (int i = 0; i < 8; ++i) {
            t.emplace_back(ZorvanChInfo::kMix, i);
        }
        for (int i = 0; i < 6; ++i) {
            t.emplace_back(ZorvanChInfo::kStMix, 2 * i);
        }
        t.emplace_back(ZorvanChInfo::kFxRtn, 0);
        t.emplace_back(ZorvanChInfo::kFxRtn, 2);
        return t;
    }();
    return targets;
}

// Each label lies inside its button: HOME covers y 36 to 55 of a button from 0 to 67, LIBRARY 112
// to 131 of one from 78 to 145. The last button ends at 78 + 68 = 146, the fallback height of the
// panel.
const ZorvanWidgetDescriptor* epLibraryHomeTable()
{
    static const UIWidgets::ButtonStateProperty home = {
        2, false, "", 132, 1,
        {{HVariant(static_cast<std::int32_t>(0)), 0, "white", ":/Editor/HomeLib/home_bt_icon",
          ":/Editor/HomeLib/home_icon_bt_handled", 2, ":/Editor/HomeLib/home_bg", ":/Editor/HomeLib/home_bg"},
         {HVariant(), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
        0};
    static const UIWidgets::ButtonStateProperty library = {
        2, false, "", 132, 1,
        {{HVariant(static_cast<std::int32_t>(0)), 0, "white", ":/Editor/HomeLib/library_bt_icon",
          ":/Editor/HomeLib/library_icon_bt_handled", 2, ":/Editor/HomeLib/library_bt_bg",
          ":/Editor/HomeLib/library_bt_bg"},
         {HVariant(), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
        0};
    static const UIWidgets::LabelProperty homeLabel = {false, 9, "#b4b4b4", 132, "HOME", HVariant(), 0, nullptr};
    static const UIWidgets::LabelProperty libraryLabel = {false, 9, "#B4B4B4", 132, "LIBRARY", HVariant(), 0, nullptr};
    static const ZorvanWidgetDescriptor table[] = {
        {kZwButton, "HomeButton", 100, 0, 0, 114, 68, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
         &home, nullptr},
        {kZwLabel, "HomeLabel", 102, 0, 36, 114, 20, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
         &homeLabel, nullptr},
        {kZwButton, "LibraryButton", 101, 0, 78, 114, 68, nullptr, nullptr, nullptr, true, false, false, nullptr,
         nullptr, &library, nullptr},
        {kZwLabel, "LibraryLabel", 103, 0, 112, 114, 20, nullptr, nullptr, nullptr, false, false, false, nullptr,
         nullptr, &libraryLabel, nullptr},
        {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
         nullptr},
    };
    return table;
}

// Opens a painter on the widget, which Qt allows only while that widget handles its paint event;
// call it from paintEvent alone.
void epFill(QWidget* view, const char* picture)
{
    QPainter painter(view);
    (void)UIWidgets::drawBackground(painter, view->rect(), 2, QLatin1String(picture));
}

}  // namespace

// ---------------------------------------------------------------------------
// Fader banks

View_EditorFaderBank::View_EditorFaderBank(UIWidgets::ViewInfo* info, QWidget* parent) : UIWidgets::View(info, parent)
{
    setObjectName(QStringLiteral("View_EditorFaderBank"));
    const QRect layer = EditorViewSupport::layerRect(*this);
    // The layer gives only the size; the position is fixed here. A view without a known layer gets
    // 114 by 210.
    setGeometry(4, 480, layer.isEmpty() ? 114 : layer.width(), layer.isEmpty() ? 210 : layer.height());
    (void)EditorViewSupport::buildTable(this, epFaderBankTable());
    auto* input = findChild<UIWidgets::PAButton*>(QStringLiteral("Button_Input"));
    if (input == nullptr) {
        return;
    }
    connect(input, &UIWidgets::PAButton::released, this, &View_EditorFaderBank::releaseInputButton);
    // Copies the lit face into a third state for bank 1. Index 1 is valid only when the table's
    // two states are there, hence the check.
    if (input->stateCount() == 2) {
        const UIWidgets::StateFace* on = input->stateFaceAt(1);
        // addState takes the colour as a C string, so the byte array has to live until the call is
        // done.
        const QByteArray colour = on->face.textColor.name().toLatin1();
        // The key stays lit for the second input bank too.
        (void)input->addState(HVariant(static_cast<std::int32_t>(1)), on->face.fontId, colour.constData(),
                              on->face.icon, on->face.iconHandled, on->face.backgroundType, on->face.background,
                              on->face.backgroundHandled);
    }
}

View_EditorFaderBank::~View_EditorFaderBank() = default;

HResult View_EditorFaderBank::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = UIWidgets::View::onOpen(rect, args);
    return hlib_failed(r) ? r : 0;
}

HResult View_EditorFaderBank::onRefresh() { return UIWidgets::View::onRefresh(); }
HResult View_EditorFaderBank::onClose() { return UIWidgets::View::onClose(); }

// The key is lit for bank 0 and for bank 1. Releasing it while lit writes 0 to its own parameter,
// so from bank 1 it leads back to bank 0.
void View_EditorFaderBank::releaseInputButton(UIWidgets::PAButton* button)
{
    if (button != nullptr && button->isOn() && button->slotCount() > 0 && button->modelData(0) != nullptr) {
        (void)button->modelData(0)->setValue(HVariant(static_cast<std::uint8_t>(0)), 0);
    }
}

void View_EditorFaderBank::paintEvent(QPaintEvent* /*event*/) { epFill(this, ":/Editor/Faderbank/faderbank_bg"); }

// ---------------------------------------------------------------------------
// Mute

View_EditorMute::View_EditorMute(UIWidgets::ViewInfo* info, QWidget* parent) : UIWidgets::View(info, parent)
{
    setObjectName(QStringLiteral("View_EditorMute"));
    const QRect layer = EditorViewSupport::layerRect(*this);
    setFixedSize(layer.isEmpty() ? QSize(190, 112) : layer.size());
    (void)EditorViewSupport::buildTable(this, epMuteTable());
}

View_EditorMute::~View_EditorMute() = default;

HResult View_EditorMute::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = UIWidgets::View::onOpen(rect, args);
    if (hlib_failed(r)) {
        return r;
    }
    // Comes after the base's onOpen, so this position holds whatever the base does with rect.
    move(926, 4);
    return 0;
}

HResult View_EditorMute::onRefresh() { return UIWidgets::View::onRefresh(); }
HResult View_EditorMute::onClose() { return UIWidgets::View::onClose(); }

void View_EditorMute::paintEvent(QPaintEvent* /*event*/) { epFill(this, ":/Editor/Mute/mute_bg"); }

// ---------------------------------------------------------------------------
// Sends on fader

View_EditorSendsOnFader::View_EditorSendsOnFader(UIWidgets::ViewInfo* info, QWidget* parent)
    : UIWidgets::View(info, parent)
{
    setObjectName(QStringLiteral("View_EditorSendsOnFader"));
    const QRect layer = EditorViewSupport::layerRect(*this);
    setGeometry(1120, 4, layer.isEmpty() ? 154 : layer.width(), layer.isEmpty() ? 474 : layer.height());
    (void)setOpaque(false);
    (void)EditorViewSupport::buildTable(this, epSendsTable());
    m_scrollArea = findChild<UIWidgets::PAScrollArea*>(QStringLiteral("ScrollArea"));
    // The early returns in this constructor come before the panel binds slot 0 and sets the cue
    // addresses. A panel that lacks one of these widgets therefore has no slot of its own from
    // here, which is why the readers of slot 0 check slotCount() first.
    if (m_scrollArea == nullptr) {
        (void)H_DBGBRK();
        return;
    }
    (void)EditorViewSupport::buildTable(m_scrollArea, epSendsContents());
    auto* contents = m_scrollArea->findChild<UIWidgets::PABase*>(QStringLiteral("ContentsArea"));
    if (contents == nullptr) {
        (void)H_DBGBRK();
        return;
    }
    (void)m_scrollArea->setContent(contents);
    (void)m_scrollArea->setStepSize(kPitch);
    m_scrollArea->kinetic = true;
    const std::vector<ZorvanChInfo>& targets = epTargets();
    int y = 0;
    // Counts from 1 because i is also the bus value that lights the plate; 0 is the value of the
    // unlit face. kTargetCount must not exceed the 16 entries of epTargets, as the index is not
    // checked.
    for (int i = 1; i <= kTargetCount; ++i) {
        const ZorvanChInfo& c = targets[static_cast<std::size_t>(i - 1)];
        auto* plate = new Widget_EditorChNamePlate(contents, c, 1, 0);
        plate->setObjectName(QString::fromStdString(c.getText(ZorvanChInfo::kStyleLongName)));
        (void)plate->setButtonType(3);
        (void)plate->setParameterName(QLatin1String(kEpTargetBus), 0, false);
        (void)plate->setHoldTime(300);
        (void)plate->addState(HVariant(static_cast<std::int32_t>(0)), 0, nullptr, nullptr, nullptr, 2,
                              ":/Editor/SendsOnFader/sendsonfader_btn_off",
                              ":/Editor/SendsOnFader/sendsonfader_btn_on_handled");
        (void)plate->addState(HVariant(static_cast<std::int32_t>(i)), 0, nullptr, nullptr, nullptr, 2,
                              ":/Editor/SendsOnFader/sendsonfader_btn_on",
                              ":/Editor/SendsOnFader/sendsonfader_btn_on_handled");
        plate->move(0, y);
        y += kPitch;
    }
    // y is now one pitch below the top of the last plate; the two pixels taken off are the gap
    // that would follow it.
    contents->resize(m_scrollArea->width(), y - 2);
    auto* bar = findChild<Widget_ScrollBar*>(QStringLiteral("ScrollBar"));
    if (bar == nullptr) {
        (void)H_DBGBRK();
        return;
    }
    (void)bar->setBuddy(m_scrollArea);
    bar->setFocus();
    (void)setParameterName(QLatin1String(kEpTargetBus), 0, false);
    (void)m_mixCue.setAddress(&m_fields, 6, nullptr, "Cue/Mix/On");
    (void)m_stMixCue.setAddress(&m_fields, 6, nullptr, "Cue/StMix/On");
    (void)m_cueLink.setAddress(&m_fields, 15, nullptr, "Preference/AutoSelect/SelCueLink");
}

View_EditorSendsOnFader::~View_EditorSendsOnFader() = default;

HResult View_EditorSendsOnFader::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = UIWidgets::View::onOpen(rect, args);
    return hlib_failed(r) ? r : 0;
}

HResult View_EditorSendsOnFader::onRefresh()
{
    const HResult r = UIWidgets::View::onRefresh();
    if (hlib_failed(r)) {
        return r;
    }
    // Without a bound model the target counts as 0, the value that belongs to no plate.
    m_lastTarget = slotCount() > 0 && modelData(0) != nullptr ? intValue(0) : 0;
    if (m_scrollArea != nullptr) {
        // The target's button third from the top, as near as the ends allow.
        m_scrollArea->setOffsetValue(kPitch * m_lastTarget - 96);
    }
    return 0;
}

HResult View_EditorSendsOnFader::onClose() { return UIWidgets::View::onClose(); }

// The base handles the change first, and its result is returned even when the cue link fails or
// does nothing. Only slot 0 matters here; the list is not scrolled, that is done on refresh.
HResult View_EditorSendsOnFader::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult r = UIWidgets::View::modelValueChangedEvent(slot, data);
    if (slot == 0) {
        m_lastTarget = slotCount() > 0 && modelData(0) != nullptr ? intValue(0) : 0;
        (void)applyCueLink(m_lastTarget);
    }
    return r;
}

// Moves an active cue to the new target when the selection-to-cue link is on. It never starts a
// cue: if no mix or stereo mix is cued, nothing is written. The effect targets from 15 up leave
// the cues as they are, and target 0 clears them without setting a new one.
HResult View_EditorSendsOnFader::applyCueLink(std::int32_t target)
{
    if (target >= 15) {
        return 0;
    }
    HVariant link;
    if (hlib_failed(m_cueLink.getValue(&link)) || link.toInt() == 0) {
        return 0;
    }
    // Works on copies, because setIndex changes the address and the members have to stay without
    // an index for the next call.
    MMSFUNC::MMSAddress mix = m_mixCue;
    MMSFUNC::MMSAddress stMix = m_stMixCue;
    // Index -1 addresses all channels at once, so the reads and writes below carry one value per
    // channel.
    if (hlib_failed(mix.setIndex(1, -1)) || hlib_failed(stMix.setIndex(1, -1))) {
        return 0;
    }
    std::vector<HVariant> mixes;
    std::vector<HVariant> stMixes;
    (void)mix.getValues(MMSFUNC::AddressAttribute::Value, &mixes);
    (void)stMix.getValues(MMSFUNC::AddressAttribute::Value, &stMixes);
    // A read that fails leaves its list empty, which counts as nothing cued.
    bool cued = false;
    for (const HVariant& v : mixes) {
        cued = cued || v.toInt() != 0;
    }
    for (const HVariant& v : stMixes) {
        cued = cued || v.toInt() != 0;
    }
    if (!cued) {
        return 0;
    }
    (void)mix.setValues(std::vector<HVariant>(static_cast<std::size_t>(ZorvanChInfo::getMixCount()),
                                              HVariant(static_cast<std::uint8_t>(0))));
    (void)stMix.setValues(std::vector<HVariant>(static_cast<std::size_t>(ZorvanChInfo::getStMixCount(false)),
                                                HVariant(static_cast<std::uint8_t>(0))));
    // Runs after the clearing, or the new cue would be wiped with the old ones. Targets 1 to 8
    // give mix channels 0 to 7.
    if (target >= 1 && target <= 8) {
        MMSFUNC::MMSAddress one = m_mixCue;
        if (!hlib_failed(one.setIndex(1, target - 1))) {
            (void)one.setValue(HVariant(static_cast<std::uint8_t>(1)));
        }
    } else if (target >= 9 && target <= 14) {
        MMSFUNC::MMSAddress one = m_stMixCue;
        // Stereo mixes take two channels each, and the even one is set: target 9 gives 0, target
        // 11 gives 4, target 14 gives 10. This matches the channels in epTargets.
        if (!hlib_failed(one.setIndex(1, 2 * target - 18))) {
            (void)one.setValue(HVariant(static_cast<std::uint8_t>(1)));
        }
    }
    return 0;
}

void View_EditorSendsOnFader::paintEvent(QPaintEvent* /*event*/)
{
    epFill(this, ":/Editor/SendsOnFader/sendsonfader_bg");
}

// ---------------------------------------------------------------------------
// Menu

View_EditorMenu::View_EditorMenu(UIWidgets::ViewInfo* info, QWidget* parent) : UIWidgets::View(info, parent)
{
    setObjectName(QStringLiteral("View_EditorMenu"));
    const QRect layer = EditorViewSupport::layerRect(*this);
    const QSize size = layer.isEmpty() ? QSize(190, 344) : layer.size();
    setFixedSize(size);
    // Five rows with a margin of two pixels above and below: for a height of 344 a button is 340 /
    // 5 = 68 high.
    const int buttonHeight = (size.height() - 4) / 5;
    const int columnWidth = size.width() / 2;
    for (int i = 0; i < kButtonCount; ++i) {
        auto* button = new UIWidgets::PAButton(this, 2, QString(), 0);
        // Fills the left column first. With the fallback size, button 7 goes to column 1, row 2,
        // at x 95 and y 138. Two columns fit the width, so an eleventh button would lie outside
        // the panel.
        button->setGeometry(columnWidth * (i / 5), buttonHeight * (i % 5) + 2, columnWidth, buttonHeight);
        button->setTag(static_cast<std::uint32_t>(i));
        (void)button->setOpaque(false);
        connect(button, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_EditorMenu::paintButton);
        m_buttons.append(button);
    }
}

View_EditorMenu::~View_EditorMenu() = default;

// Only connects the buttons; their texts and enabled states are copied from the items by
// refreshButtons, on refresh or notify.
HResult View_EditorMenu::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = UIWidgets::View::onOpen(rect, args);
    if (hlib_failed(r)) {
        return r;
    }
    move(926, 126);
    (void)bindMenu(args.value(QStringLiteral("_CurrentView")).toString());
    return 0;
}

// Switches to the menu of the named view and shows its state at once. If the name is empty or has
// no menu, the earlier binding stays and is refreshed.
HResult View_EditorMenu::onNotify(QVariantMap& args)
{
    (void)bindMenu(args.value(QStringLiteral("_CurrentView")).toString());
    (void)refreshButtons();
    return 0;
}

HResult View_EditorMenu::onRefresh()
{
    (void)refreshButtons();
    return 0;
}

HResult View_EditorMenu::onClose()
{
    // Cuts each button off from its item before the menu is let go, so a later release cannot
    // invoke an item of a menu this panel no longer follows.
    for (UIWidgets::PAButton* button : findChildren<UIWidgets::PAButton*>()) {
        disconnect(button, &UIWidgets::PAButton::released, nullptr, nullptr);
    }
    unbindMenu();
    return 0;
}

// Asks the view for its menu each time instead of keeping a menu pointer, so once m_menuView is
// cleared the callers get null and stop.
ZorvanContextMenu* View_EditorMenu::menu() const
{
    return m_menuView != nullptr ? m_menuView->contextMenu() : nullptr;
}

// Drops the destroyed connection as well; otherwise the end of a view that was left earlier would
// hide the buttons of the one bound now.
void View_EditorMenu::unbindMenu()
{
    if (m_menuView != nullptr) {
        disconnect(m_menuView, &QObject::destroyed, this, &View_EditorMenu::menuViewDestroyed);
    }
    m_menuView.clear();
}

void View_EditorMenu::menuViewDestroyed()
{
    // The view, and the menu and items inside it, are gone: the buttons'
    // connections to the items went with them; nothing is left to show.
    m_menuView.clear();
    for (UIWidgets::PAButton* button : m_buttons) {
        button->hide();
    }
    update();
}

// Looks everything up before it changes anything, so a failure with 0x80000000 leaves the present
// binding whole. Calling it again for the same view is fine: the destroyed connection is not
// doubled, and the buttons are connected anew to the items the menu holds now.
HResult View_EditorMenu::bindMenu(const QString& viewName)
{
    if (viewName.isEmpty()) {
        return 0x80000000u;
    }
    UIWidgets::ViewHolder* holder = guiSystem()->viewHolder(viewName);
    auto* view = holder != nullptr ? qobject_cast<ZorvanView*>(holder->view()) : nullptr;
    ZorvanContextMenu* menu = view != nullptr ? view->contextMenu() : nullptr;
    if (menu == nullptr) {
        return 0x80000000u;
    }
    if (view != m_menuView) {
        unbindMenu();
        m_menuView = view;
        connect(view, &QObject::destroyed, this, &View_EditorMenu::menuViewDestroyed);
    }
    for (int i = 0; i < m_buttons.size(); ++i) {
        UIWidgets::PAButton* button = m_buttons.at(i);
        // Removes whatever was connected to the signal before. Without this, a second bind would
        // leave the old item connected and one press would invoke twice.
        disconnect(button, &UIWidgets::PAButton::released, nullptr, nullptr);
        // The tag is the item index by which paintButton finds icon and enabled state.
        button->setTag(static_cast<std::uint32_t>(i));
        // Buttons beyond the end of the menu get no item and are hidden: with 7 items, buttons 0
        // to 6 show.
        ZorvanContextMenuItem* item = i < menu->count() ? menu->item(i) : nullptr;
        if (item == nullptr) {
            button->hide();
        } else {
            connect(button, &UIWidgets::PAButton::released, item, &ZorvanContextMenuItem::invoke);
            button->show();
        }
    }
    return 0;
}

HResult View_EditorMenu::refreshButtons()
{
    ZorvanContextMenu* bound = menu();
    if (bound == nullptr) {
        return 8;
    }
    // Stops at the shorter of the two lists; the menu may have more items than there are buttons.
    for (int i = 0; i < m_buttons.size() && i < bound->count(); ++i) {
        ZorvanContextMenuItem* item = bound->item(i);
        if (item == nullptr) {
            continue;
        }
        m_buttons.at(i)->setText(item->text);
        m_buttons.at(i)->setEnabled(item->enabled);
        // Repaints even if text and enabled state are unchanged, since the icon is read from the
        // item while painting and the button does not know of it.
        m_buttons.at(i)->update();
    }
    return 0;
}

// Draws the whole face of a menu button: icon and enabled state come straight from the item, the
// text from the button, where refreshButtons put it. Without a menu, or with a tag past its end,
// nothing is drawn.
void View_EditorMenu::paintButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*returnConsumed*/)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    ZorvanContextMenu* bound = menu();
    if (bound == nullptr || button == nullptr || static_cast<int>(button->tag()) >= bound->count()) {
        return;
    }
    ZorvanContextMenuItem* item = bound->item(static_cast<int>(button->tag()));
    if (item == nullptr) {
        return;
    }
    QPainter painter(&widget);
    if (!item->enabled) {
        painter.setOpacity(0.3);
    }
    QString path = item->icon;
    if (button->isHandled()) {
        // The pressed icon is the resource with the same path plus this suffix, so an item names
        // only the normal one.
        path += QStringLiteral("_handled");
    }
    // Handed to the cache, whose result is held by reference; it is declared here so that it
    // outlives every use of picture.
    QPixmap scratch;
    const QPixmap& picture = UIWidgets::GUIResourceCache::instance().pixmap(scratch, path);
    const int x = (button->width() - picture.width() + 1) / 2;
    if (!picture.isNull()) {
        painter.drawPixmap(x, 0, picture);
    }
    // The text starts five pixels above the lower edge of the icon. For a button 68 high and an
    // icon 48 high, y is 43 and the area 25 high. A null picture has height 0, which puts the
    // area's top at -5.
    const int y = picture.height() - 5;
    const QRect area(0, y, button->width(), button->height() - y);
    const QColor colour(QStringLiteral("#b4b4b4"));
    const QStringList parts = button->text().split(QLatin1Char('\n'));
    // Exactly two lines are drawn separately, the second in its own font in the lower half: in the
    // example g is 12 and that line starts at 55. One line, or three and more, go out as a single
    // text.
    if (parts.size() == 2) {
        const int g = (button->height() - y) / 2;
        (void)UIWidgets::drawText(painter, area, parts.at(0), 6, colour, 36);
        (void)UIWidgets::drawText(painter, QRect(0, y + g, button->width(), g), parts.at(1), 1, colour, 36);
    } else {
        (void)UIWidgets::drawText(painter, area, button->text(), 6, colour, 36);
    }
}

void View_EditorMenu::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QStringLiteral("#242424")));
}

// ---------------------------------------------------------------------------
// HOME and LIBRARY

View_EditorLibraryHome::View_EditorLibraryHome(UIWidgets::ViewInfo* info, QWidget* parent)
    : UIWidgets::View(info, parent)
{
    setObjectName(QStringLiteral("View_EditorLibraryHome"));
    const QRect layer = EditorViewSupport::layerRect(*this);
    setFixedSize(layer.isEmpty() ? QSize(114, 146) : layer.size());
    (void)EditorViewSupport::buildTable(this, epLibraryHomeTable());
    m_homeButton = findChild<UIWidgets::PAButton*>(QStringLiteral("HomeButton"));
    m_libraryButton = findChild<UIWidgets::PAButton*>(QStringLiteral("LibraryButton"));
    m_libraryLabel = findChild<UIWidgets::PALabel*>(QStringLiteral("LibraryLabel"));
    if (m_homeButton != nullptr) {
        connect(m_homeButton, &UIWidgets::PAButton::released, this, &View_EditorLibraryHome::releaseHomeButtonEvent);
    }
    if (m_libraryButton != nullptr) {
        connect(m_libraryButton, &UIWidgets::PAButton::released, this,
                &View_EditorLibraryHome::releaseLibraryButtonEvent);
    }
    // The labels lie over the buttons, so they have to let the mouse through; otherwise a click on
    // the word would not reach the button below.
    for (const char* name : {"HomeLabel", "LibraryLabel"}) {
        if (auto* label = findChild<UIWidgets::PALabel*>(QLatin1String(name))) {
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
}

View_EditorLibraryHome::~View_EditorLibraryHome() = default;

HResult View_EditorLibraryHome::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = UIWidgets::View::onOpen(rect, args);
    if (hlib_failed(r)) {
        return r;
    }
    move(4, 4);
    return 0;
}

HResult View_EditorLibraryHome::onRefresh() { return UIWidgets::View::onRefresh(); }
HResult View_EditorLibraryHome::onClose() { return UIWidgets::View::onClose(); }

// Button and label are switched together. A missing "_LibraryLED" entry, or a value other than
// "_ON" and "_OFF", leaves both as they are; 8 is returned when one of the widgets was not found.
HResult View_EditorLibraryHome::onNotify(QVariantMap& args)
{
    if (m_libraryLabel == nullptr || m_libraryButton == nullptr) {
        return 8;
    }
    const QString led = args.value(QStringLiteral("_LibraryLED")).toString();
    if (led == QLatin1String("_ON")) {
        m_libraryButton->setEnabled(true);
        m_libraryLabel->setEnabled(true);
    } else if (led == QLatin1String("_OFF")) {
        m_libraryButton->setEnabled(false);
        m_libraryLabel->setEnabled(false);
    }
    return 0;
}

namespace {

// Sends the key to the GUI system as a button press event, and drops it if there is no such
// object. Posting queues the event, so it is handled after the release handler has returned. Qt
// takes ownership and deletes it, so it has to come from new and must not be touched afterwards.
void epPostKey(std::uint32_t id)
{
    QObject* gui = EditorViewSupport::guiSystemObject();
    if (gui == nullptr) {
        return;
    }
    QCoreApplication::postEvent(
        gui, new UIWidgets::HUIButtonEvent(UIWidgets::PanelId(id), UIWidgets::PanelEventTypes::get().buttonPress));
}

}  // namespace

void View_EditorLibraryHome::releaseHomeButtonEvent(UIWidgets::PAButton* /*button*/) { epPostKey(kHomeKey); }

void View_EditorLibraryHome::releaseLibraryButtonEvent(UIWidgets::PAButton* /*button*/) { epPostKey(kLibraryKey); }

void View_EditorLibraryHome::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

}  // namespace ZORVAN
