/*
 * Shows the effect types as a grid of buttons, scrolling if needed, and writes the chosen plugin
 * name to the effect being edited. onOpen checks the kind, id and channel it is given, turns the
 * grid of that effect into a descriptor table and lets the factory make the buttons. The buttons
 * share one GUI name parameter, which syncCurrentName fills from the effect; releaseButton copies
 * it back to the effect and closes the view after a delay. The buttons use pointers into the
 * table, its records and the names, so all of these are rebuilt and dropped together.
 */
#include "View_FxSelectType.h"

#include "ZorvanImageWidget.h"
#include "Widget_ScrollBar.h"
#include "ZorvanEffectType.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PAScrollArea.h"
#include "gui_Painting.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <new>

namespace ZORVAN {

namespace {

const QString kFxsLayer = QStringLiteral("LayerIncoming");
const QString kFxsView = QStringLiteral("View_FxSelectType");
// The type buttons and the view's kGuiNameSlot are both bound to this address, so a choice stays
// apart from the effect's own name until releaseButton copies it.
constexpr const char* kFxsGuiName = "/ConsoleStatus/GUI:0/View_FxSelectType:0/PluginName:0";

// Every shipped grid holds this arrangement (21: empty slot).
const std::int8_t kFxsGrid[View_FxSelectType::kSlotCount] = {
    0,  1,  2,  3,   //
    4,  5,  6,  18,  //
    7,  8,  9,  12,  //
    10, 11, 21, 21,  //
    13, 14, 15, 16,  //
    19, 21, 21, 21,  //
    17, 21, 21, 21,  //
};

const UIWidgets::ScrollAreaProperty kFxsArea = {2, 54, 300};
const ScrollBarProperty kFxsBar = {
    nullptr,
    2,
    UIWidgets::FaceProperty{HVariant(std::int32_t(0)), 1, nullptr},
    UIWidgets::FaceProperty{HVariant(std::int32_t(0)), 1, nullptr},
    -1,
    0,
    true,
    1.0f,
    UIWidgets::StateProperty{HVariant(std::int32_t(0)), 0, "white", nullptr, nullptr, 2, nullptr, nullptr},
    0};
const UIWidgets::FaceProperty kFxsContents = {HVariant(std::int32_t(0)), 0, nullptr};

// Fills in what differs between the fixed widgets and leaves the rest zero, null or false. Only
// the pointer to properties is stored, so it has to refer to something lasting, like the constants
// above.
ZorvanWidgetDescriptor fxsRecord(std::uint32_t type, const char* name, int x, int y, int w, int h, bool clickable,
                                 const void* properties)
{
    return ZorvanWidgetDescriptor{type,    name,    0,         x,     y,     w,       h,       nullptr, nullptr,
                                  nullptr, clickable, false,   false, nullptr, nullptr, properties, nullptr};
}

// Icon paths of the types in static storage: the faces keep the pointers.
const char* fxsIcon(int type, bool handled)
{
    // Built once on the first call and never changed afterwards, which keeps the returned pointers
    // valid. Each type takes two neighbouring entries, plain then handled: type 5 has its plain
    // icon at index 10 and its handled one at 11.
    static const std::vector<QByteArray> paths = [] {
        std::vector<QByteArray> p;
        for (unsigned t = 0; t < View_FxSelectType::kTypeCount; ++t) {
            p.push_back(EffectType::iconPath(t, false).toLatin1());
            p.push_back(EffectType::iconPath(t, true).toLatin1());
        }
        return p;
    }();
    if (type < 0 || type >= View_FxSelectType::kTypeCount) {
        return nullptr;
    }
    return paths[static_cast<std::size_t>(type * 2 + (handled ? 1 : 0))].constData();
}

}  // namespace

// Creates only the parts that do not depend on the effect. The type buttons need the kind and id,
// so they wait for onOpen.
View_FxSelectType::View_FxSelectType(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractIncoming(info, parent)
{
    installEventFilter(this);
    const UIWidgets::ViewLayer* layer = info != nullptr ? incomingGUI()->layer(info->layerName()) : nullptr;
    // Without a layer, or with an empty one, the view keeps the size and place it already has.
    if (layer != nullptr && !layer->isNull() && !layer->rect().isEmpty()) {
        setFixedSize(layer->rect().size());
        move(layer->rect().topLeft());
    }
    m_fxAccess.setModelDataCollection(model());
    setObjectName(kFxsView);
    (void)setTitle(QStringLiteral(":/FX/FX_ttl_type"));
    (void)setButtonMode(kCloseOnly);

    // The factory is given no count, so the kZwEnd record must stay last.
    const ZorvanWidgetDescriptor table[] = {
        fxsRecord(kZwScrollArea, "ScrollArea", 34, 72, 725, 346, true, &kFxsArea),
        fxsRecord(kZwScrollBar, "ScrollBar", 762, 72, 23, 346, true, &kFxsBar),
        fxsRecord(kZwBase, "BaseContents", 34, 440, 725, 346, true, &kFxsContents),
        fxsRecord(kZwEnd, nullptr, 0, 0, 0, 0, false, nullptr),
    };
    ZorvanWidgetFactory factory;
    (void)factory.create(this, table);
    // The factory's widgets are fetched by object name. A pointer can be null if none was found,
    // which is why the methods below test them before use.
    m_scrollArea = findChild<UIWidgets::PAScrollArea*>(QStringLiteral("ScrollArea"));
    m_baseContents = findChild<UIWidgets::PABase*>(QStringLiteral("BaseContents"));
    m_scrollBar = findChild<Widget_ScrollBar*>(QStringLiteral("ScrollBar"));
    if (m_scrollArea != nullptr && m_baseContents != nullptr) {
        // Inside the scroll area the contents need their own origin, so the position from the
        // table is replaced by (0, 0) and the size by that of the area.
        m_baseContents->setGeometry(0, 0, m_scrollArea->width(), m_scrollArea->height());
        (void)m_scrollArea->setContent(m_baseContents);
        m_scrollArea->setFocusPolicy(Qt::ClickFocus);
        m_scrollArea->kinetic = true;
        m_scrollArea->installEventFilter(this);
    }
    if (m_scrollBar != nullptr) {
        m_scrollBar->installEventFilter(this);
    }
    (void)createImageWidget(this, QRect(QPoint(15, 72), QPoint(784, 83)), QStringLiteral(":/FX/FX_list_shade_top"));
    (void)createImageWidget(this, QRect(QPoint(40, 409), QPoint(758, 417)),
                            QStringLiteral(":/FX/FX_list_shade_bottom"));

    // The slots are made before addresses are bound to them. The #FX part of the plugin name
    // address is filled in by expandAddress from the kind and id that onOpen stores.
    for (std::uint32_t s = kSelectedChannelSlot; s <= kGuiNameSlot; ++s) {
        (void)ensureSlot(s);
    }
    (void)setParameterName(QStringLiteral("/ConsoleSetup/Common:0/SelectedCH:0"), kSelectedChannelSlot, true);
    (void)setParameterName(QStringLiteral("/FX/#FX/Param:0/PluginName:0"), kPluginNameSlot, true);
    (void)setParameterName(QLatin1String(kFxsGuiName), kGuiNameSlot, true);
}

View_FxSelectType::~View_FxSelectType()
{
    // The buttons are removed explicitly at the end: child widgets are otherwise deleted by the
    // base class, after the tables they point into have gone with the members.
    if (m_scrollBar != nullptr) {
        m_scrollBar->removeEventFilter(this);
    }
    if (m_scrollArea != nullptr) {
        m_scrollArea->removeEventFilter(this);
    }
    removeEventFilter(this);
    (void)destroyTypeButtons();
}

bool View_FxSelectType::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the view, the scroll area or the bar moves the focus to the scroll area. The
    // event is not consumed; it goes on to the base class.
    if (event->type() == QEvent::MouseButtonPress && m_scrollArea != nullptr &&
        (watched == this || watched == m_scrollArea || watched == m_scrollBar)) {
        m_scrollArea->setFocus(Qt::OtherFocusReason);
    }
    return View_AbstractIncoming::eventFilter(watched, event);
}

// Replaces #FX by the element of the edited effect. For an insert effect with id 3,
// "/FX/#FX/Param:0/PluginName:0" becomes "/FX/InsFX:3/Param:0/PluginName:0". False means that the
// address was left as it was, because it has no #FX or the kind is unknown.
bool View_FxSelectType::expandAddress(QObject* /*origin*/, QString& address)
{
    if (!address.contains(QLatin1String("#FX"))) {
        return false;
    }
    QString element;
    switch (m_fxKind) {
    // For these two kinds the kind value is itself the effect number, and m_fxId is ignored.
    case EffectType::kRackFx1:
    case EffectType::kRackFx2:
        element = QStringLiteral("FX:%1").arg(m_fxKind);
        break;
    case EffectType::kInsertFx:
        element = QStringLiteral("InsFX:%1").arg(m_fxId);
        break;
    case EffectType::kRackFx:
        element = QStringLiteral("FX:%1").arg(m_fxId);
        break;
    default:
        return false;
    }
    address.replace(QLatin1String("#FX"), element);
    return true;
}

HResult View_FxSelectType::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult r = View_AbstractIncoming::modelValueChangedEvent(slot, data);
    if (slot == kSelectedChannelSlot) {
        // The effect belongs to another channel now: no choice any more.
        (void)setTypeButtonsClickable(false);
        (void)incomingGUI()->closeView(kFxsLayer, kFxsView, true);
    }
    return r;
}

