/*
 * Lets the user give one key, knob or foot switch a function and two parameters by turning three
 * picker columns. A Kind record holds what differs between the controls, so the derived classes
 * are little more than constructors. onOpen() fixes the control index, onRefresh() loads the
 * stored texts into m_choice and from there into the pickers, and the picker handlers change only
 * m_choice. The assignment is written in onDone(), not while the user turns a column. setFocusTo()
 * keeps the keyboard focus, m_focusOwner and the pulsing focus bar together, whether a press, a
 * column title or a panel button moved the focus.
 */
#include "View_SettingUserDefinedCore.h"

#include "UserDefinedLooks.h"
#include "Widget_Picker.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace ZORVAN {

namespace {

// The row height of 34 times seven rows gives the picker height of 238 below, so the two numbers
// must change together.
const QSize kUdpCell(200, 34);
// Entry i of the positions, picker names and title names describes the same column. mouseTitle()
// uses this to get from a title to its picker.
const int kUdpPickerX[3] = {46, 303, 560};
const char* const kUdpPickerNames[3] = {"PickerFunc", "PickerParam1", "PickerParam2"};
const char* const kUdpTitleNames[3] = {"TitleFunc", "TitleParam1", "TitleParam2"};
constexpr int kUdpPickerWidth = 200;
// Seven rows that end inside the panel picture (the picker's background,
// 290 high from y 90) with a margin: the middle row is the chosen one, three
// rows show on each side.
constexpr int kUdpPickerHeight = 238;
// The bar widget is wider than what is painted: with the margin of 15 on both sides, 212 leaves a
// visible bar of 182.
constexpr int kUdpFocusBarWidth = 212;
constexpr int kUdpFocusBarHeight = 18;
constexpr int kUdpFocusBarMargin = 15;
constexpr std::uint32_t kUdpControlTitleTag = 1;
constexpr std::uint32_t kUdpColumnTitleTag = 2;

// Each title table needs one entry per control of its kind, because onRefresh() indexes it with
// the clamped m_index.
const char* const kUdpKeyTitles[6] = {
    ":/Setting/UserDefined/ud_keys_title_a", ":/Setting/UserDefined/ud_keys_title_b",
    ":/Setting/UserDefined/ud_keys_title_c", ":/Setting/UserDefined/ud_keys_title_d",
    ":/Setting/UserDefined/ud_keys_title_e", ":/Setting/UserDefined/ud_keys_title_f"};
const char* const kUdpKnobTitles[4] = {
    ":/Setting/UserDefined/ud_picker_title_knob_a", ":/Setting/UserDefined/ud_picker_title_knob_b",
    ":/Setting/UserDefined/ud_picker_title_knob_c", ":/Setting/UserDefined/ud_picker_title_knob_d"};
const char* const kUdpFootSwitchTitles[1] = {":/Setting/UserDefined/ud_picker_title_foot"};

View_SettingUserDefinedCore::Kind udpKeyKind()
{
    return {UserDefinedControl::Key,
            6,
            "/ConsoleSetup/UserDefinedKeys:0/BankSelect:0",
            kUdpKeyTitles,
            "#SEL_USERDEFINED_BANK_KEY",
            "/ConsoleSetup/UserDefinedKeys:0/Bank:%0/Key:%1",
            UserDefinedLooks::keyPopupTable(),
            true};
}

// The final false says that knobs have no option here. Slot 5 then stays unbound, readText(5)
// gives an empty text and onDone() leaves the option alone.
View_SettingUserDefinedCore::Kind udpKnobKind()
{
    return {UserDefinedControl::Knob,
            4,
            "/ConsoleSetup/UserDefinedKnobs:0/BankSelect:0",
            kUdpKnobTitles,
            "#SEL_USERDEFINED_BANK_KNOB",
            "/ConsoleSetup/UserDefinedKnobs:0/Bank:%0/Knob:%1",
            UserDefinedLooks::knobPopupTable(),
            false};
}

// With a count of 1 the index is clamped to 0, so an "_Index" argument makes no difference for the
// foot switch.
View_SettingUserDefinedCore::Kind udpFootSwitchKind()
{
    return {UserDefinedControl::FootSwitch,
            1,
            "/ConsoleSetup/FootSwitch:0/BankSelect:0",
            kUdpFootSwitchTitles,
            "#SEL_USERDEFINED_BANK_FOOTSWITCH",
            "/ConsoleSetup/FootSwitch:0/Bank:%0/Port:%1",
            UserDefinedLooks::footSwitchPopupTable(),
            true};
}

// "_Index" read as an unsigned number: absent or unreadable 0, a negative
// number wraps to a large one (both then clamped by the caller).
std::uint64_t udpIndexArgument(const QVariantMap& args)
{
    const auto found = args.constFind(QStringLiteral("_Index"));
    if (found == args.constEnd()) {
        return 0;
    }
    bool ok = false;
    const qlonglong signedValue = found->toLongLong(&ok);
    if (ok) {
        return static_cast<std::uint64_t>(signedValue);
    }
    // Reached when the signed read fails. A text such as "9223372036854775808" is one too large
    // for the signed type and still succeeds here.
    const qulonglong unsignedValue = found->toULongLong(&ok);
    return ok ? unsignedValue : 0;
}

}  // namespace

