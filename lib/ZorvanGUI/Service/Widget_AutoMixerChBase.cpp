/*
 * Builds one automixer channel column from a static widget table, then finds the children by
 * object name, replaces two of them with special classes and connects the rest. The table's
 * addresses hold a channel placeholder that expandAddress fills in. Model changes of group and on
 * state come back through delegateValueChanged, which updates text, pop-up and meter face; a
 * choice in the pop-up is written to the model and shown by that same path. The on buttons of all
 * columns share one blink timer, and each must leave it as often as it joins.
 */
#include "Widget_AutoMixerChBase.h"

#include "Widget_ChNamePlate.h"
#include "Widget_FocusableLabel.h"
#include "Widget_PopupMenu.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanMeterPool.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "gui_View.h"

#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QTimerEvent>

#include <cstdlib>
#include <new>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;

HVariant amcInt(std::int32_t v) { return HVariant(v); }

// Shared by the weight bar and the weight label, so both follow the same value.
constexpr const char* kAmcWeight = "#SEL_CH/AutoMixer:0/Weight:0";
constexpr const char* kAmcGainFaceOn = ":/Service/AutoMixer/automixer_gain_lvlmtr_value";
constexpr const char* kAmcGainFaceOff = ":/Service/AutoMixer/automixer_gain_lvlmtr_value_dis";
// Used in the table's meter property and again for the accessor set in the constructor; one
// constant keeps the two in agreement.
constexpr std::int32_t kAmcGainMeterType = 22;
constexpr std::int32_t kAmcLevelMeterType = 21;
constexpr std::int32_t kAmcMeterPoint = 27;

const ChNamePlateProperty kAmcNamePlate = {-1, -1, 0, 0, 0, 0, ":/Common/ChNamePlate/cnp_small", 300};
const FaceProperty kAmcWeightBarFace = {amcInt(0), 1, "lightgray"};
const ButtonStateProperty kAmcGroupFace = {2, false, nullptr, 132, 1,
    {{amcInt(0), 11, "#dadada", nullptr, nullptr, 3, ":/Common/PullDown/pulldown_bt",
      ":/Common/PullDown/pulldown_bt_handled"},
     {amcInt(1), 0, "lightgray", nullptr, nullptr, 1, "lightgray", "cyan"}}, 0};
const LabelProperty kAmcWeightLabel = {true, 9, "white", 132, nullptr, amcInt(0), 1, "lightgray"};
// The lit face is just the starting one: the constructor calls updateGainMeterFace, which picks
// the face by the on value.
const MeterProperty kAmcGainMeter = {2, false, 30, 0, kAmcGainMeterType, kAmcMeterPoint, 0, 2, kAmcGainFaceOn, 2,
                                     ":/Service/AutoMixer/automixer_gain_lvlmtr_base", 22};
// Has no look of its own: the OnOff entry reserves a place and is replaced by the real on button
// in the constructor.
const FaceProperty kAmcPlaceholder = {amcInt(0), 0, nullptr};

// Each macro fills three neighbouring fields of a table row, with no address or with one, so that
// the fields after them stay in position.
#define AMC_NONE nullptr, nullptr, nullptr
#define AMC_AT(a) a, nullptr, nullptr