// Old buttons go first, even when the base open failed. The arguments are checked next, so a
// refused call leaves the view without type buttons, though values accepted before the bad one
// remain stored.
HResult View_FxSelectType::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult opened = View_AbstractIncoming::onOpen(rect, args);
    (void)destroyTypeButtons();
    if (hlib_failed(opened)) {
        return opened;
    }
    const QVariant kind = args.value(QStringLiteral("_FxKind"));
    if (!kind.isValid()) {
        return kBadArguments;
    }
    bool ok = false;
    // The kind may come as the enum type or as something convertible to int. ok is set only on the
    // second path, so the test below looks at it only there.
    const int kindValue = kind.userType() == qMetaTypeId<EffectType::KindEnum>()
                              ? static_cast<int>(kind.value<EffectType::KindEnum>())
                              : kind.toInt(&ok);
    // The cast to unsigned lets one comparison refuse both ends of the range: -1 turns into
    // 4294967295 and fails like 4 does.
    if ((kind.userType() != qMetaTypeId<EffectType::KindEnum>() && !ok) || static_cast<unsigned>(kindValue) > 3u) {
        return kBadArguments;
    }
    m_fxKind = kindValue;
    const QVariant id = args.value(QStringLiteral("_FxId"));
    if (!id.isValid()) {
        return kBadArguments;
    }
    m_fxId = id.toUInt();
    const QVariant channel = args.value(QStringLiteral("_ChInfo"));
    if (!channel.isValid() || !channel.canConvert<ZorvanChInfo>()) {
        return kBadArguments;
    }
    m_channel = channel.value<ZorvanChInfo>();
    if (!m_channel.isValid()) {
        return kBadArguments;
    }

    // The buttons get a hold time only when the grid scrolls; otherwise it stays 0.
    int hold = 0;
    if (m_scrollArea != nullptr && m_baseContents != nullptr) {
        if (needsScroll()) {
            hold = kScrollHoldMs;
            m_scrollArea->setClickable(true);
            // The contents grow to the full grid: the seven rows of kFxsGrid give 7 * kRowHeight +
            // 69.
            m_baseContents->resize(m_scrollArea->width(), layoutRowCount() * kRowHeight + 69);
            if (m_scrollBar != nullptr) {
                (void)m_scrollBar->setBuddy(m_scrollArea);
                m_scrollBar->show();
            }
        } else {
            m_scrollArea->setClickable(false);
            m_baseContents->resize(m_scrollArea->size());
            if (m_scrollBar != nullptr) {
                m_scrollBar->hide();
            }
        }
    }

    if (m_baseContents != nullptr && !hlib_failed(buildTypeTable())) {
        ZorvanWidgetFactory factory;
        (void)factory.create(m_baseContents, m_typeTable.get());
        // The table can hold fewer than kTypeCount records, so the loop also stops at the end
        // record.
        for (int i = 0; i < kTypeCount && m_typeTable[static_cast<std::size_t>(i)].type != kZwEnd; ++i) {
            const ZorvanWidgetDescriptor& record = m_typeTable[static_cast<std::size_t>(i)];
            auto* button = m_baseContents->findChild<UIWidgets::PAButton*>(QLatin1String(record.objectName));
            if (button == nullptr) {
                continue;
            }
            (void)button->setHoldTime(hold);
            // The connections cannot pile up over several opens, because the buttons are new each
            // time and the old ones were deleted with theirs.
            connect(button, &UIWidgets::PAButton::released, this, &View_FxSelectType::releaseButton);
            connect(button, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_FxSelectType::paintButton);
            button->show();
        }
        (void)applyAvailability();
    }

    (void)refreshParameters(true);
    // Comes after the refresh, since the address of the effect's name depends on the kind and id
    // just stored. It also puts the current name into the GUI parameter, which marks the matching
    // button.
    const QString current = syncCurrentName();
    if (m_scrollArea != nullptr) {
        const int row = rowOfType(EffectType::kindFromName(current));
        const int wholeRows = m_scrollArea->height() / kRowHeight;
        // A row that fits whole on the first screen leaves the grid at the top. A lower one is
        // offset so that its top, at row * kRowHeight + 15, comes 177 below the upper edge, as far
        // as the scroll area allows it.
        m_scrollArea->setOffsetValue(row < wholeRows ? 0 : row * kRowHeight - 162);
    }
    // The frame's result: the open completes when the slide-in ends.
    return opened;
}

