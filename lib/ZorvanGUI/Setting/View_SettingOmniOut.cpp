/*
 * Builds a patch screen with a grid of bus plates above a scrolling row of output port plates. The
 * selected port lives in the model, bound to view slot 1, and not in a member. Bus plates are
 * bound to an address with a macro in it, which expandAddress() replaces by the selected port;
 * when the selection changes, their parameters must therefore be refreshed before they show the
 * right source. Port plates carry two bindings, one for the selection and one for their own
 * source, and the second only changes the channel they display. Replacing one source by another
 * may be diverted to a confirmation view.
 */
#include "View_SettingOmniOut.h"

#include "MuteGroupOmniOutNetworkLooks.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanUserLevel.h"
#include "gui_PALabel.h"

#include <QEvent>

namespace ZORVAN {

namespace {

using UIWidgets::LabelProperty;

constexpr const char* kSooSelected = "/ConsoleStatus/GUI:0/View_SettingOmniOut:0/SelectedOmniOut:0";
constexpr const char* kSooUser = "/StaticSetup/UserAccount/CurrentUserIndex";
// The same text stands inside kSooSelectedSource and is searched for by expandAddress(); all of
// them have to change together.
constexpr const char* kSooMacro = "#SEL_OUTPUTPORT";
constexpr const char* kSooSelectedSource = "/Processing/BuiltIn:0/#SEL_OUTPUTPORT/Patch:0/Source:0";
// Temporary tags: build() finds a fresh widget by its template tag and then gives it its final
// one.
constexpr std::uint32_t kSooBusTemplateTag = 99;
constexpr std::uint32_t kSooPortTemplateTag = 98;
constexpr std::uint32_t kSooLabelTemplateTag = 97;

const ChNamePlateProperty kSooBusPlate = {ZorvanChInfo::kNone, -1, 0, 0, 0, 0, ":/Common/ChNamePlate/cnp_small", 0};
const ChNamePlateProperty kSooPortPlate = {ZorvanChInfo::kNone, -1, 3, 0, 0, 0, ":/Common/ChNamePlate/cnp_expansion",
                                           300};
const LabelProperty kSooPortLabel = {false, 11, "#bebebe", 132, "", HVariant(std::int32_t(0)), 0, nullptr};

// The kZwEnd row closes a widget table and has to stay last.
#define SOO_NONE nullptr, nullptr, nullptr
#define SOO_END {kZwEnd, nullptr, 0, 0, 0, 0, 0, SOO_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr}

const ZorvanWidgetDescriptor kSooBusButton[] = {
    {kZwChNamePlate, "CHANNEL_BUTTON", kSooBusTemplateTag, 0, 0, 78, 53, SOO_NONE, true, false, false, nullptr,
     nullptr, &kSooBusPlate, nullptr},
    SOO_END,
};
const ZorvanWidgetDescriptor kSooPortButton[] = {
    {kZwChNamePlate, "PLATE_BUTTON", kSooPortTemplateTag, 0, 0, 88, 100, SOO_NONE, true, false, false, nullptr,
     nullptr, &kSooPortPlate, nullptr},
    {kZwLabel, "PLATE_LABEL", kSooLabelTemplateTag, 0, 100, 88, 20, SOO_NONE, false, false, false, nullptr, nullptr,
     &kSooPortLabel, nullptr},
    SOO_END,
};

#undef SOO_END
#undef SOO_NONE

// "Clear All" stands at index 2, the number refreshPermission() passes to item(); an entry put
// before it would shift that. SLOT() is resolved by name at run time, so renaming menuClearAll()
// without changing this row still compiles.
const ZorvanContextMenuEntry kSooMenu[] = {
    {0, nullptr, 0, 0, nullptr, nullptr},
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "Clear All", 1, 1, ":/Common/ContextMenu/icon_clearall", SLOT(menuClearAll())},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

struct SooDecoration {
    const char* picture;
    int x, y, w, h;
};
const SooDecoration kSooDecorations[] = {
    {":/Setting/CustomFaderBank/stt_shade_left", 11, 301, 16, 124},
    {":/Setting/CustomFaderBank/stt_shade_right", 773, 301, 16, 124},
    {":/Setting/CustomFaderBank/stt_shade_btm", 11, 292, 778, 10},
    {":/Setting/CustomFaderBank/stt_bg_under", 11, 302, 778, 1},
};

// Returns the last match, since Qt appends new children at the end of the list. Nested widgets are
// not searched. Because build() retags each widget it finds, a creation that yields nothing
// normally gives null here and not the previous widget.
template <class T>
T* sooNewest(QWidget* parent, std::uint32_t tag)
{
    T* found = nullptr;
    for (T* w : parent->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->tag() == tag) {
            found = w;
        }
    }
    return found;
}

UIWidgets::PAWidget* sooTagged(QWidget* parent, std::uint32_t tag)
{
    for (UIWidgets::PAWidget* w : parent->findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->tag() == tag) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace

// Port 3 gives "/Processing/BuiltIn:0/OutputPort:3/Patch:0/Source:0". expandAddress() has to
// produce the same form, or bus plates and port plates would look at different parameters.
QString View_SettingOmniOut::sourceAddress(int port)
{
    return QStringLiteral("/Processing/BuiltIn:0/OutputPort:%0/Patch:0/Source:0").arg(port);
}

// Turns an invalid code into the no-channel value, so a port plate is never given an invalid
// channel. Callers pass kInvalidCode after a failed read to get there.
ZorvanChInfo View_SettingOmniOut::portChannel(std::uint32_t code)
{
    const ZorvanChInfo channel(code);
    return channel.isValid() ? channel : ZorvanChInfo(ZorvanChInfo::kNone, -1);
}

// The order matters: the factory creates the areas that build() looks up by tag, and slot 1 is
// bound before the bus plates, whose macro can be expanded only through it. During construction
// virtual calls reach this class's own expandAddress(), not one of a derived class.
View_SettingOmniOut::View_SettingOmniOut(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractSetting(info, parent)
{
    m_busScroll = new UIWidgets::PAScrollArea(this);
    m_portScroll = new UIWidgets::PAScrollArea(this);
    installEventFilter(this);
    setObjectName(QStringLiteral("View_SettingOmniOut"));
    (void)setTitle(QStringLiteral(":/Setting/Background/stt_ttl_omniout"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, MuteGroupOmniOutNetworkLooks::omniOutTable());
    (void)setParameterName(QLatin1String(kSooSelected), 1, false);
    (void)setParameterName(QLatin1String(kSooUser), 2, false);
    (void)build();
    (void)contextMenu()->setItems(this, kSooMenu);
}

// The menu is cleared first, as its entries name this view as their target. The filters go before
// the scroll areas because eventFilter() uses them, and the plate lists are emptied before the
// deletes so that they keep no pointers to destroyed plates. The scroll pointers are QPointers:
// one already deleted elsewhere reads as null, and deleting null does nothing.
View_SettingOmniOut::~View_SettingOmniOut()
{
    (void)contextMenu()->clear();
    removeEventFilter(this);
    for (UIWidgets::PAScrollArea* area : {m_busScroll.data(), m_portScroll.data()}) {
        if (area != nullptr) {
            area->removeEventFilter(this);
        }
    }
    m_busPlates.clear();
    m_portPlates.clear();
    delete m_busScroll.data();
    delete m_portScroll.data();
}

// Runs once, from the constructor. A failure returns at once and leaves what was built so far,
// which is why later methods test the areas and the list size before use.
HResult View_SettingOmniOut::build()
{
    m_busArea = sooTagged(this, 3);
    m_portArea = sooTagged(this, 4);
    if (m_busArea == nullptr || m_portArea == nullptr) {
        return 0x80000000u;
    }
    ZorvanWidgetFactory factory;
    const ZorvanChInfo* sources = MuteGroupOmniOutNetworkLooks::omniOutSources();
    const int rows = MuteGroupOmniOutNetworkLooks::kOmniOutRows;
    const int columns = MuteGroupOmniOutNetworkLooks::kOmniOutColumns;
    std::uint32_t tag = kFirstBusTag;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const ZorvanChInfo& channel = sources[r * columns + c];
            // An invalid cell leaves a hole in the grid but uses up no tag. Tags are therefore
            // consecutive over the existing plates and cannot be turned back into row and column.
            if (!channel.isValid()) {
                continue;
            }
            (void)factory.create(m_busArea, kSooBusButton);
            Widget_ChNamePlate* plate = sooNewest<Widget_ChNamePlate>(m_busArea, kSooBusTemplateTag);
            if (plate == nullptr) {
                return 0x80000000u;
            }
            // The no-channel plate stands for 0, the value of a port without source, and not for
            // its encoded channel. Its off value is -1 so that its two states differ.
            const bool none = channel.getKind() == ZorvanChInfo::kNone;
            const std::uint32_t code = none ? 0u : channel.encode();
            (void)plate->setChInfo(channel);
            // Eight to a row fill the grid's width: a long bus name ("Aux
            // 9/10", "Matrix 1") takes a smaller size instead of being cut.
            (void)plate->setNameFontSteps(kNameFontSteps);
            (void)plate->setStateLinked(true);
            (void)plate->setParameterName(QLatin1String(kSooSelectedSource), 0, true);
            // A bus plate switched off leaves the port without source (0),
            // the value "Clear All" writes too; the no-channel plate is on at 0.
            (void)plate->setStateValue(0, HVariant(std::int32_t(none ? -1 : 0)));
            (void)plate->setStateValue(1, HVariant(code));
            // The pitch leaves gaps of 3 pixels: 81 - 78 across and 56 - 53 down. Column 2 in row
            // 1 lands at 162, 56.
            plate->setGeometry(81 * c, 56 * r, 78, 53);
            // One bit per corner: 1 top left, 2 top right, 4 bottom left, 8 bottom right. Only the
            // four outer cells of the grid are rounded, and only if they hold a plate.
            int corners = 0;
            if (r == 0) {
                corners = c == 0 ? 1 : (c == columns - 1 ? 2 : 0);
            } else if (r == rows - 1) {
                corners = c == 0 ? 4 : (c == columns - 1 ? 8 : 0);
            }
            if (corners != 0) {
                (void)plate->setRoundCorners(corners);
            }
            // Replaces the template tag, so the next search finds only the next new plate.
            plate->setTag(tag++);
            (void)connect(plate, &UIWidgets::PAButton::confirmStateChange, this,
                          &View_SettingOmniOut::confirmStateChangeEvent);
            (void)connect(plate, &UIWidgets::PAWidget::delegateModelValueChanged, this,
                          &View_SettingOmniOut::delegateModelValueChanged);
            m_busPlates.append(plate);
        }
    }
    (void)m_busScroll->setOrientation(2);
    (void)m_busScroll->setContent(m_busArea);
    m_busArea->move(0, 0);
    (void)m_busScroll->setStepSize(260);
    (void)m_busScroll->setAnimationDuration(200);
    m_busScroll->installEventFilter(this);

    for (int n = 0; n < kPorts; ++n) {
        (void)factory.create(m_portArea, kSooPortButton);
        Widget_ChNamePlate* plate = sooNewest<Widget_ChNamePlate>(m_portArea, kSooPortTemplateTag);
        UIWidgets::PALabel* label = sooNewest<UIWidgets::PALabel>(m_portArea, kSooLabelTemplateTag);
        if (plate == nullptr || label == nullptr) {
            return 0x80000000u;
        }
        // Plates are 88 wide with a pitch of 92, which leaves 4 pixels between them. Port 2 starts
        // at 22 + 184 = 206.
        const QRect at(22 + 92 * n, 1, 88, 100);
        // The two bindings below do different work. Slot 0 is the shared selection and has n as
        // its on value, so plate 3 is on while the selection is 3 and the other plates are off.
        // kPortSourceSlot is the port's own source, which delegateModelValueChanged() turns into
        // the displayed channel.
        plate->setTag(kFirstPortTag + static_cast<std::uint32_t>(n));
        (void)plate->setNameFontSteps(kNameFontSteps);
        std::uint32_t code = 0;
        (void)plate->setChInfo(portChannel(hlib_failed(readPatchSource(n, code)) ? ZorvanChInfo::kInvalidCode : code));
        // On at press: the plate's own type follows its style.
        (void)plate->UIWidgets::PAButton::setButtonType(3);
        (void)plate->setStateLinked(true);
        (void)plate->setParameterName(QLatin1String(kSooSelected), 0, true);
        (void)plate->setParameterName(sourceAddress(n), kPortSourceSlot, true);
        (void)plate->setStateValue(0, HVariant(std::int32_t(-1)));
        (void)plate->setStateValue(1, HVariant(std::int32_t(n)));
        plate->setGeometry(at);
        // Ports form groups of eight with rounded outer ends. With the corner bits of the grid, 5
        // is 1 + 4, both left corners, and 10 is 2 + 8, both right corners. Ports 0 and 8 get the
        // first, 7 and 15 the second, as far as they exist.
        if (n % 8 == 0) {
            (void)plate->setRoundCorners(5);
        } else if (n % 8 == 7) {
            (void)plate->setRoundCorners(10);
        }
        (void)connect(plate, &UIWidgets::PAWidget::delegateModelValueChanged, this,
                      &View_SettingOmniOut::delegateModelValueChanged);
        m_portPlates.append(plate);
        // Ports count from 0 in tags and addresses but from 1 in the text, so port 0 reads "OMNI
        // 1".
        label->setTag(kFirstPortLabelTag + static_cast<std::uint32_t>(n));
        label->setGeometry(at.x(), 100, at.width(), 20);
        (void)label->setText(QStringLiteral("OMNI %0").arg(n + 1));
    }
    (void)m_portScroll->setOrientation(1);
    (void)m_portScroll->setContent(m_portArea);
    m_portArea->move(0, 0);
    m_portScroll->setObjectName(QStringLiteral("omni_target_scrool_area"));
    (void)m_portScroll->setStepSize(kPortPage);
    (void)m_portScroll->setAnimationDuration(200);
    m_portScroll->installEventFilter(this);
    // Created after the scroll areas, so these siblings lie above them. They must let the mouse
    // through, or the shades at the left and right edge would swallow presses meant for the plates
    // below.
    for (const SooDecoration& d : kSooDecorations) {
        auto* picture = new UIWidgets::PABase(this);
        (void)picture->setBackground(HVariant(std::int32_t(0)), 2, d.picture);
        picture->setGeometry(d.x, d.y, d.w, d.h);
        picture->setClickable(false);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->show();
    }
    placeAreas();
    return 0;
}

// The port row hangs from the bottom edge, the bus grid has a fixed place. At 800 by 434, also the
// fallback for a view without size, the row gets y = 434 - 130 = 304 and a width of 776.
void View_SettingOmniOut::placeAreas()
{
    const int w = width() > 0 ? width() : 800;
    const int h = height() > 0 ? height() : 434;
    m_busScroll->setGeometry(74, 69, 645, 221);
    m_portScroll->setGeometry(12, h - 10 - 120, w - 24, 120);
}

// On failure code is left as it was, so callers must test the result and not the code.
HResult View_SettingOmniOut::readPatchSource(int port, std::uint32_t& code) const
{
    HVariant v;
    const QString address = sourceAddress(port);
    if (hlib_failed(valueOf(v, address)) || !v.isValid()) {
        return 0x80000000u;
    }
    code = static_cast<std::uint32_t>(v.toInt());
    return 0;
}

// Gives -1 for an unbound slot as well as for a value outside 0 to kPorts - 1, so a result of 0 or
// more can be used as a port number.
int View_SettingOmniOut::selectedPort() const
{
    if (modelData(1) == nullptr) {
        return -1;
    }
    const int port = intValue(1);
    return port >= 0 && port < kPorts ? port : -1;
}

// The base class expands first and its answer stands for addresses without the macro. With port 3
// selected, "#SEL_OUTPUTPORT" becomes "OutputPort:3". With a selection out of range the macro
// stays in the text, yet the address still counts as handled. While slot 1 is unbound, the base
// result is returned.
bool View_SettingOmniOut::expandAddress(QObject* origin, QString& address)
{
    const bool result = View_AbstractSetting::expandAddress(origin, address);
    if (address.contains(QLatin1String(kSooMacro)) && modelData(1) != nullptr) {
        // A selection outside the ports binds nothing.
        const int port = selectedPort();
        if (port >= 0) {
            address.replace(QLatin1String(kSooMacro), QStringLiteral("OutputPort:%0").arg(port));
        }
        return true;
    }
    return result;
}

HResult View_SettingOmniOut::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractSetting::onOpen(rect, args);
    // Has to come before placeAreas(), which works from the view's current size.
    setGeometry(rect);
    placeAreas();
    // The selected port may have changed while the screen was closed.
    if (m_busArea != nullptr) {
        (void)m_busArea->refreshParameters(true);
    }
    return result;
}

HResult View_SettingOmniOut::onRefresh()
{
    (void)View_AbstractSetting::onRefresh();
    // Reads each port's source straight from the model, so the plates are right even if no change
    // event reached them.
    for (int n = 0; n < m_portPlates.size(); ++n) {
        std::uint32_t code = 0;
        (void)m_portPlates.at(n)->setChInfo(
            portChannel(hlib_failed(readPatchSource(n, code)) ? ZorvanChInfo::kInvalidCode : code));
    }
    const int port = selectedPort();
    if (port >= 0 && port < m_portPlates.size() && m_portScroll != nullptr) {
        // The integer division rounds down to the start of a page, so the row stops at whole
        // pages. A plate whose x is less than kPortPage gives offset 0.
        m_portScroll->setOffsetValue((m_portPlates.at(port)->x() / kPortPage) * kPortPage);
    }
    // The search goes through all levels and so reaches bus plates and port plates alike.
    for (Widget_ChNamePlate* plate : findChildren<Widget_ChNamePlate*>()) {
        (void)plate->invalidate();
    }
    refreshPermission();
    return 0;
}

// Called on refresh and when slot 2, the current user, changes. It only sets the menu entry; bus
// plates are not disabled but ask for the permission at each press.
void View_SettingOmniOut::refreshPermission()
{
    if (ZorvanContextMenuItem* item = contextMenu()->item(2)) {
        item->enabled = ZorvanUserLevelFacade().isFunctionPermitted(kOmniOutFunction, 0);
    }
    (void)refreshMenu();
}

HResult View_SettingOmniOut::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = View_AbstractSetting::modelValueChangedEvent(slot, data);
    // First the bus plates are bound to the newly selected port, then they are redrawn. The other
    // way round they could be drawn with the state of the previous port.
    if (slot == 1) {
        if (m_busArea != nullptr) {
            (void)m_busArea->refreshParameters(true);
        }
        for (Widget_ChNamePlate* plate : m_busPlates) {
            (void)plate->invalidate();
        }
        (void)refreshView();
    } else if (slot == 2) {
        refreshPermission();
    }
    return result;
}