// The constructor looks these rows up by name, so a renamed row would leave its pointer null and
// its setup undone. Geometry is relative to the column of 78 x 340; the name plate, for instance,
// ends at 286 + 52 = 338. The kZwEnd row closes the table and must stay last.
const ZorvanWidgetDescriptor kAmcTable[] = {
    {kZwChNamePlate, "ChName", 0, 0, 286, 78, 52, AMC_NONE, false, false, false, nullptr, nullptr, &kAmcNamePlate,
     nullptr},
    {kZwBase, "WeightBar", 0, 53, 88, 16, 88, AMC_AT(kAmcWeight), true, false, false, nullptr, nullptr,
     &kAmcWeightBarFace, nullptr},
    {kZwButton, "Group", 0, 9, 236, 60, 42, AMC_AT("#SEL_CH/AutoMixer:0/Group:0"), true, false, false, nullptr,
     nullptr, &kAmcGroupFace, nullptr},
    {kZwLabel, "WeightLabel", 0, 3, 185, 72, 48, AMC_AT(kAmcWeight), true, false, true, nullptr, nullptr,
     &kAmcWeightLabel, nullptr},
    {kZwMeter, "GainMeter", 0, 33, 68, 14, 111, AMC_AT("#SEL_CH/AutoMixer:0/On:0"), true, false, true, nullptr,
     nullptr, &kAmcGainMeter, nullptr},
    {kZwBase, "OnOff", 0, 9, 0, 60, 30, AMC_NONE, false, false, false, nullptr, nullptr, &kAmcPlaceholder, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, AMC_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// The faces of the on button (and the bypass buttons' look).
UIWidgets::FaceStyle amcOnFace(int face)
{
    UIWidgets::FaceStyle style;
    style.fontId = 13;
    style.backgroundType = 3;
    // Values other than 1 get the off look.
    if (face == 1) {
        style.textColor = QColor(QStringLiteral("#181818"));
        style.background = ":/Common/Button/bt_small_on";
        style.backgroundHandled = ":/Common/Button/bt_small_on_handled";
    } else {
        style.textColor = QColor(QStringLiteral("#dadada"));
        style.background = ":/Common/Button/bt_small_off";
        style.backgroundHandled = ":/Common/Button/bt_small_off_handled";
    }
    return style;
}

// An address without the placeholder passes unchanged and still counts as expanded. That is the
// case for the two bypass addresses, which belong to the whole automixer and not to a channel.
bool amcExpand(const ZorvanChInfo& channel, QString& address)
{
    if (address.contains(QLatin1String("#SEL_CH"))) {
        address.replace(QLatin1String("#SEL_CH"),
                        QString::fromStdString(channel.getText(ZorvanChInfo::kStyleAddress)));
    }
    return true;
}

ZorvanAutomixerChOnBlinkTimer* g_amcBlinkTimer = nullptr;

// Clears the pointer too, so that instance() does not hand out a deleted timer.
void amcDestroyBlinkTimer()
{
    delete g_amcBlinkTimer;
    g_amcBlinkTimer = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Blink timer

ZorvanAutomixerChOnBlinkTimer* ZorvanAutomixerChOnBlinkTimer::instance()
{
    // The exit handler is registered together with the creation, so later calls do not register it
    // again. There is no lock, hence the restriction to the main thread.
    if (g_amcBlinkTimer == nullptr) {
        g_amcBlinkTimer = new ZorvanAutomixerChOnBlinkTimer();
        (void)std::atexit(&amcDestroyBlinkTimer);
    }
    return g_amcBlinkTimer;
}

ZorvanAutomixerChOnBlinkTimer::~ZorvanAutomixerChOnBlinkTimer()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

// Later users find the timer running and just raise the count. Nothing here knows who is calling,
// so the button's m_blinkRegistered flag has to prevent double registration.
void ZorvanAutomixerChOnBlinkTimer::addUser()
{
    if (m_timerId == 0) {
        m_timerId = startTimer(kPeriodMs, Qt::CoarseTimer);
    }
    ++m_users;
}

// With two users, the first call takes the count from 2 to 1 and the timer runs on; the second
// takes it to 0 and stops it. The phase is kept, so the next run continues from the face last
// shown.
void ZorvanAutomixerChOnBlinkTimer::removeUser()
{
    if (m_timerId != 0 && m_users > 0) {
        --m_users;
        if (m_users == 0) {
            killTimer(m_timerId);
            m_timerId = 0;
        }
    }
}

void ZorvanAutomixerChOnBlinkTimer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId) {
        // The phase flips before the signal, so whoever reads phase() in response gets the new
        // one.
        m_phase = !m_phase;
        Q_EMIT blink();
    }
}

// ---------------------------------------------------------------------------
// On button

Widget_AutomixerOnButton::Widget_AutomixerOnButton(QWidget* parent, const ZorvanChInfo& channel)
    : UIWidgets::PAButton(parent, 0, QString(), 0), m_channel(channel)
{
    setObjectName(QStringLiteral("Widget_AutomixerOnButton"));
    // Puts all four pictures into the cache now, before the first paint or blink needs them.
    UIWidgets::GUIResourceCache& cache = UIWidgets::GUIResourceCache::instance();
    for (const char* path : {":/Common/Button/bt_small_off", ":/Common/Button/bt_small_off_handled",
                             ":/Common/Button/bt_small_on", ":/Common/Button/bt_small_on_handled"}) {
        (void)cache.addPixmap(QLatin1String(path), true);
    }
    // Adding the values 0 and 1 in this order makes the state index equal to the face number,
    // which paintedFace relies on.
    for (int face = 0; face < 2; ++face) {
        const UIWidgets::FaceStyle s = amcOnFace(face);
        (void)addState(amcInt(face), s.fontId, face == 1 ? "#181818" : "#dadada", nullptr, nullptr, 3, s.background,
                       s.backgroundHandled);
    }
    (void)setParameterList(QStringList{QStringLiteral("#SEL_CH/AutoMixer:0/On:0"),
                                       QStringLiteral("#SEL_CH/AutoMixer:0/Group:0"),
                                       QStringLiteral("/Setup/Automixer:0/Master:0/Bypass:0"),
                                       QStringLiteral("/Setup/Automixer:0/Master:1/Bypass:0")});
    (void)setStateLinked(true);
    (void)connect(ZorvanAutomixerChOnBlinkTimer::instance(), &ZorvanAutomixerChOnBlinkTimer::blink, this,
                  QOverload<>::of(&QWidget::update));
    (void)setOpaque(false);
}

// A button destroyed while blinking has to give up its place, otherwise the count could not return
// to 0 and the timer would tick on.
Widget_AutomixerOnButton::~Widget_AutomixerOnButton()
{
    if (m_blinkRegistered) {
        ZorvanAutomixerChOnBlinkTimer::instance()->removeUser();
        m_blinkRegistered = false;
    }
}

bool Widget_AutomixerOnButton::expandAddress(QObject* /*origin*/, QString& address)
{
    return amcExpand(m_channel, address);
}

// The group value picks the bypass slot: 0 reads slot 2, any other value slot 3. With on = 1,
// group = 1, bypass a = 1 and bypass b = 0 the button does not blink, as only b matters to it. If
// the group cannot be read, slot 2 decides.
bool Widget_AutomixerOnButton::isBlinking() const
{
    if (!boolValue(0)) {
        return false;
    }
    HVariant group;
    if (modelData(1) != nullptr && !hlib_failed(value(group, 1)) && group.isValid()) {
        return group.toInt() != 0 ? boolValue(3) : boolValue(2);
    }
    return boolValue(2);
}

// The flag makes repeated calls harmless: the timer is told only when blinking starts or ends, so
// addUser and removeUser stay paired.
HResult Widget_AutomixerOnButton::updateBlink()
{
    ZorvanAutomixerChOnBlinkTimer* timer = ZorvanAutomixerChOnBlinkTimer::instance();
    if (isBlinking()) {
        if (!m_blinkRegistered) {
            timer->addUser();
            m_blinkRegistered = true;
        }
        return 0;
    }
    if (m_blinkRegistered) {
        timer->removeUser();
        m_blinkRegistered = false;
    }
    return 0;
}

// The base class goes first, so the blink test runs after the new state is set. The base result is
// returned whatever the blink update does.
HResult Widget_AutomixerOnButton::setState(int index, bool confirm)
{
    const HResult r = UIWidgets::PAButton::setState(index, confirm);
    (void)updateBlink();
    return r;
}

HResult Widget_AutomixerOnButton::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult r = UIWidgets::PAButton::modelValueChangedEvent(slot, data);
    // These four slots are exactly the ones isBlinking reads; a change in any of them can start or
    // stop the blinking.
    if (slot <= 3) {
        (void)updateBlink();
    }
    return r;
}