HResult View_FxSelectType::onClosed()
{
    (void)destroyTypeButtons();
    return 0;
}

HResult View_FxSelectType::onNotify(QVariantMap& args)
{
    const HResult r = View_AbstractIncoming::onNotify(args);
    // A recall can change the effect's type, so the shown name is brought up to date; the buttons
    // are then locked and the view closes after the delay.
    if (args.value(QStringLiteral("_NotificationType")).toString() == QLatin1String("_Recalled")) {
        (void)syncCurrentName();
        (void)setTypeButtonsClickable(false);
        QTimer::singleShot(kCloseDelayMs, this, &View_FxSelectType::delayClose);
    }
    return r;
}

HResult View_FxSelectType::focusFirstWidget()
{
    if (!isCurrentView() || m_scrollArea == nullptr) {
        return 0x80000000u;
    }
    m_scrollArea->setFocus(Qt::OtherFocusReason);
    return 0;
}

// Null means that the effect has no grid: insert ids above 5, rack ids above 1 and unknown kinds.
// Callers then count one row, make no buttons and report no type as available.
const std::int8_t* View_FxSelectType::typeLayout(int kind, unsigned fxId)
{
    switch (kind) {
    case EffectType::kRackFx1:
    case EffectType::kRackFx2:
        return kFxsGrid;
    case EffectType::kInsertFx:
        return fxId <= 5 ? kFxsGrid : nullptr;
    case EffectType::kRackFx:
        return fxId <= 1 ? kFxsGrid : nullptr;
    default:
        return nullptr;
    }
}

