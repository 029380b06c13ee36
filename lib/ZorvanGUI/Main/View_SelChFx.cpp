/*
 * Shows and edits one effect on the selected channel's page: a fixed frame with send controls,
 * meters and menu, and an editor widget built for the effect's current type. The kind given to
 * onOpen() decides nearly everything after it, as fxChannel() turns kind and selected channel into
 * the channel that carries the effect, and addresses, meters, permissions and titles derive from
 * that. Parameter changes arrive in modelValueChangedEvent() and lead to refreshEffect(), which
 * drops the editor, binds the effect model again and builds a new editor, in that order. Focus and
 * editor page are remembered in the view info, so they outlast a rebuild.
 */
#include "View_SelChFx.h"

#include "ZorvanChannelMenu.h"
#include "ZorvanModuleMenu.h"

#include "FX/Widget_Fx.h"
#include "FX/ZorvanEffectType.h"
#include "Popup/Widget_FocusableLabel.h"
#include "Widget_Meter.h"
#include "ZorvanContextMenu.h"
#include "ZorvanJumpKey.h"
#include "ZorvanGUIResources.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanCopyBuffer.h"
#include "ZorvanUserLevel.h"
#include "fxapi_FxExpression.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PASlider2.h"
#include "gui_Painting.h"
#include "wmsg_WarningManager.h"

#include <QApplication>
#include <QPainter>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;
using UIWidgets::SliderStateProperty;

HVariant sfxInt(std::int32_t v) { return HVariant(v); }

// The module id of each effect kind, and the permission group of an
// effect's operation.
constexpr std::int32_t kSfxModules[4] = {9, 10, 11, 8};
constexpr std::int32_t kSfxOperationGroup = 3;
constexpr const char* kSfxMenuName = "FX";