// Widgets from the kind's table come first, then the parameter slots, the pickers and the focus
// bar. The loop at the end can only connect titles that the factory has already made.
View_SettingUserDefinedCore::View_SettingUserDefinedCore(UIWidgets::ViewInfo* info, QWidget* parent, const Kind& kind,
                                                         const char* objectName)
    : View_AbstractIncoming(info, parent), m_kind(kind), m_choice(kind.control)
{
    setObjectName(QLatin1String(objectName));
    (void)setTitle(QStringLiteral(":/Setting/Background/stt_ttl_ud_picker_blank"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, m_kind.table);

    // Slot 1 first: the macros of slots 2 to 5 expand with its bank.
    (void)setParameterName(QLatin1String(m_kind.bankSelect), 1, true);
    const QString macro = QLatin1String(m_kind.macro);
    (void)setParameterName(macro + QLatin1String("/Function:0"), 2, true);
    (void)setParameterName(macro + QLatin1String("/Parameter1:0"), 3, true);
    (void)setParameterName(macro + QLatin1String("/Parameter2:0"), 4, true);
    if (m_kind.hasOption) {
        (void)setParameterName(macro + QLatin1String("/Option:0"), 5, true);
    }

    // The function list is set once, while the two parameter lists depend on what is chosen and
    // are replaced later by fillParameterPickers() and the handlers.
    const QStringList lists[3] = {m_choice.functionNames(), m_choice.parameter1Names(), m_choice.parameter2Names()};
    using Selected = void (View_SettingUserDefinedCore::*)(int32_t);
    const Selected handlers[3] = {&View_SettingUserDefinedCore::selectedPickerFunc,
                                  &View_SettingUserDefinedCore::selectedPickerParam1,
                                  &View_SettingUserDefinedCore::selectedPickerParam2};
    for (int i = 0; i < 3; ++i) {
        auto* picker = new Widget_Picker(this);
        picker->setObjectName(QLatin1String(kUdpPickerNames[i]));
        (void)picker->setup(QRect(kUdpPickerX[i], kPickerY, kUdpPickerWidth, kUdpPickerHeight), kUdpCell, lists[i], 0);
        (void)connect(picker, &Widget_Picker::selected, this, handlers[i]);
        (void)connect(picker, &UIWidgets::PAWidget::delegatePanelButtonEvent, this,
                      &View_SettingUserDefinedCore::pickerPanelButton);
        // Both the picker and its inner table are watched, since a press may arrive at either.
        // pickerIndex() leads both back to the column.
        picker->installEventFilter(this);
        (void)picker->installTableEventFilter(this);
        m_pickers[i] = picker;
        m_pickerList.append(picker);
    }

    m_focusBar = new UIWidgets::PAWidget(this);
    m_focusBar->setObjectName(QStringLiteral("FocusBar"));
    m_focusBar->setGeometry(0, kFocusBarY, kUdpFocusBarWidth, kUdpFocusBarHeight);
    m_focusBar->setClickable(false);
    (void)m_focusBar->setOpaque(false);
    m_focusBar->setDebuggable(false);
    // The bar lies over the top of the columns, so presses must pass through it to the widgets
    // beneath.
    m_focusBar->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    (void)connect(m_focusBar, &UIWidgets::PAWidget::delegatePaintEvent, this,
                  &View_SettingUserDefinedCore::paintFocusBar);

    m_pulse.setDuration(kPulseMs);
    m_pulse.setUpdateInterval(100);
    // A loop count of 0 makes a QTimeLine run until it is stopped. The sine curve goes from 0 to 1
    // and back within one round, so the bar fades without a jump where the rounds meet.
    m_pulse.setLoopCount(0);
    m_pulse.setEasingCurve(QEasingCurve(QEasingCurve::SineCurve));
    (void)connect(&m_pulse, &QTimeLine::valueChanged, m_focusBar, [this](qreal) { m_focusBar->update(); });

    for (QObject* child : children()) {
        auto* title = qobject_cast<UIWidgets::PAWidget*>(child);
        // The column titles share this tag, so one handler serves them and tells them apart by
        // object name.
        if (title != nullptr && title->tag() == kUdpColumnTitleTag) {
            (void)connect(title, &UIWidgets::PAWidget::delegateMouseEvent, this,
                          &View_SettingUserDefinedCore::mouseTitle);
        }
    }
}

View_SettingUserDefinedCore::~View_SettingUserDefinedCore()
{
    // The pulse repaints the focus bar and must not fire during teardown. The pickers are child
    // widgets that are still alive here and are deleted later, so their filters are taken off
    // while this object is still complete.
    m_pulse.stop();
    for (Widget_Picker* picker : m_pickerList) {
        picker->removeEventFilter(this);
        (void)picker->removeTableEventFilter(this);
    }
}

double View_SettingUserDefinedCore::focusBarOpacity(double pulseValue)
{
    // Maps 0 to full opacity, 0.5 to 0.65 and 1 to 0.3, so the bar never disappears completely
    // while it pulses.
    return (1.0 - pulseValue) * 0.7 + 0.3;
}

int View_SettingUserDefinedCore::bank() const
{
    // An unbound bank select counts as bank 0, so an address can still be formed.
    return modelData(1) != nullptr ? intValue(1) : 0;
}

QString View_SettingUserDefinedCore::readText(std::uint32_t slot) const
{
    HVariant v;
    // An unbound slot, a failed read and a null text all end as an empty string, so onRefresh()
    // can pass on all four texts without checking them.
    if (modelData(slot) == nullptr || hlib_failed(value(v, slot)) || v.toString() == nullptr) {
        return QString();
    }
    return QString::fromLatin1(v.toString());
}

bool View_SettingUserDefinedCore::expandAddress(QObject* /*origin*/, QString& address)
{
    const QString macro = QLatin1String(m_kind.macro);
    if (address.contains(macro)) {
        // For bank 2 and key 3, "#SEL_USERDEFINED_BANK_KEY/Function:0" becomes
        // "/ConsoleSetup/UserDefinedKeys:0/Bank:2/Key:3/Function:0". The result depends on the
        // bank and m_index at the moment of the call.
        QString node = QLatin1String(m_kind.node);
        node.replace(QLatin1String("%0"), QString::number(bank()));
        node.replace(QLatin1String("%1"), QString::number(m_index));
        address.replace(macro, node);
    }
    return false;
}

HResult View_SettingUserDefinedCore::onOpen(const QRect& rect, QVariantMap& args)
{
    const std::uint64_t index = udpIndexArgument(args);
    // For six keys the last index is 5, so an argument of 9 gives 5, and so does -1 after
    // wrapping. Comparing as 64-bit unsigned numbers keeps the wrapped value large until it is
    // clamped.
    const auto last = static_cast<std::uint64_t>(std::max(0, m_kind.controlCount - 1));
    // Set before the base class opens the view, because expandAddress() and onRefresh() both use
    // m_index.
    m_index = static_cast<int>(std::min(index, last));
    return View_AbstractIncoming::onOpen(rect, args);
}

// The choice must be positioned from the stored texts before a picker is touched, since the
// function index and both parameter lists are taken from it.
HResult View_SettingUserDefinedCore::onRefresh()
{
    (void)View_AbstractIncoming::onRefresh();
    if (auto* title = qobject_cast<UIWidgets::PALabel*>(findChildByTag(kUdpControlTitleTag, 0xFFFFFFFFu))) {
        (void)title->setText(QLatin1String(m_kind.titleImages[m_index]));
        title->update();
    }
    (void)m_choice.position({readText(2), readText(3), readText(4), readText(5)});
    (void)m_pickers[0]->setCurrentIndex(m_choice.function(), false);
    // The function picker only needs a new index, but the parameter pickers need new lists as
    // well, because their contents follow the function.
    fillParameterPickers();
    return 0;
}

void View_SettingUserDefinedCore::fillParameterPickers()
{
    (void)m_pickers[1]->setItems(m_choice.parameter1Names(), m_choice.parameter1());
    (void)m_pickers[2]->setItems(m_choice.parameter2Names(), m_choice.parameter2());
}

HResult View_SettingUserDefinedCore::onOpened()
{
    const HResult r = View_AbstractIncoming::onOpened();
    (void)focusFirstWidget();
    // Starting a QTimeLine that already runs only produces a warning, so the state is checked
    // first.
    if (m_pulse.state() != QTimeLine::Running) {
        m_pulse.start();
    }
    return r;
}

HResult View_SettingUserDefinedCore::onClose()
{
    // Without this the pulse would go on repainting the bar of a closed view. onOpened() starts it
    // again.
    m_pulse.stop();
    return View_AbstractIncoming::onClose();
}

HResult View_SettingUserDefinedCore::onDone()
{
    // When the choice reports nothing to store, the memory is left as it is and the view still
    // finishes through the base class.
    if (m_choice.storesOnDone()) {
        const HResult stored = storeUserDefinedAssignment(m_kind.control, bank(), m_index, m_choice.function(),
                                                          m_choice.parameter1(), m_choice.parameter2());
        // The option is written only after the assignment has been stored, so a failed store does
        // not change it. Kinds without an option, or with slot 5 unbound, skip this.
        if (!hlib_failed(stored) && m_kind.hasOption && modelData(5) != nullptr) {
            (void)setValue(HVariant("", 1), 5);
        }
    }
    return View_AbstractIncoming::onDone();
}

HResult View_SettingUserDefinedCore::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = View_AbstractIncoming::modelValueChangedEvent(slot, data);
    // Another bank means another stored assignment for the same control, so the view is refreshed
    // after the base class has handled the change.
    if (slot == 1) {
        (void)refreshView();
    }
    return result;
}