bool View_FxSelectType::isTypeAvailable(int kind, int type, unsigned fxId)
{
    // Every type is available in every shipped grid.
    return type >= 0 && type < kTypeCount && typeLayout(kind, fxId) != nullptr;
}

int View_FxSelectType::layoutRowCount() const
{
    const std::int8_t* grid = typeLayout(m_fxKind, m_fxId);
    if (m_scrollArea == nullptr || grid == nullptr) {
        return 1;
    }
    // Searches from the end for the last used slot, so trailing empty slots add no rows. In
    // kFxsGrid that is slot 24, holding type 17: 24 / 4 + 1 = 7 rows.
    for (int j = kSlotCount - 1; j >= 0; --j) {
        if (grid[j] != kEmptySlot) {
            return j / 4 + 1;
        }
    }
    return 1;
}

bool View_FxSelectType::needsScroll() const
{
    // The division counts only rows that fit whole, so a last row that would be cut off already
    // makes the grid scroll.
    return m_scrollArea != nullptr && m_scrollArea->height() / kRowHeight < layoutRowCount();
}

// Type 12 stands in slot 11 of kFxsGrid, which gives row 2. A type that is out of range or has no
// slot counts as row 0, so onOpen then shows the top of the grid.
int View_FxSelectType::rowOfType(int type) const
{
    const std::int8_t* grid = typeLayout(m_fxKind, m_fxId);
    if (type < 0 || type >= kTypeCount || grid == nullptr) {
        return 0;
    }
    for (int j = 0; j < kSlotCount; ++j) {
        if (grid[j] == type) {
            return j / 4;
        }
    }
    return 0;
}