const ButtonStateProperty kSfxSendOn = {0, true, "ON", 132, 2,
    {{sfxInt(0), 13, "#dadada", nullptr, nullptr, 2, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {sfxInt(1), 13, "#181818", nullptr, nullptr, 2, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}}, 0};
const ButtonStateProperty kSfxPre = {0, true, "Pre", 132, 2,
    {{sfxInt(0), 12, "#dadada", nullptr, nullptr, 2, ":/Common/Button/bt_small_off",
      ":/Common/Button/bt_small_off_handled"},
     {sfxInt(1), 12, "#181818", nullptr, nullptr, 2, ":/Common/Button/bt_small_on",
      ":/Common/Button/bt_small_on_handled"}}, 0};
// "Bypass" stands right of the effect's header panel (which the editor ends
// at kSfxHeaderWidth), in a smaller bold face than the keys below so that
// the word keeps a margin in the key.
constexpr int kSfxEditorX = 100;
constexpr int kSfxEditorWidth = 528;
constexpr int kSfxHeaderWidth = 520;
// Comes to 100 + 520 + 4 = 624, which leaves the button 696 - 2 - 624 = 70 pixels of width. The
// editor reaches to 100 + 528 = 628, so the two overlap by 4 pixels and raiseOverlays() has to
// keep the button on top.
constexpr int kSfxBypassX = kSfxEditorX + kSfxHeaderWidth + 4;
const ButtonStateProperty kSfxBypass = {0, true, "Bypass", 132, 2,
    {{sfxInt(0), 11, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {sfxInt(1), 11, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}}, 0};
const ButtonStateProperty kSfxCue = {0, true, "CUE", 132, 2,
    {{sfxInt(0), 13, "#dadada", nullptr, nullptr, 2, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {sfxInt(1), 13, "#181818", nullptr, nullptr, 2, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}}, 0};
const LabelProperty kSfxSendLabel = {false, 12, "#B4B4B4", 132, "Send", sfxInt(0), 0, nullptr};
const LabelProperty kSfxOutLabel = {false, 12, "#B4B4B4", 132, "OUT", sfxInt(0), 0, nullptr};
const LabelProperty kSfxLevel = {true, 13, "white", 132, "", sfxInt(0), 0, nullptr};
const LabelProperty kSfxMeterText = {false, 12, "#b4b4b4", 132, "", sfxInt(0), 2, ":/Common/Meter/meter_text_over"};
const FaceProperty kSfxTitle = {sfxInt(0), 2, ":/FX/Fx_bg_ttl_FX1"};
const FaceProperty kSfxScale = {sfxInt(0), 2, ":/Common/Meter/meter_selch_standard_text_scale"};
const SliderStateProperty kSfxSendSlider = {
    2, {sfxInt(0), 2, ":/Common/Slider/sld_bar_v_fg"}, {sfxInt(0), 2, ":/Common/Slider/sld_bar_v_bg"}, 44, 46, 0, true,
    1.0f,
    {sfxInt(0), 0, nullptr, nullptr, nullptr, 2, ":/Common/Slider/sld_knob_dot", ":/Common/Slider/sld_knob_dot_handled"},
    true, nullptr, 132, true, 3, 1, false};
// Both bars start from this one record; updateMeters() then gives each its own accessor, the right
// bar one channel above the left.
const MeterProperty kSfxMeter = {2, false, 30, 0, 25, 25, 0, 2, ":/Common/Meter/meter_selch_standard_fg", 2,
                                 ":/Common/Meter/meter_selch_standard_bg", 10};

#define SFX_NONE nullptr, nullptr, nullptr
#define SFX_AT(a) a, nullptr, nullptr
// Shared by the level label and the slider, so both follow one parameter. The base expands
// "#SEL_CH" and this class "#SEL_TOFX".
constexpr const char* kSfxSendLevel = "#SEL_CH/#SEL_TOFX/Level:0";

// The row numbers are all 0, so the code finds these widgets by name; rows without a name are
// fixed decoration that nothing here looks up. "ButtonFxOn" is bound to Bypass, so its state 1
// means the effect is bypassed, not that it is on.
const ZorvanWidgetDescriptor kSfxTable[] = {
    {kZwBase, "BaseFXType", 0, 1, 9, 86, 47, SFX_NONE, false, false, false, nullptr, nullptr, &kSfxTitle, nullptr},
    {kZwLabel, "LabelSend", 0, 17, 80, 66, 20, SFX_NONE, false, false, false, nullptr, nullptr, &kSfxSendLabel,
     nullptr},
    {kZwButton, "ButtonToFxOn", 0, 17, 99, 66, 42, SFX_AT("#SEL_CH/#SEL_TOFX/On:0"), true, false, false, nullptr,
     nullptr, &kSfxSendOn, nullptr},
    {kZwLabel, "LabelToFxLevel", 0, 17, 146, 66, 23, SFX_AT(kSfxSendLevel), false, false, false, nullptr, nullptr,
     &kSfxLevel, nullptr},
    {kZwSlider, "SliderToFxLevel", 0, 28, 169, 44, 218, SFX_AT(kSfxSendLevel), true, true, false, nullptr, nullptr,
     &kSfxSendSlider, nullptr},
    {kZwButton, "ButtonToFxPre", 0, 21, 388, 60, 30, SFX_AT("#SEL_CH/#SEL_TOFX/Pre:0"), true, false, false, nullptr,
     nullptr, &kSfxPre, nullptr},
    {kZwButton, "ButtonFxOn", 0, kSfxBypassX, 15, 696 - 2 - kSfxBypassX, 42, SFX_AT("/FX/#SEL_FX/Bypass:0"), true,
     false, false, nullptr,
     nullptr, &kSfxBypass, nullptr},
    {kZwLabel, nullptr, 0, 640, 92, 44, 21, SFX_NONE, false, false, false, nullptr, nullptr, &kSfxOutLabel, nullptr},
    {kZwLabel, nullptr, 0, 647, 117, 31, 11, SFX_NONE, false, false, false, nullptr, nullptr, &kSfxMeterText,
     nullptr},
    {kZwMeter, "MeterL", 0, 652, 147, 8, 215, SFX_NONE, false, false, false, nullptr, nullptr, &kSfxMeter, nullptr},
    {kZwMeter, "MeterR", 0, 664, 147, 8, 215, SFX_NONE, false, false, false, nullptr, nullptr, &kSfxMeter, nullptr},
    {kZwBase, nullptr, 0, 674, 130, 17, 234, SFX_NONE, false, false, false, nullptr, nullptr, &kSfxScale, nullptr},
    {kZwButton, "ButtonCue", 0, 627, 382, 66, 42, SFX_AT("/Volatile/Cue:0/#SEL_FX/On:0"), true, false, false,
     nullptr, nullptr, &kSfxCue, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SFX_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};
#undef SFX_NONE
#undef SFX_AT

// updateMenuState() picks entries by index through the kMenu constants, so the order of these rows
// and those constants must change together. SLOT() keeps the slot's name as text, so a renamed
// slot still compiles and only fails to connect at run time.
const ZorvanContextMenuEntry kSfxMenu[] = {
    {1, "Copy", 1, 1, ":/Common/ContextMenu/icon_copy", SLOT(menuCopy())},
    {1, "Paste", 0, 1, ":/Common/ContextMenu/icon_paste", SLOT(menuPaste())},
    {1, "Compare", 0, 0, ":/Common/ContextMenu/icon_compare", SLOT(menuCompare())},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "Default", 1, 1, ":/Common/ContextMenu/icon_default", SLOT(menuDefault())},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

const char* const kSfxInsertTitles[6] = {":/FX/Fx_bg_ttl_INSFX1", ":/FX/Fx_bg_ttl_INSFX2", ":/FX/Fx_bg_ttl_INSFX3",
                                         ":/FX/Fx_bg_ttl_INSFX4", ":/FX/Fx_bg_ttl_INSFX5", ":/FX/Fx_bg_ttl_INSFX6"};

// updateHeader() shows these for kinds 0 and 1 and hides them for the others. focusDefault()
// relies on that: a hidden send slider makes it pass on to the editor.
const char* const kSfxSendWidgets[] = {"ButtonToFxOn", "LabelToFxLevel", "SliderToFxLevel", "ButtonToFxPre",
                                       "LabelSend"};

// The types whose header carries the divider of the tempo controls.
bool sfxHasDivider(int type)
{
    // Type numbers as kept in m_typeShown; 9 and 17 lie between the listed ranges and get no
    // divider. Renumbering the effect types means revising this test.
    return type == 7 || type == 8 || (type >= 10 && type <= 16) || type == 18 || type == 19;
}

}  // namespace

// Builds only the fixed frame. The editor has to wait for refreshEffect(), since the effect kind
// arrives later, with onOpen(). The factory must run before the lookup of "BaseFXType", which
// searches the children it has just made.
View_SelChFx::View_SelChFx(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractSelCh(info, parent)
{
    setObjectName(info != nullptr ? info->viewName() : QStringLiteral("View_SelChFx"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kSfxTable);
    (void)contextMenu()->setItems(this, kSfxMenu);
    if (auto* base = findChild<UIWidgets::PAWidget*>(QStringLiteral("BaseFXType"))) {
        (void)connect(base, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SelChFx::paintTitle);
    }
    (void)m_effectModel.attach(&m_access);
    (void)setSecondaryModel(&m_effectModel, &FXAPI::getFxExpressionCollection());
    (void)setParameterName(QLatin1String(kCurrentUserAddress), kSlotUser, true);
}

// The delete can't be left to Qt's parent ownership: C++ destroys this class's members first and
// QWidget deletes its children afterwards, so the editor would outlive m_effectModel.
View_SelChFx::~View_SelChFx()
{
    // The editor's handles into the effect model go before the model.
    delete m_editor;
    m_editor = nullptr;
    (void)m_effectModel.detach();
}

// ---------------------------------------------------------------------------
// Channel and effect

bool View_SelChFx::isAvailable() const
{
    // The range test must stand first, because the kind is used as an index into kSfxModules and
    // && stops before that for a bad value. Most operations of the page start with this check.
    return m_fxKind >= 0 && m_fxKind <= 3 && m_selectedChannel.isValid() &&
           hasChModule(m_selectedChannel, kSfxModules[m_fxKind]);
}

// Kinds 0 and 1 name a fixed effect, so they give return channel 0 or 2 whatever channel is
// selected. Kinds 2 and 3 belong to the selected channel itself, and the result is invalid when
// that channel lacks the module.
ZorvanChInfo View_SelChFx::fxChannel() const
{
    switch (m_fxKind) {
    case 0: return ZorvanChInfo(ZorvanChInfo::kFxRtn, 0);
    case 1: return ZorvanChInfo(ZorvanChInfo::kFxRtn, 2);
    case 2:
    case 3:
        if (m_selectedChannel.isValid() && hasChModule(m_selectedChannel, kSfxModules[m_fxKind])) {
            return m_selectedChannel;
        }
        return ZorvanChInfo();
    default: return ZorvanChInfo();
    }
}

// Channels come in stereo pairs, so the effect's number is half the channel index: return channel
// 2 is effect 1, an insert on index 6 is effect 3. Without a valid channel the result is also 0,
// so callers that must tell the two apart check fxChannel() or isAvailable() as well.
int View_SelChFx::effectNumber() const
{
    const ZorvanChInfo channel = fxChannel();
    return channel.isValid() ? channel.getIndex() / 2 : 0;
}

// Reads the type from the stored plug-in name, so it can already differ from m_typeShown, the type
// the editor was built for. Comparing the two is how refreshEffect() notices a change. No model
// data gives kNoEffect, and a null text is looked up as an empty name.
int View_SelChFx::currentEffectType() const
{
    ModelFramework::IModelData* name = modelData(kSlotPluginName);
    if (name == nullptr) {
        return EffectType::kNoEffect;
    }
    const HVariant value = name->getValue();
    const char* text = value.toString();
    return EffectType::kindFromName(text != nullptr ? QString::fromLatin1(text) : QString());
}

// The base expands its own macros first, and its answer stands when the page has no effect or the
// address holds none of the four macros. For kind 1 the channel index is 2, so "#SEL_TOFX" becomes
// "ToFX:1" and "#SEL_FX" becomes "FX:1". For an insert on index 6, "#SEL_FX" becomes "InsFX:3".
bool View_SelChFx::expandAddress(QObject* origin, QString& address)
{
    const bool base = View_AbstractSelCh::expandAddress(origin, address);
    if (!isAvailable()) {
        return base;
    }
    static const char* const kMacros[] = {"#SEL_TOFX", "#SEL_FX", "#SEL_RSAFE_FXTYPE", "#SEL_MSAFE_FXTYPE"};
    bool found = false;
    for (const char* m : kMacros) {
        found = found || address.contains(QLatin1String(m));
    }
    if (!found) {
        return base;
    }
    const ZorvanChInfo channel = fxChannel();
    if (!channel.isValid()) {
        return true;
    }
    // Two numbers are needed: n counts effects and i counts channels. Return channel 2 gives n = 1
    // and i = 2, so swapping them would address another object.
    const int n = channel.getIndex() / 2;
    const int i = channel.getIndex();
    const bool insert = m_fxKind == 2;
    const QString format = QStringLiteral("%1:%2");
    // "#SEL_FX" is a prefix of neither other macro, but the longer ones go
    // first so that "#SEL_FX" never eats into them.
    address.replace(QLatin1String("#SEL_RSAFE_FXTYPE"),
                    format.arg(insert ? QStringLiteral("StMix") : QStringLiteral("FxRtnChannel")).arg(i));
    // For an insert this macro takes the effect number, while the one above takes the channel
    // index: index 6 gives "InsFX:3" here and "StMix:6" there. For the other kinds both give the
    // same return channel.
    address.replace(QLatin1String("#SEL_MSAFE_FXTYPE"),
                    insert ? format.arg(QStringLiteral("InsFX")).arg(n)
                           : format.arg(QStringLiteral("FxRtnChannel")).arg(i));
    address.replace(QLatin1String("#SEL_TOFX"), format.arg(QStringLiteral("ToFX")).arg(n));
    address.replace(QLatin1String("#SEL_FX"), format.arg(insert ? QStringLiteral("InsFX") : QStringLiteral("FX")).arg(n));
    return true;
}

// ---------------------------------------------------------------------------
// View operations

HResult View_SelChFx::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractSelCh::onOpen(rect, args);
    if (hlib_failed(result)) {
        return result;
    }
    // The kind is required: an absent key, a value that isn't a number, or one outside 0 to 3 ends
    // the opening with kBadKind. m_fxKind is left unchanged in those cases.
    const auto it = args.constFind(QStringLiteral("_FxKind"));
    if (it == args.constEnd()) {
        return kBadKind;
    }
    bool ok = false;
    const int kind = it->toInt(&ok);
    if (!ok || kind < 0 || kind > 3) {
        return kBadKind;
    }
    // Stored before the names below are registered, because expandAddress() needs the kind to fill
    // in their macros.
    m_fxKind = kind;
    (void)setParameterName(QStringLiteral("/FX/#SEL_FX/Param:0/PluginName:0"), kSlotPluginName, true);
    (void)setParameterName(QStringLiteral("/FX/#SEL_FX/Param:0/LibraryName:0"), kSlotLibraryName, true);
    (void)setParameterName(QStringLiteral("/Setup/RecallSafe:0/QZ:0/#SEL_RSAFE_FXTYPE/SafeOn:0"), kSlotSafeOn, true);
    (void)setParameterName(QStringLiteral("/Setup/RecallSafe:0/QZ:0/#SEL_RSAFE_FXTYPE/Target:0"), kSlotSafeTarget,
                           true);
    return 0;
}

// The forced rebuild comes first, as raising and focusing need the new editor's widgets. Focus
// goes last for the same reason. Only the base's result is returned, so an unavailable effect
// doesn't turn the refresh into a failure.
HResult View_SelChFx::onRefresh()
{
    const HResult result = View_AbstractMain::onRefresh();
    (void)refreshEffect(true);
    (void)updateMeters();
    (void)updateMenuState();
    (void)raiseOverlays();
    (void)restoreFocus();
    return result;
}

HResult View_SelChFx::onOpened()
{
    // The page becomes the current view only now: the focus memory needs it.
    (void)restoreFocus();
    return 0;
}

// Both commands go through the menu's own slots, so they pass the same availability and paste
// checks as a choice from the menu. The returned result is the base's, whether or not the command
// did anything.
HResult View_SelChFx::onNotify(QVariantMap& args)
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

// Kind 3 has to look at the channel, since either effect may be behind it: number 0 is FX1,
// another number FX2. Inserts get no number here; paintTitle() adds it. A kind outside the range
// fails and leaves the text untouched.
HResult View_SelChFx::title(QString& out) const
{
    switch (m_fxKind) {
    case 0: out = QStringLiteral("FX1"); return 0;
    case 1: out = QStringLiteral("FX2"); return 0;
    case 2: out = QStringLiteral("INS FX"); return 0;
    case 3: out = effectNumber() == 0 ? QStringLiteral("FX1") : QStringLiteral("FX2"); return 0;
    default: return 0x80000000u;
    }
}

// Uses the same key that onOpen() reads, so the saved arguments can open the page on the same kind
// again.
HResult View_SelChFx::saveState(QVariantMap& args) const
{
    args.insert(QStringLiteral("_FxKind"), m_fxKind);
    return 0;
}

// The page also counts as current while it is visible beneath the type picker. Without this,
// restoreFocus() and pageChanged() would do nothing when a type chosen there rebuilds the editor.
bool View_SelChFx::isCurrentView() const
{
    if (View_AbstractSelCh::isCurrentView()) {
        return true;
    }
    UIWidgets::IGUISystem* gui = guiSystem();
    return gui != nullptr &&
           gui->layer(QStringLiteral("LayerIncoming"))->currentView() == QLatin1String("View_FxSelectType") &&
           isVisible();
}

HResult View_SelChFx::focusFirstWidget() { return restoreFocus(); }

// The requested widget is not used; the page's focus memory, or else its default control, decides.
HResult View_SelChFx::setFocusTo(QWidget* /*widget*/) { return restoreFocus(); }

// These ids have to agree with kSfxModules, which isAvailable() uses. Unlike that check, this one
// answers 8 for a kind outside the range too.
std::int32_t View_SelChFx::moduleId() const
{
    switch (m_fxKind) {
    case 0: return 9;
    case 1: return 10;
    case 2: return 11;
    default: return 8;
    }
}

HResult View_SelChFx::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    if (hlib_failed(View_AbstractSelCh::modelValueChangedEvent(slot, data))) {
        return 0x80000000u;
    }
    switch (slot) {
    case 0: {
        const HResult r = refreshEffect(true);
        if (hlib_failed(r)) {
            return r;
        }
        // The | operator evaluates all three calls, where || would stop early, and a failure bit
        // set by one stays in the combined result. C++ doesn't fix the order in which they run, so
        // none of them may rely on another.
        return updateMeters() | updateMenuState() | restoreFocus();
    }
    // A new plug-in name rebuilds the editor, which destroys the control that had the focus;
    // restoreFocus() then finds a place for it in the new one.
    case kSlotPluginName: {
        const HResult r = refreshEffect(true);
        if (hlib_succeeded(r)) {
            (void)restoreFocus();
        }
        return r;
    }
    case kSlotLibraryName: return updateLibraryName();
    case kSlotSafeOn:
    case kSlotSafeTarget: return updateRecallSafeButton();
    case kSlotUser: return updateMenuState();
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// The editor

HResult View_SelChFx::refreshEffect(bool force)
{
    // Nothing is touched until both checks pass, so on failure the existing editor and model
    // binding remain.
    if (!isAvailable()) {
        return 0x80000000u;
    }
    const int type = currentEffectType();
    const ZorvanChInfo channel = fxChannel();
    if (!channel.isValid()) {
        return 0x80000000u;
    }
    // A rebuild can be needed even if the type is the same: moving between two insert channels
    // with equal effects still calls for an editor made for the new channel, which is what force
    // is for.
    const bool rebuild = force || type != m_typeShown;
    if (rebuild) {
        // The editor's handles into the effect model go before the model
        // is bound to the (possibly other) effect.
        delete m_editor;
        m_editor = nullptr;
    }
    (void)m_effectModel.detach();
    // Falls back to the GUI system's collection when the view has none of its own; with neither,
    // the pointer stays null.
    ModelFramework::IModelDataCollection* models = model();
    if (models == nullptr && guiSystem() != nullptr) {
        models = guiSystem()->modelCollection();
    }
    // The collection is set before open(), which addresses the effect by slot and number: kind 2
    // uses the insert slot, the others the rack. Return channel 2 thus opens rack effect 1.
    m_access.setModelDataCollection(models);
    (void)m_access.open(m_fxKind == 2 ? FXAPI::FxModelAccess::EffectSlot::Insert : FXAPI::FxModelAccess::EffectSlot::Rack,
                        channel.getIndex() / 2, FXAPI::FxModelAccess::OpenMode::Keep);
    (void)m_effectModel.attach(&m_access);
    // The order matters: rebuildEditor() reads m_typeShown, and connectFocusWatchers() can only
    // reach controls that already exist.
    if (rebuild) {
        m_typeShown = type;
        (void)rebuildEditor();
        connectFocusWatchers();
    }
    (void)updateHeader();
    (void)updateRecallSafeButton();
    (void)raiseOverlays();
    (void)updateMultibandMeters();
    return 0;
}

void View_SelChFx::connectFocusWatchers()
{
    // The search covers the whole page, so widgets of the fixed frame are visited again after each
    // rebuild. Qt::UniqueConnection keeps them from being connected a second time, which would
    // save the focus twice per event.
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>()) {
        if (qobject_cast<Widget_FocusableLabel*>(w) != nullptr || qobject_cast<UIWidgets::PASlider2*>(w) != nullptr) {
            (void)connect(w, &UIWidgets::PAWidget::delegateFocusEvent, this, &View_SelChFx::chanedFocus,
                          Qt::UniqueConnection);
        }
    }
}

HResult View_SelChFx::rebuildEditor()
{
    // Deleting again does no harm, as refreshEffect() has already set the pointer to null and
    // delete ignores null. It keeps this method correct when called alone.
    delete m_editor;
    m_editor = nullptr;
    const ZorvanChInfo channel = fxChannel();
    if (!channel.isValid()) {
        return 0x80000000u;
    }
    // The editor gets the full channel index here, not the halved effect number that the model
    // access takes.
    m_editor = new Widget_Fx(this, m_typeShown, kSfxEditorX, 10, kSfxEditorWidth, 420, m_fxKind,
                             static_cast<unsigned>(channel.getIndex()), channel);
    ++m_rebuilds;
    // The editor's widgets are new after each rebuild and the old connections ended with the old
    // widgets, so the signals are connected afresh. A button that the current editor doesn't have
    // is passed over.
    if (auto* type = m_editor->findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonEffectType"))) {
        (void)connect(type, &UIWidgets::PAButton::released, this, &View_SelChFx::releaseEffectType);
        (void)connect(type, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SelChFx::paintEffectTypeButton);
    }
    (void)connect(m_editor, &Widget_Fx::pageChanged, this, &View_SelChFx::pageChanged);
    m_editor->setEnabled(true);
    // Needed because Qt leaves a child hidden when it is added to a parent that is already
    // visible.
    m_editor->show();
    if (auto* launch = findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonLaunchRSafe"))) {
        (void)connect(launch, &UIWidgets::PAButton::released, this, &View_SelChFx::releaseRSafeOn);
        (void)connect(launch, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SelChFx::paintRecallSafeButton);
    }
    if (auto* top = findChild<UIWidgets::PAWidget*>(QStringLiteral("BaseTop"))) {
        (void)connect(top, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SelChFx::paintBaseTop);
    }
    return 0;
}

// Null means no picture, which updateHeader() turns into an empty background. For inserts the
// number is checked against the six entries of kSfxInsertTitles before indexing: number 5 gives
// the last one, 6 gives null.
const char* View_SelChFx::titleImage() const
{
    const int n = effectNumber();
    switch (m_fxKind) {
    case 0: return ":/FX/Fx_bg_ttl_FX1";
    case 1: return ":/FX/Fx_bg_ttl_FX2";
    case 2: return fxChannel().isValid() && n >= 0 && n < 6 ? kSfxInsertTitles[n] : nullptr;
    case 3: return n == 0 ? ":/FX/Fx_bg_ttl_FX1" : (n == 1 ? ":/FX/Fx_bg_ttl_FX2" : nullptr);
    default: return nullptr;
    }
}

HResult View_SelChFx::updateHeader()
{
    if (!isAvailable()) {
        return 0x80000000u;
    }
    const char* image = titleImage();
    if (auto* base = findChild<UIWidgets::PABase*>(QStringLiteral("BaseFXType"))) {
        (void)base->setBackground(sfxInt(0), image != nullptr ? 2 : 0, image);
        base->update();
    }
    if ((m_fxKind == 2 || m_fxKind == 3) && !fxChannel().isValid()) {
        return 0x80000000u;
    }
    const bool sends = m_fxKind == 0 || m_fxKind == 1;
    for (const char* name : kSfxSendWidgets) {
        // Looks at the page's direct children only, so a widget of the same name inside the editor
        // is not hidden by mistake.
        if (auto* w = findChild<QWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly)) {
            w->setVisible(sends);
        }
    }
    (void)updateLibraryName();
    if (m_editor != nullptr) {
        if (auto* typeName = m_editor->findChild<UIWidgets::PALabel*>(QStringLiteral("TypeName"))) {
            // The range is tested while the type is still signed; a negative one would become a
            // huge number in the cast. An unknown type shows an empty name.
            const bool known = m_typeShown >= 0 && m_typeShown < EffectType::kTypeCount;
            (void)typeName->setText(known ? EffectType::displayName(static_cast<unsigned>(m_typeShown)) : QString());
            typeName->update();
        }
    }
    return 0;
}

// Changes one name for display; others pass through as stored. The result goes to the label only
// and is not written back.
QString View_SelChFx::libraryText(const QString& storedName)
{
    return storedName == QLatin1String("SingleDelay") ? QStringLiteral("OutputDelay") : storedName;
}

HResult View_SelChFx::updateLibraryName()
{
    // The label belongs to the editor, so before the first build there is nothing to update and
    // the call fails. The library name is read as UTF-8, unlike the plug-in name, and cut with
    // ".." to the label's width.
    auto* label = m_editor != nullptr ? m_editor->findChild<UIWidgets::PALabel*>(QStringLiteral("LibraryName")) : nullptr;
    ModelFramework::IModelData* data = modelData(kSlotLibraryName);
    if (label == nullptr || data == nullptr) {
        return 0x80000000u;
    }
    const HVariant value = data->getValue();
    const char* text = value.toString();
    const QString name = libraryText(text != nullptr ? QString::fromUtf8(text) : QString());
    (void)label->setText(UIWidgets::elideText(name, 12, label->width(), QStringLiteral("..")));
    label->update();
    return 0;
}

HResult View_SelChFx::updateRecallSafeButton()
{
    auto* button = findChild<UIWidgets::PAButton*>(QStringLiteral("RSafe"));
    if (button == nullptr) {
        return 0x80000000u;
    }
    const bool safe = intValue(kSlotSafeOn) != 0;
    const std::int32_t target = intValue(kSlotSafeTarget);
    // Lit when the switch is on and the target either is 0 or includes the bit of value 8. Targets
    // 0, 8 and 12 light the button, while 4 does not.
    const bool on = modelData(kSlotSafeOn) != nullptr && safe && (target == 0 || (target & 8) != 0);
    (void)button->setState(on ? 1 : 0, true);
    button->update();
    return 0;
}

HResult View_SelChFx::raiseOverlays()
{
    // Qt puts a newly created child above its siblings, so each new editor covers the frame's
    // widgets where they overlap. Raising these again after a rebuild keeps them visible and
    // clickable; names not found are skipped.
    for (const char* name : {"LabeFxType", "ButtonFxOn", "ButtonCue", "LabelToFxLevel"}) {
        if (auto* w = findChild<QWidget*>(QLatin1String(name))) {
            w->raise();
        }
    }
    return 0;
}

// Picks the meter channels by effect, two per effect. FX1 uses channels 0 and 1, FX2 uses 2 and 3.
// Inserts have their own type and point: number 3 reads channels 6 and 7 there. Kind 3 takes the
// pair from its effect number.
HResult View_SelChFx::updateMeters()
{
    if (!isAvailable()) {
        return 0x80000000u;
    }
    const int n = effectNumber();
    std::int32_t type = 2;
    std::int32_t point = 4;
    std::int32_t first = 0;
    switch (m_fxKind) {
    case 0: first = 0; break;
    case 1: first = 2; break;
    case 2: type = 6; point = 23; first = 2 * n; break;
    default: first = 2 * n; break;
    }
    if (auto* left = findChild<Widget_Meter*>(QStringLiteral("MeterL"))) {
        (void)left->setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(type, point, first));
    }
    if (auto* right = findChild<Widget_Meter*>(QStringLiteral("MeterR"))) {
        (void)right->setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(type, point, first + 1));
    }
    return 0;
}

// The rack effects take slots 0 and 1 and the six inserts follow, so insert 0 is slot 2 and insert
// 5 is slot 7. The low, mid and high bands use meter types 11, 12 and 13. An editor without these
// meters is left alone, and a new one needs this call because its meters are new.
HResult View_SelChFx::updateMultibandMeters()
{
    if (!isAvailable()) {
        return 0x80000000u;
    }
    const int n = effectNumber();
    std::int32_t slot = 0;
    switch (m_fxKind) {
    case 0: slot = 0; break;
    case 1: slot = 1; break;
    case 2: slot = n <= 5 ? n + 2 : 0; break;
    default: slot = n != 0 ? 1 : 0; break;
    }
    const char* const names[3] = {"MeterRackMCompLo", "MeterRackMCompMid", "MeterRackMCompHi"};
    for (int b = 0; b < 3; ++b) {
        if (auto* meter = findChild<Widget_Meter*>(QLatin1String(names[b]))) {
            (void)meter->setMeterAccessor(Widget_Meter::ZorvanMeterAccessor(11 + b, 0, slot));
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Focus memory

QString View_SelChFx::focusMemoryPrefix() const
{
    // Builds the key under which focus is remembered, such as "_FXIns3_" for insert 3 or
    // "_FXSnd1_" for FX2. Kind 3 shares the second form, so a return channel's page and the send
    // page of the same effect use one memory. An empty result means there is nothing to save or
    // restore.
    if (!fxChannel().isValid()) {
        return QString();
    }
    return QStringLiteral("%1%2_").arg(m_fxKind == 2 ? QStringLiteral("_FXIns") : QStringLiteral("_FXSnd")).arg(
        effectNumber());
}

HResult View_SelChFx::saveFocus(const QWidget& widget)
{
    const QString prefix = focusMemoryPrefix();
    if (m_editor == nullptr || prefix.isEmpty() || viewInfo() == nullptr) {
        return 0x80000000u;
    }
    // The type is saved along with page and control name so that restoreFocus() can tell whether
    // the memory still fits the effect now loaded.
    const EffectType::TypeEnum type = static_cast<EffectType::TypeEnum>(currentEffectType());
    (void)viewInfo()->setProperty(prefix + QStringLiteral("FxType"), QVariant::fromValue(type));
    (void)viewInfo()->setProperty(prefix + QStringLiteral("Page"), m_editor->currentPage());
    (void)viewInfo()->setProperty(prefix + QStringLiteral("FocusName"), widget.objectName());
    return 0;
}

HResult View_SelChFx::restoreFocus()
{
    if (m_editor == nullptr || !isCurrentView() || viewInfo() == nullptr) {
        return 0x80000000u;
    }
    const QString prefix = focusMemoryPrefix();
    if (!prefix.isEmpty()) {
        const QVariant type = viewInfo()->property(prefix + QStringLiteral("FxType"));
        const QVariant page = viewInfo()->property(prefix + QStringLiteral("Page"));
        const QVariant name = viewInfo()->property(prefix + QStringLiteral("FocusName"));
        // All three values must be present and the type unchanged, since page numbers and control
        // names of another effect mean nothing here. Otherwise the editor goes to page 0 and
        // focusDefault() chooses. The page is set before the control is looked up, because a
        // control on another page would fail the visibility test.
        if (type.isValid() && page.isValid() && name.isValid() &&
            static_cast<int>(type.value<EffectType::TypeEnum>()) == currentEffectType()) {
            (void)m_editor->setPage(page.toInt());
            const QString focusName = name.toString();
            if (!focusName.isEmpty()) {
                auto* w = findChild<QWidget*>(focusName);
                if (w != nullptr && w->isVisible()) {
                    w->setFocus(Qt::OtherFocusReason);
                }
            }
            return 0;
        }
    }
    (void)m_editor->setPage(0);
    return focusDefault();
}

// The send slider is preferred where it is shown, that is for kinds 0 and 1; otherwise the
// editor's first control gets the focus.
HResult View_SelChFx::focusDefault()
{
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    auto* send = findChild<QWidget*>(QStringLiteral("SliderToFxLevel"), Qt::FindDirectChildrenOnly);
    if (send != nullptr && send->isVisible()) {
        send->setFocus(Qt::OtherFocusReason);
        return 0;
    }
    return m_editor != nullptr ? m_editor->focusFirstControl() : 0x80000000u;
}

// Only observes: the event is left unconsumed so that the widget still handles it. Widgets without
// a name are not saved, as restoreFocus() could not find them again.
void View_SelChFx::chanedFocus(UIWidgets::PAWidget& widget, QFocusEvent& event, bool& returnConsumed)
{
    returnConsumed = false;
    if (event.type() == QEvent::FocusIn && !widget.objectName().isEmpty()) {
        (void)saveFocus(widget);
    }
}

// Turning a page needn't move the focus, so no focus event would record it. Saving the focused
// widget again stores the new page number with it.
void View_SelChFx::pageChanged()
{
    if (m_editor == nullptr || !isCurrentView()) {
        return;
    }
    auto* focused = qobject_cast<UIWidgets::PAWidget*>(QApplication::focusWidget());
    if (focused != nullptr && !focused->objectName().isEmpty()) {
        (void)saveFocus(*focused);
    }
}

// ---------------------------------------------------------------------------
// Painting

void View_SelChFx::paintRecallSafeButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& handled)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        handled = false;
        return;
    }
    // The key is the button itself: whole, never cut by the button's edges.
    QPainter painter(button);
    paintJumpKey(painter, button->rect(), button->isHandled());
}

void View_SelChFx::paintEffectTypeButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& handled)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        handled = false;
        return;
    }
    handled = true;
    QPainter painter(button);
    paintJumpKey(painter, button->rect(), button->isHandled());
}