// While blinking, the shared phase replaces the button's own state, which keeps all blinking
// buttons on the same face.
int Widget_AutomixerOnButton::paintedFace() const
{
    if (isBlinking()) {
        return ZorvanAutomixerChOnBlinkTimer::instance()->phase() ? 1 : 0;
    }
    return state();
}

void Widget_AutomixerOnButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const int face = paintedFace();
    // The opacity is set after the fill, so a disabled button has a solid dark ground with its
    // face at 30 percent on top.
    if (!isEnabled()) {
        painter.fillRect(rect(), QColor(QStringLiteral("#444444")));
        painter.setOpacity(0.3);
    }
    // A state other than 0 or 1 has no face and draws nothing here.
    if (face == 0 || face == 1) {
        (void)UIWidgets::drawFace(painter, rect(), 132, QStringLiteral("ON"), amcOnFace(face), isHandled());
    }
}

// ---------------------------------------------------------------------------
// Level LED

Widget_AutoMixerChBase::LevelMeter::LevelMeter(QWidget* parent, std::int32_t meterType, std::int32_t meterPoint,
                                               std::int32_t element)
    : Widget_Meter(parent, meterType, meterPoint, element)
{
}

// Levels below -90 are dark, -90 to -1 green, 0 and above red. So -91 gives the base picture, -90
// the green one and 0 the red one.
const char* Widget_AutoMixerChBase::LevelMeter::ledImage(std::int32_t level, bool hasData)
{
    if (!hasData || level < -90) {
        return ":/Service/AutoMixer/automixer_led_level_base";
    }
    return level >= 0 ? ":/Service/AutoMixer/automixer_led_level_red"
                      : ":/Service/AutoMixer/automixer_led_level_green";
}