// Builds the descriptors, button records and names for the current kind and id, after removing the
// buttons that use the old ones. With no grid the table holds just its end record.
HResult View_FxSelectType::buildTypeTable()
{
    (void)destroyTypeButtons();
    m_typeTable.reset(new (std::nothrow) ZorvanWidgetDescriptor[2 * kTypeCount + 1]());
    m_typeRecords.reset(new (std::nothrow) UIWidgets::ButtonStateProperty[kTypeCount]());
    // Both arrays exist or neither does: if one allocation fails the other is dropped too, and
    // later code needs to test only m_typeTable.
    if (!m_typeTable || !m_typeRecords) {
        m_typeTable.reset();
        m_typeRecords.reset();
        return 0x80000000u;
    }
    m_typeNames.clear();
    // The records below keep pointers into these byte arrays, so the names must stay unchanged in
    // the member for as long as the buttons live.
    m_typeNames.reserve(kTypeCount);
    const std::int8_t* grid = typeLayout(m_fxKind, m_fxId);
    std::size_t n = 0;
    // Goes by type number and not by slot, so the records come in type order while the slot
    // decides only the position. Types without a slot are skipped, and n counts the records really
    // filled.
    for (int i = 0; i < kTypeCount && grid != nullptr; ++i) {
        int slot = -1;
        for (int j = 0; j < kSlotCount; ++j) {
            if (grid[j] == i) {
                slot = j;
                break;
            }
        }
        if (slot < 0) {
            continue;
        }
        m_typeNames.push_back(EffectType::pluginName(static_cast<unsigned>(i)).toLatin1());
        const QByteArray& name = m_typeNames.back();
        UIWidgets::ButtonStateProperty& r = m_typeRecords[n];
        r.buttonType = 3;
        r.stateLinked = true;
        r.text = nullptr;
        r.textFlags = 0;
        r.stateCount = 2;
        r.holdTime = 0;
        // State 0 carries -1 and state 1 the plugin name, so the second state is the one that
        // matches when the GUI parameter holds this type's name.
        r.states[0] = UIWidgets::StateProperty{HVariant(std::int32_t(-1)), 0, nullptr, nullptr, nullptr, 0, nullptr,
                                               nullptr};
        // The length includes the closing zero byte: a name of five letters is passed as 6 bytes.
        r.states[1] = UIWidgets::StateProperty{HVariant(name.constData(), name.size() + 1), 0, nullptr, nullptr,
                                               nullptr, 0, nullptr, nullptr};
        ZorvanWidgetDescriptor& d = m_typeTable[n];
        // The slot gives column and row by remainder and quotient. Slot 11 is column 3, row 2, so
        // type 12 lies at x = 3 * kColumnWidth + 58 and y = 2 * kRowHeight + 15, with the tag 12 +
        // kTagBase.
        d = ZorvanWidgetDescriptor{kZwButton,
                                   name.constData(),
                                   i + kTagBase,
                                   (slot % 4) * kColumnWidth + 58,
                                   (slot / 4) * kRowHeight + 15,
                                   kColumnWidth,
                                   kRowHeight,
                                   kFxsGuiName,
                                   nullptr,
                                   nullptr,
                                   true,
                                   false,
                                   false,
                                   nullptr,
                                   nullptr,
                                   &r,
                                   nullptr};
        ++n;
    }
    // Closes the table behind the last filled record; the allocation leaves room for it even when
    // all types have a slot.
    m_typeTable[n] = ZorvanWidgetDescriptor{};
    return 0;
}