void View_SelChFx::paintTitle(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& handled)
{
    // The title picture, then the title on it: the picture carries no word.
    handled = true;
    QPainter painter(&widget);
    const char* image = titleImage();
    if (image != nullptr) {
        (void)UIWidgets::drawBackground(painter, widget.rect(), 3, QLatin1String(image));
    }
    QString text;
    // title() gives the bare "INS FX", so the number is added here, counted from 1: an insert on
    // channel index 4 is effect 2 and reads "INS FX3". If title() fails the text stays empty and
    // only the picture, if there is one, is drawn.
    if (hlib_succeeded(title(text)) && m_fxKind == 2 && fxChannel().isValid()) {
        text = QStringLiteral("INS FX%1").arg(effectNumber() + 1);
    }
    // A dark rim first, so the words read on light and dark pictures alike.
    for (const QPoint& d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
        (void)UIWidgets::drawText(painter, widget.rect().translated(d), text, 13, QColor(QStringLiteral("#181818")),
                                  0x84, -1, nullptr);
    }
    (void)UIWidgets::drawText(painter, widget.rect(), text, 13, QColor(QStringLiteral("#ffffff")), 0x84, -1, nullptr);
}

void View_SelChFx::paintBaseTop(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*handled*/)
{
    // The panel picture stretched over the panel's width, both ends whole.
    QPainter painter(&widget);
    (void)UIWidgets::drawHorizontalThreePatch(painter, widget.rect(), QStringLiteral(":/FX/Fx_bg_top"), 24, 24);
    // m_typeShown is the type the panel was built for. The line's coordinates are the panel's own,
    // not the page's, because the painter is opened on the widget.
    if (sfxHasDivider(m_typeShown)) {
        QPen pen(QColor(QStringLiteral("#8e8e8e")), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter.setPen(pen);
        painter.drawLine(442, 9, 442, 86);
    }
}

void View_SelChFx::paintEvent(QPaintEvent* /*event*/)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

// ---------------------------------------------------------------------------
// Picker, recall safe and menus

bool View_SelChFx::userMayOperateEffect() const
{
    // Permission is judged on the channel that carries the effect, not on the selected one. On the
    // FX1 page with another channel selected, return channel 0 decides.
    ZorvanUserLevelFacade level;
    return level.isChannelOperationPermitted(fxChannel(), kSfxOperationGroup);
}

void View_SelChFx::releaseEffectType(UIWidgets::PAButton* /*button*/)
{
    if (!isAvailable()) {
        return;
    }
    // Asked at each press, so a change of user between building the page and pressing the key is
    // taken into account.
    if (!userMayOperateEffect()) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        return;
    }
    const ZorvanChInfo channel = fxChannel();
    // The picker gets the type shown, the carrying channel and the effect number from 0. While it
    // is open, isCurrentView() still holds for this page, so the chosen effect can receive the
    // focus.
    const QVariantMap args{
        {QStringLiteral("_FxKind"), QVariant::fromValue(static_cast<EffectType::KindEnum>(m_fxKind))},
        {QStringLiteral("_FxType"), QVariant::fromValue(static_cast<EffectType::TypeEnum>(m_typeShown))},
        {QStringLiteral("_ChInfo"), QVariant::fromValue(channel)},
        {QStringLiteral("_FxId"), static_cast<unsigned>(effectNumber())}};
    (void)guiSystem()->openView(QStringLiteral("View_FxSelectType"), args, true);
}