void Widget_AutoMixerChBase::LevelMeter::paintMeter(QPainter& painter, const QRect& rect)
{
    if (!isEnabled()) {
        painter.setOpacity(0.3);
    }
    // An accessor without a meter bank has no data, and ledImage then ignores the level.
    const bool hasData = accessor().bank != static_cast<std::uint32_t>(METER_ID_NONE);
    // The level is the low byte read as a signed number: 0xA6 is 166 - 256 = -90 and lights green,
    // 0xA5 is -91 and stays dark. Without the sign step, quiet levels would look like large
    // positive ones and light red.
    const auto level = static_cast<std::int8_t>(accessor().getLevel() & 0xFFu);
    (void)UIWidgets::drawBackground(painter, rect, 2, QLatin1String(ledImage(level, hasData)));
}

// ---------------------------------------------------------------------------
// Column

const ZorvanWidgetDescriptor* Widget_AutoMixerChBase::columnTable() { return kAmcTable; }

// The factory must run first, as every lookup below searches the children it made. Each block
// tolerates a missing child, and its member then stays null, which the other methods check.
Widget_AutoMixerChBase::Widget_AutoMixerChBase(QWidget* parent, const ZorvanChInfo& channel)
    : UIWidgets::PAWidget(parent), m_channel(channel)
{
    setFixedSize(78, 340);
    (void)setOpaque(false);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, columnTable());

    // The new button takes over the placeholder's geometry, so the table remains the place to move
    // it. The placeholder goes even if the button could not be made.
    auto* placeholder = findChild<UIWidgets::PABase*>(QStringLiteral("OnOff"), Qt::FindDirectChildrenOnly);
    if (placeholder != nullptr) {
        m_onButton = new (std::nothrow) Widget_AutomixerOnButton(this, m_channel);
        if (m_onButton != nullptr) {
            m_onButton->setGeometry(placeholder->geometry());
            m_onButton->show();
        }
        delete placeholder;
    }

    m_group = findChild<UIWidgets::PAButton*>(QStringLiteral("Group"), Qt::FindDirectChildrenOnly);
    if (m_group != nullptr) {
        (void)connect(m_group, &UIWidgets::PAButton::released, this, &Widget_AutoMixerChBase::showGroupPopup);
        (void)connect(m_group, &UIWidgets::PAWidget::delegateModelValueChanged, this,
                      &Widget_AutoMixerChBase::delegateValueChanged);
        // Sets the text once by hand, since a value that arrived before the connection was made
        // would not have reached delegateValueChanged.
        m_group->setText(groupName(groupIndex()));
        m_group->update();
    }

    m_weightBar = findChild<UIWidgets::PABase*>(QStringLiteral("WeightBar"), Qt::FindDirectChildrenOnly);
    if (m_weightBar != nullptr) {
        (void)connect(m_weightBar, &UIWidgets::PAWidget::delegatePaintEvent, this,
                      &Widget_AutoMixerChBase::delegateWeightBarPaint);
    }

    // The table's label serves as a pattern: position, font, tag, name and address are copied to
    // the focusable label, and this must happen before the pattern is deleted.
    auto* label = findChild<UIWidgets::PALabel*>(QStringLiteral("WeightLabel"), Qt::FindDirectChildrenOnly);
    if (label != nullptr) {
        m_weightLabel = new (std::nothrow) Widget_FocusableLabel(this);
        if (m_weightLabel != nullptr) {
            m_weightLabel->setGeometry(label->geometry());
            (void)m_weightLabel->setFontId(label->fontId());
            m_weightLabel->setTag(label->tag());
            // The channel number in the name tells the weight labels of different columns apart.
            m_weightLabel->setObjectName(label->objectName() + QLatin1Char('_') +
                                         QString::fromStdString(m_channel.getText(ZorvanChInfo::kStyleNumber)));
            (void)m_weightLabel->setParameterName(label->parameterName(0), 0, true);
            (void)connect(m_weightLabel, &Widget_FocusableLabel::releasedOnFocus, this,
                          &Widget_AutoMixerChBase::requestWeightKeyboard);
            m_weightLabel->show();
        }
        delete label;
    }

    // The table cannot know the channel, so the accessor with the channel index as its element is
    // set here.
    m_gainMeter = findChild<Widget_Meter*>(QStringLiteral("GainMeter"), Qt::FindDirectChildrenOnly);
    if (m_gainMeter != nullptr) {
        (void)m_gainMeter->setMeterAccessor(
            Widget_Meter::ZorvanMeterAccessor(kAmcGainMeterType, kAmcMeterPoint, m_channel.getIndex()));
        (void)m_gainMeter->setOpaque(false);
        (void)updateGainMeterFace();
        (void)connect(m_gainMeter, &UIWidgets::PAWidget::delegateModelValueChanged, this,
                      &Widget_AutoMixerChBase::delegateValueChanged);
    }

    // Made by hand because the table has no entry for it. It reads the same meter point and
    // channel as the gain meter, but another meter type.
    m_levelMeter = new (std::nothrow) LevelMeter(this, kAmcLevelMeterType, kAmcMeterPoint, m_channel.getIndex());
    if (m_levelMeter != nullptr) {
        m_levelMeter->setObjectName(QStringLiteral("LevelMeter"));
        m_levelMeter->setOrientation(1);
        (void)m_levelMeter->setOpaque(false);
        m_levelMeter->setShowPeak(false);
        // Shares left edge and width with the gain meter (33 and 14) and sits in the gap between
        // the on button, which ends at 30, and that meter, which starts at 68.
        m_levelMeter->setGeometry(33, 40, 14, 8);
        (void)m_levelMeter->setInterval(30);
        m_levelMeter->show();
    }

    m_namePlate = findChild<Widget_ChNamePlate*>(QStringLiteral("ChName"), Qt::FindDirectChildrenOnly);
    if (m_namePlate != nullptr) {
        (void)m_namePlate->setChInfo(m_channel);
        (void)m_namePlate->setState(1, true);
        // Channel indexes 0 and 7 get a rounded corner setting each; all others pass 0.
        const std::int32_t index = m_channel.getIndex();
        (void)m_namePlate->setRoundCorners(index == 0 ? 4 : (index == 7 ? 8 : 0));
    }
}