// Deletes the buttons before the arrays they point into; keep this order. Calling it again with
// nothing left does no harm.
HResult View_FxSelectType::destroyTypeButtons()
{
    for (UIWidgets::PAButton* button : findChildren<UIWidgets::PAButton*>()) {
        // Type buttons are told from the view's other buttons by their tag, which starts at
        // kTagBase. findChildren returned a list of its own, so deleting inside the loop does not
        // disturb it.
        if (button->tag() > static_cast<std::uint32_t>(kTagBase - 1)) {
            delete button;
        }
    }
    m_typeTable.reset();
    m_typeRecords.reset();
    m_typeNames.clear();
    return 0;
}

HResult View_FxSelectType::applyAvailability()
{
    if (!m_typeTable || m_baseContents == nullptr) {
        return 0;
    }
    for (int i = 0; i < kTypeCount && m_typeTable[static_cast<std::size_t>(i)].type != kZwEnd; ++i) {
        const ZorvanWidgetDescriptor& record = m_typeTable[static_cast<std::size_t>(i)];
        auto* button = m_baseContents->findChild<UIWidgets::PAButton*>(QLatin1String(record.objectName));
        if (button != nullptr) {
            // Subtracting kTagBase from the tag gives the type back. A button disabled here is
            // drawn faded by paintButton.
            button->setEnabled(isTypeAvailable(m_fxKind, record.tag - kTagBase, m_fxId));
        }
    }
    return 0;
}

// Blocks further choices while the view is about to close. It changes clickable and not enabled,
// so the icons are not faded by paintButton.
HResult View_FxSelectType::setTypeButtonsClickable(bool on)
{
    for (UIWidgets::PAButton* button : findChildren<UIWidgets::PAButton*>()) {
        if (button->tag() > static_cast<std::uint32_t>(kTagBase - 1)) {
            button->setClickable(on);
        }
    }
    return 0;
}

UIWidgets::PAButton* View_FxSelectType::typeButton(int type) const
{
    for (UIWidgets::PAButton* button : findChildren<UIWidgets::PAButton*>()) {
        if (button->tag() == static_cast<std::uint32_t>(type + kTagBase)) {
            return button;
        }
    }
    return nullptr;
}

// Copies in one direction, from the effect to the GUI parameter; releaseButton does the reverse.
// The result is empty if either slot has no data or the value is not text.
QString View_FxSelectType::syncCurrentName()
{
    ModelFramework::IModelData* effect = modelData(kPluginNameSlot);
    ModelFramework::IModelData* copy = modelData(kGuiNameSlot);
    if (effect == nullptr || copy == nullptr) {
        return QString();
    }
    const HVariant name = effect->getValue();
    (void)copy->setValue(name, 0);
    const char* text = name.toString();
    return text != nullptr ? QString::fromLatin1(text) : QString();
}

// Slot 0 of a type button is bound to the shared GUI parameter, so this returns the currently
// chosen name and not the button's own type.
QString View_FxSelectType::buttonTypeName(const UIWidgets::PAWidget& button)
{
    if (button.slotCount() == 0 || button.modelData(0) == nullptr) {
        return QString();
    }
    const HVariant value = button.modelData(0)->getValue();
    const char* text = value.toString();
    return text != nullptr ? QString::fromLatin1(text) : QString();
}

// Gives the model access the same effect that expandAddress puts into the address. The two
// switches have to agree, or the defaults would go to another effect than the name. On false, slot
// and number are left untouched.
bool View_FxSelectType::editedEffect(FXAPI::FxModelAccess::EffectSlot& slot, int& number) const
{
    // The effect whose name slot 1 wrote (see expandAddress).
    switch (m_fxKind) {
    case EffectType::kRackFx1:
    case EffectType::kRackFx2:
        slot = FXAPI::FxModelAccess::EffectSlot::Rack;
        number = m_fxKind;
        return true;
    case EffectType::kInsertFx:
        slot = FXAPI::FxModelAccess::EffectSlot::Insert;
        number = static_cast<int>(m_fxId);
        return true;
    case EffectType::kRackFx:
        slot = FXAPI::FxModelAccess::EffectSlot::Rack;
        number = static_cast<int>(m_fxId);
        return true;
    default:
        return false;
    }
}