HResult View_SettingUserDefinedCore::focusFirstWidget()
{
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    return setFocusTo(m_pickers[0]);
}

int View_SettingUserDefinedCore::pickerIndex(const QObject* object) const
{
    // Walks up the parents because the event may come from the table inside a picker. The walk
    // ends at this view, and null or a widget outside the pickers gives -1.
    for (const QObject* o = object; o != nullptr && o != this; o = o->parent()) {
        for (int i = 0; i < 3; ++i) {
            if (o == m_pickers[i]) {
                return i;
            }
        }
    }
    return -1;
}

HResult View_SettingUserDefinedCore::setFocusTo(QWidget* widget)
{
    int i = -1;
    for (int k = 0; k < 3; ++k) {
        if (widget != nullptr && widget == m_pickers[k]) {
            i = k;
        }
    }
    // Null and widgets that are not pickers take the ordinary path, and the focus bar stays where
    // it is.
    if (i < 0) {
        return View_AbstractIncoming::setFocusTo(widget);
    }
    if (m_focusBar == nullptr) {
        return 0x80000000u;
    }
    Widget_Picker* picker = m_pickers[i];
    // Both tests are needed. A picker that took the focus by itself already has it while the bar
    // still marks another column, and only m_focusOwner shows that the bar has to follow.
    if (picker->hasFocus() && m_focusOwner == picker) {
        return 0;
    }
    // The bar starts 9 to the left of the column, so the second picker at x 303 puts it at 294.
    m_focusBar->move(picker->x() - 9, kFocusBarY);
    m_focusBar->raise();
    // This sends a FocusIn that eventFilter() passes back to this method for the same picker. That
    // is harmless, because the nested call leads to the same bar position and owner.
    picker->setFocus(Qt::OtherFocusReason);
    m_focusOwner = picker;
    m_focusBar->update();
    return 0;
}