Widget_AutoMixerChBase::~Widget_AutoMixerChBase() = default;

// One static table serves every column; this is where a child's address becomes that of this
// column's channel.
bool Widget_AutoMixerChBase::expandAddress(QObject* /*origin*/, QString& address)
{
    return amcExpand(m_channel, address);
}

namespace {

// The position in this list is the group value: 0 is a, 1 is b. The pop-up is filled from the same
// list, so its row index can be written to the model unchanged.
const QStringList& amcGroupNames()
{
    static const QStringList names{QStringLiteral("a"), QStringLiteral("b")};
    return names;
}

}  // namespace

QString Widget_AutoMixerChBase::groupName(std::int32_t index)
{
    const QStringList& names = amcGroupNames();
    return index >= 0 && index < names.size() ? names.at(index) : QStringLiteral("?");
}

std::int32_t Widget_AutoMixerChBase::groupIndex() const
{
    if (m_group == nullptr || m_group->modelData(0) == nullptr) {
        return -1;
    }
    HVariant v;
    // A failed read and an invalid value both give -1, so that neither is mistaken for group 0.
    if (hlib_failed(m_group->value(v, 0)) || !v.isValid()) {
        return -1;
    }
    return v.toInt();
}

// Maps the range from kWeightFloor to the maximum linearly onto rows height - 1 to 0. With maximum
// 1000 and height 88, a weight of -3000 gives 87, 1000 gives 0, and -1000 gives 87 - 2000 * 87 /
// 4000 = 87 - 43 = 44. The sums use 64 bits so that the product cannot overflow.
int Widget_AutoMixerChBase::weightBarTop(std::int32_t weight, std::int32_t maximum, int height)
{
    // Weights under the floor count as the floor, which keeps the line on the bottom row and not
    // below the widget.
    const std::int64_t v = weight < kWeightFloor ? kWeightFloor : weight;
    const std::int64_t d = static_cast<std::int64_t>(maximum) - kWeightFloor;
    // A maximum at or under the floor leaves no range and would mean dividing by zero or a
    // reversed scale.
    if (d <= 0) {
        return -1;
    }
    const std::int64_t h = height - 1;
    return static_cast<int>(h - (v - kWeightFloor) * h / d);
}