void View_SelChFx::releaseRSafeOn(UIWidgets::PAButton* /*button*/)
{
    if (!isAvailable()) {
        return;
    }
    const QVariantMap args{{QStringLiteral("_ChInfo"), QVariant::fromValue(fxChannel())}};
    (void)guiSystem()->openView(QStringLiteral("View_SettingRecallSafe"), args, true);
}

// Used for the menu's enabled state and again by menuPaste() and menuCompare(), so an entry and
// its action follow one rule. The availability check comes first and spares the buffer query when
// there is no effect.
bool View_SelChFx::enablePaste() const { return isAvailable() && modulePasteAllowed(kCopyKindFx, fxChannel()); }

bool View_SelChFx::enableDefault() const { return isAvailable() && userMayOperateEffect(); }

HResult View_SelChFx::updateMenuState()
{
    ZorvanContextMenu* menu = contextMenu();
    if (ZorvanContextMenuItem* copy = menu->item(kMenuCopy)) {
        copy->enabled = enableCopy();
    }
    const bool paste = enablePaste();
    // Compare needs the same fitting buffer content as Paste, so the two entries are switched
    // together.
    for (int index : {kMenuPaste, kMenuCompare}) {
        if (ZorvanContextMenuItem* item = menu->item(index)) {
            item->enabled = paste;
        }
    }
    if (ZorvanContextMenuItem* item = menu->item(kMenuDefault)) {
        item->enabled = enableDefault();
    }
    return announceMenuChange(*this, false);
}