bool View_SettingUserDefinedCore::eventFilter(QObject* watched, QEvent* event)
{
    // A press on a picker, or the focus it takes otherwise (the wheel over
    // it), moves the focus bar to it.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        const int i = pickerIndex(watched);
        if (i >= 0) {
            (void)setFocusTo(m_pickers[i]);
        }
    }
    // The event is not consumed here, so the press that moved the bar can also turn the picker.
    return View_AbstractIncoming::eventFilter(watched, event);
}

void View_SettingUserDefinedCore::selectedPickerFunc(int32_t index)
{
    // A new function can change both parameter lists, so both pickers are filled again from the
    // choice when it reports true.
    if (m_choice.chooseFunction(index)) {
        fillParameterPickers();
    }
}

void View_SettingUserDefinedCore::selectedPickerParam1(int32_t index)
{
    // Only the second parameter depends on the first, so the column being turned is not refilled
    // under the user's finger.
    if (m_choice.chooseParameter1(index)) {
        (void)m_pickers[2]->setItems(m_choice.parameter2Names(), m_choice.parameter2());
    }
}

void View_SettingUserDefinedCore::selectedPickerParam2(int32_t index)
{
    (void)m_choice.chooseParameter2(index);
}

Widget_Picker* View_SettingUserDefinedCore::nextPicker(const Widget_Picker* from, bool skipEmpty) const
{
    const int i = pickerIndex(from);
    if (i < 0) {
        return nullptr;
    }
    // Goes round in column order, so the third column is followed by the first. Step 3 is the
    // starting picker itself: with skipEmpty and both other lists empty it is returned, and
    // setFocusTo() then has nothing to move.
    for (int step = 1; step <= 3; ++step) {
        Widget_Picker* candidate = m_pickers[(i + step) % 3];
        if (!skipEmpty || !candidate->items().isEmpty()) {
            return candidate;
        }
    }
    return nullptr;
}