void View_SettingOmniOut::delegateModelValueChanged(UIWidgets::PAWidget& widget, uint32_t modelNo,
                                                    const ModelFramework::IModelData& /*model*/, bool& isConsumed)
{
    auto* plate = qobject_cast<Widget_ChNamePlate*>(&widget);
    // Both kinds of plate are connected to this slot, but only a port plate's source is handled.
    // Changes of the selection and of the bus plates are reported as not consumed.
    if (plate == nullptr || modelNo != kPortSourceSlot) {
        isConsumed = false;
        return;
    }
    (void)plate->setChInfo(portChannel(static_cast<std::uint32_t>(plate->intValue(kPortSourceSlot))));
    isConsumed = true;
}

// Decides whether a press on a bus plate may go ahead. Returning with returnConsumed untouched
// leaves the press to the button; false is set when the user lacks the right, when the no-channel
// plate is already on, and when the confirmation view takes over.
void View_SettingOmniOut::confirmStateChangeEvent(UIWidgets::PAButton* pButton, bool& returnConsumed)
{
    auto* plate = qobject_cast<Widget_ChNamePlate*>(pButton);
    if (plate == nullptr) {
        return;
    }
    ZorvanUserLevelFacade level;
    if (!level.isFunctionPermitted(kOmniOutFunction, 0)) {
        (void)level.notifyPermissionDenied();
        returnConsumed = false;
        return;
    }
    ModelFramework::IModelData* data = plate->modelData(0);
    if (data == nullptr) {
        return;
    }
    if (plate->chInfo().getKind() == ZorvanChInfo::kNone) {
        // Already without source: nothing to switch off.
        if (plate->isOn()) {
            returnConsumed = false;
        }
        return;
    }
    // A question is asked only when one valid source would replace a different one. Pressing the
    // plate of the current source, which switches it off, and patching a port that has none, value
    // 0, both return without asking.
    const std::uint32_t next = plate->chInfo().encode();
    const HVariant currentValue = data->getValue();
    if (!currentValue.isValid()) {
        return;
    }
    const auto current = static_cast<std::uint32_t>(currentValue.toInt());
    const ZorvanChInfo currentChannel(current);
    if (current == next || current == 0 || currentChannel.getKind() == ZorvanChInfo::kNone ||
        !currentChannel.isValid()) {
        return;
    }
    HVariant confirm;
    // A confirmation setting that is 0 or cannot be read means no question.
    if (hlib_failed(valueOf(confirm, QLatin1String(kPatchConfirmation))) || confirm.toInt() == 0) {
        return;
    }
    // Names the old source first and the new one second.
    const QString message =
        QStringLiteral("%0 -> %1")
            .replace(QLatin1String("%0"),
                     QString::fromStdString(currentChannel.getText(ZorvanChInfo::kStyleNumber)))
            .replace(QLatin1String("%1"), QString::fromStdString(plate->chInfo().getText(ZorvanChInfo::kStyleNumber)));
    const QVariantMap args{{QStringLiteral("_ConfirmMode"), QStringLiteral("ChangeOutputPatch")},
                           {QStringLiteral("_MMSAddress"), QString::fromUtf8(data->getAddress())},
                           {QStringLiteral("_SetValue"), static_cast<uint>(next)},
                           {QStringLiteral("_Message"), message}};
    // Set before guiSystem() is tested, so without a GUI system the source stays unchanged and no
    // view opens. Nothing is written here; address and new code travel in the arguments.
    returnConsumed = false;
    if (guiSystem() != nullptr) {
        (void)guiSystem()->openView(QStringLiteral("View_ConfirmChangePatchSelect"), args, true);
    }
}