void View_SelChFx::menuCopy()
{
    if (!isAvailable()) {
        return;
    }
    // A successful copy changes what the buffer holds, and Paste and Compare depend on it, so the
    // menu is updated at once.
    if (hlib_succeeded(copyModule(kCopyKindFx, fxChannel(), kSfxMenuName))) {
        (void)updateMenuState();
    }
}

void View_SelChFx::menuPaste()
{
    // A paste that fails once the buffer was found fitting reports
    // "WMID_OPERATION_FAILED" (pasteModule), as every other page does.
    if (!enablePaste()) {
        return;
    }
    const HResult r = pasteModule(kCopyKindFx, fxChannel(), kSfxMenuName);
    // A result of 8 is excluded by itself and leaves the page as it is. Otherwise the pasted
    // effect may be of another type, so the editor is rebuilt.
    if (r != 8 && hlib_succeeded(r)) {
        (void)refreshEffect(true);
    }
}

void View_SelChFx::menuCompare()
{
    if (!enablePaste()) {
        return;
    }
    const HResult r = compareModule(kCopyKindFx, fxChannel(), kSfxMenuName);
    if (r != 8 && hlib_succeeded(r)) {
        (void)refreshEffect(true);
    }
}

// Repeats the menu's test before asking, because the permission may have changed since the entry
// was enabled. Unlike a paste, no refresh follows here.
void View_SelChFx::menuDefault()
{
    if (!enableDefault()) {
        return;
    }
    (void)askModuleDefault(*this, QStringLiteral("View_SelChFx"), fxChannel(), kCopyKindFx);
}

}  // namespace ZORVAN