void Widget_AutoMixerChBase::delegateWeightBarPaint(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                    bool& /*handled*/)
{
    ModelFramework::IModelData* data = widget.modelData(0);
    if (data == nullptr) {
        return;
    }
    QPainter painter(&widget);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QStringLiteral(":/Service/AutoMixer/automixer_weight_base"));
    // The base picture is already drawn, so a bar without a usable range still shows its frame.
    const int y = weightBarTop(widget.intValue(0), data->getMaximum().toInt(), widget.height());
    if (y < 0) {
        return;
    }
    const int h = widget.height() - 1;
    // A rectangle made from two points includes both corners, so the fill covers columns 7 to 13
    // and reaches the last row; at the floor one row remains.
    painter.fillRect(QRect(QPoint(7, y), QPoint(13, h)), QColor(QStringLiteral("#6e6e6e")));
    painter.setPen(QColor(QStringLiteral("#808080")));
    // The line is wider than the fill, columns 5 to 15, so it marks the value on both sides of it.
    painter.drawLine(5, y, 15, y);
}

// Both the group button and the gain meter are connected here, so the sender decides what to
// update. For other senders or slots handled is set to false; otherwise it keeps the value it came
// with.
void Widget_AutoMixerChBase::delegateValueChanged(UIWidgets::PAWidget& widget, uint32_t slot,
                                                  const ModelFramework::IModelData& /*data*/, bool& handled)
{
    if (&widget == m_group && slot == 0) {
        updateGroupDisplay();
        // The column itself needs repainting too, because its background colour depends on the
        // group.
        update();
        return;
    }
    if (&widget == m_gainMeter && slot == 0) {
        (void)updateGainMeterFace();
        return;
    }
    handled = false;
}

void Widget_AutoMixerChBase::updateGroupDisplay()
{
    if (m_group == nullptr) {
        return;
    }
    m_group->setText(groupName(groupIndex()));
    m_group->update();
    // The pop-up exists only after the first press of the group button. Moving its mark here keeps
    // it right when the group changes from elsewhere.
    if (m_popup != nullptr) {
        (void)m_popup->setCurrentIndex(groupIndex());
    }
}

HResult Widget_AutoMixerChBase::updateGainMeterFace()
{
    if (m_gainMeter == nullptr) {
        return 0x80000000u;
    }
    // A meter without a binding counts as off and gets the dimmed face.
    const bool on = m_gainMeter->modelData(0) != nullptr && m_gainMeter->intValue(0) != 0;
    (void)m_gainMeter->setLevelFace(2, on ? kAmcGainFaceOn : kAmcGainFaceOff);
    m_gainMeter->update();
    return 0;
}