// Collects the source addresses of all port plates that are bound, and passes them as one list to
// a single confirmation. This method changes no source itself.
void View_SettingOmniOut::menuClearAll()
{
    QStringList addresses;
    for (Widget_ChNamePlate* plate : m_portPlates) {
        if (ModelFramework::IModelData* data = plate->modelData(kPortSourceSlot)) {
            addresses << QString::fromUtf8(data->getAddress());
        }
    }
    if (guiSystem() != nullptr) {
        (void)guiSystem()->openView(QStringLiteral("View_ConfirmChangePatchSelect"),
                                    {{QStringLiteral("_ConfirmMode"), QStringLiteral("ClearOmniOutSetting")},
                                     {QStringLiteral("_MMSAddress"), addresses}},
                                    true);
    }
}

// A press on the view or on either scroll area moves the keyboard focus to the port row, also when
// the bus grid was hit. The event then goes on to the base class, so the press keeps its normal
// effect.
bool View_SettingOmniOut::eventFilter(QObject* object, QEvent* event)
{
    if (event != nullptr && event->type() == QEvent::MouseButtonPress && m_portScroll != nullptr &&
        (object == this || object == m_portScroll || object == m_busScroll)) {
        m_portScroll->setFocus(Qt::OtherFocusReason);
    }
    return View_AbstractSetting::eventFilter(object, event);
}

HResult View_SettingOmniOut::focusFirstWidget()
{
    // Fails without touching the focus while another view is current.
    if (m_portScroll == nullptr || !isCurrentView()) {
        return 0x80000000u;
    }
    m_portScroll->setFocus(Qt::OtherFocusReason);
    return 0;
}

HResult View_SettingOmniOut::title(QString& out) const
{
    out = QStringLiteral("OMNI OUT");
    return 0;
}

}  // namespace ZORVAN