void View_FxSelectType::delayClose()
{
    (void)incomingGUI()->closeView(kFxsLayer, kFxsView, true);
}

// Takes the choice from the GUI parameter and not from the button passed in, which is why that
// argument is unused.
void View_FxSelectType::releaseButton(UIWidgets::PAButton* /*button*/)
{
    ModelFramework::IModelData* effect = modelData(kPluginNameSlot);
    ModelFramework::IModelData* chosen = modelData(kGuiNameSlot);
    if (effect != nullptr && chosen != nullptr) {
        const HVariant name = chosen->getValue();
        // Choosing the type that is already set writes nothing, so the effect is not opened with
        // WriteDefaults and keeps its settings; the view still closes.
        if (!name.isEqual(effect->getValue())) {
            (void)effect->setValue(name, 0);
            FXAPI::FxModelAccess::EffectSlot slot = FXAPI::FxModelAccess::EffectSlot::Rack;
            int number = 0;
            // The new plugin name is already written at this point, so the access opens the effect
            // under its new type.
            if (editedEffect(slot, number)) {
                (void)m_fxAccess.open(slot, number, FXAPI::FxModelAccess::OpenMode::WriteDefaults);
            }
        }
    }
    (void)setTypeButtonsClickable(false);
    // Closing from the timer means that the button whose signal is being handled is not deleted in
    // the middle of it. With this as the context, the call is dropped if the view is destroyed
    // first.
    QTimer::singleShot(kCloseDelayMs, this, &View_FxSelectType::delayClose);
}

void View_FxSelectType::paintButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*returnConsumed*/)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        return;
    }
    const int type = static_cast<int>(button->tag()) - kTagBase;
    QPainter painter(button);
    const QRect r = painter.viewport();
    // The opacity is set on the painter, so it fades the icon, the name and the bar alike.
    if (!button->isEnabled()) {
        painter.setOpacity(0.3);
    }
    UIWidgets::FaceStyle icon;
    icon.fontId = 13;
    icon.textColor = QColor();
    icon.backgroundType = 2;
    // The face stores bare pointers, which fxsIcon keeps valid; a type out of range gives null.
    icon.background = fxsIcon(type, false);
    icon.backgroundHandled = fxsIcon(type, true);
    (void)UIWidgets::drawFace(painter, QRect(QPoint(r.left() + 28, r.top()), QPoint(r.right() - 28, r.bottom() - 42)),
                              1, QString(), icon, button->isHandled());

    // Compares the chosen name with this button's type, so the highlight moves to another button
    // when the shared parameter changes.
    const bool current = EffectType::kindFromName(buttonTypeName(*button)) == type;
    QRect textRect = r;
    textRect.setTop(r.top() + 65);
    QRect bounds;
    (void)UIWidgets::drawText(painter, textRect, EffectType::displayName(static_cast<unsigned>(type)),
                              current ? 11 : 10, QColor(current ? QStringLiteral("white") : QStringLiteral("#bebebe")),
                              Qt::AlignHCenter | Qt::AlignTop, -1, &bounds);
    if (current) {
        // The bar starts about three fifths down the drawn text and is painted after it. With
        // bounds from y = 65 and a height of 15, y is 65 + 2 + 9 = 76, and the bar covers the rows
        // 76 to 93. It follows the width of the text, not of the button.
        const int y = bounds.top() + 2 + (bounds.height() * 3) / 5;
        (void)UIWidgets::drawHorizontalThreePatch(
            painter, QRect(QPoint(bounds.left() - 8, y), QPoint(bounds.right() + 10, y + 17)),
            QStringLiteral(":/FX/FX_bar_selected"), 16, 16);
    }
}

}  // namespace ZORVAN