void View_SettingUserDefinedCore::moveFocusOn(UIWidgets::PAWidget& widget, UIWidgets::HUIButtonEvent& event,
                                              bool skipEmpty)
{
    // Acting on the release alone gives one step per press. All three pickers are connected to
    // this handling, so the focus test lets only the active column move it on.
    if (event.type() != UIWidgets::PanelEventTypes::get().buttonRelease ||
        event.id.controlType() != kNextDrumControlType || !widget.hasFocus()) {
        return;
    }
    Widget_Picker* next = nextPicker(qobject_cast<Widget_Picker*>(&widget), skipEmpty);
    if (next != nullptr) {
        (void)setFocusTo(next);
    }
}

void View_SettingUserDefinedCore::pickerPanelButton(UIWidgets::PAWidget& widget, UIWidgets::HUIButtonEvent& event,
                                                    bool& /*handled*/)
{
    // Empty columns are not skipped here, so the focus visits all three columns in turn.
    moveFocusOn(widget, event, false);
}

void View_SettingUserDefinedCore::paintFocusBar(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*handled*/)
{
    // When the focus leaves the pickers, m_focusOwner still names the last one, so its real focus
    // is tested too and nothing is drawn.
    if (m_focusOwner == nullptr || !m_focusOwner->hasFocus()) {
        return;
    }
    // A pink bar under the focused column's title, along the top of its
    // drum.
    QPainter painter(&widget);
    // The pulse only triggers repaints; the opacity is worked out from its current value at paint
    // time.
    painter.setOpacity(focusBarOpacity(m_pulse.currentValue()));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0x4f, 0xa8));
    painter.drawRoundedRect(QRectF(kUdpFocusBarMargin, widget.height() - 5, widget.width() - 2 * kUdpFocusBarMargin, 4),
                            2, 2);
}

void View_SettingUserDefinedCore::mouseTitle(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& /*handled*/)
{
    // Presses and moves also reach this handler, so only the release moves the focus to the column
    // under the title.
    if (event.type() != QEvent::MouseButtonRelease) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (widget.objectName() == QLatin1String(kUdpTitleNames[i])) {
            (void)setFocusTo(m_pickers[i]);
        }
    }
}

void View_SettingUserDefinedCore::paintEvent(QPaintEvent* event)
{
    View_AbstractIncoming::paintEvent(event);
    // Created after the base class has painted, because Qt allows only one active painter on a
    // widget. The pickers are children and are drawn above this background.
    QPainter painter(this);
    (void)UIWidgets::drawPixmap(painter, QPoint(11, 90), QStringLiteral(":/Setting/UserDefined/ud_picker_bg"));
}

// ---------------------------------------------------------------------------

View_SettingUserDefinedKey::View_SettingUserDefinedKey(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_SettingUserDefinedCore(info, parent, udpKeyKind(), "View_SettingUserDefinedKey")
{
}

View_SettingUserDefinedKey::~View_SettingUserDefinedKey() = default;

// Uses four controls and no option slot; everything else is the shared behaviour of the base
// class.
View_SettingUserDefinedKnob::View_SettingUserDefinedKnob(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_SettingUserDefinedCore(info, parent, udpKnobKind(), "View_SettingUserDefinedKnob")
{
}

View_SettingUserDefinedKnob::~View_SettingUserDefinedKnob() = default;

View_SettingUserDefinedFootSwitch::View_SettingUserDefinedFootSwitch(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_SettingUserDefinedCore(info, parent, udpFootSwitchKind(), "View_SettingUserDefinedFootSwitch")
{
}

View_SettingUserDefinedFootSwitch::~View_SettingUserDefinedFootSwitch() = default;

// Columns with an empty list are passed over. If the first parameter has no entries but the second
// has some, the focus goes from the function straight to the third column.
void View_SettingUserDefinedFootSwitch::pickerPanelButton(UIWidgets::PAWidget& widget,
                                                          UIWidgets::HUIButtonEvent& event, bool& /*handled*/)
{
    moveFocusOn(widget, event, true);
}

}  // namespace ZORVAN