// The pop-up is a child of the view and not of the column. If the parent is not a View, m_popup
// stays null and a press of the group button shows nothing.
void Widget_AutoMixerChBase::createGroupPopup()
{
    auto* view = qobject_cast<UIWidgets::View*>(parentWidget());
    if (m_group == nullptr || view == nullptr) {
        return;
    }
    // One row per group name, at most nine; a single name needs no choice.
    int n = amcGroupNames().size();
    if (n <= 1) {
        return;
    }
    n = n > 9 ? 9 : n;
    // The panel is placed in the view's coordinates, so the button's corner has to be converted
    // first.
    const QPoint p = m_group->mapTo(view, QPoint(0, 0));
    const int height = Widget_PopupMenu::heightForItems(n);
    // Reaches 20 pixels past the button on both sides and ends just above it. For a button top at
    // 236 and a height of 100 the panel starts at 136 and its last row is 235.
    const QRect panel(p.x() - 20, p.y() - 1 - height + 1, m_group->width() + 40, height);
    const QStringList items = amcGroupNames().mid(0, n);
    m_popup = new (std::nothrow) Widget_PopupMenu(view, panel, items, groupIndex());
    if (m_popup != nullptr) {
        m_popup->setObjectName(QStringLiteral("GroupPopup_") +
                               QString::fromStdString(m_channel.getText(ZorvanChInfo::kStyleNumber)));
        (void)m_popup->setNozzle(3, -1);
    }
}

// The pop-up is made at the first press and then reused. The signal is connected in that same
// branch, since connecting at every press would write one choice several times. A reused pop-up
// gets the present group marked again before it opens.
void Widget_AutoMixerChBase::showGroupPopup(UIWidgets::PAButton* button)
{
    if (button == nullptr || button != m_group) {
        return;
    }
    if (m_popup == nullptr) {
        createGroupPopup();
        if (m_popup != nullptr) {
            (void)connect(m_popup, &Widget_PopupMenu::selected, this, &Widget_AutoMixerChBase::selectGroup);
        }
    } else {
        (void)m_popup->setCurrentIndex(groupIndex());
    }
    if (m_popup != nullptr) {
        (void)m_popup->popup(true);
    }
}

// Writes to the model and leaves the button's text alone; the text follows in updateGroupDisplay
// when the group button reports the change.
void Widget_AutoMixerChBase::selectGroup(int32_t index)
{
    if (m_group == nullptr) {
        return;
    }
    ModelFramework::IModelData* data = m_group->modelData(0);
    if (data != nullptr) {
        (void)data->setValue(HVariant(static_cast<std::int32_t>(index)), 0);
    }
}

HResult Widget_AutoMixerChBase::refresh()
{
    updateGroupDisplay();
    (void)updateGainMeterFace();
    if (m_namePlate != nullptr) {
        (void)m_namePlate->invalidate();
    }
    // The blink registration is brought up to date before the repaint is requested, so a button
    // that should blink has the timer running.
    if (m_onButton != nullptr) {
        (void)m_onButton->updateBlink();
        m_onButton->update();
    }
    update();
    return 0;
}

void Widget_AutoMixerChBase::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // The picture covers the whole column (ours is drawn smaller than it).
    QPixmap scratch;
    // The returned reference may point to scratch, so scratch has to live until the picture is
    // drawn. Index 1 gets the green picture; group 0 and an unknown group both get the gray one.
    const QPixmap& background = UIWidgets::GUIResourceCache::instance().pixmap(
        scratch, groupIndex() == 1 ? QStringLiteral(":/Service/AutoMixer/automixer_bg_green")
                                   : QStringLiteral(":/Service/AutoMixer/automixer_bg_gray"));
    painter.drawPixmap(rect(), background);
    // Tops and texts are paired by index, so both arrays and the loop's count of 6 must change
    // together. Each text box is 14 rows high: the first covers 62 to 75, around the gain meter's
    // top edge at 68, and the last ends at 179.
    static const int kScaleTops[] = {62, 79, 99, 121, 143, 166};
    static const char* const kScaleTexts[] = {"0", "3", "6", "9", "12", "15"};
    for (int i = 0; i < 6; ++i) {
        (void)UIWidgets::drawText(painter, QRect(QPoint(0, kScaleTops[i]), QPoint(23, kScaleTops[i] + 13)),
                                  QLatin1String(kScaleTexts[i]), 1, QColor(QStringLiteral("#6e6e6e")), 130);
    }
}

}  // namespace ZORVAN
