/*
 * Lets the user edit time zone, summer time, date and time formats, and the date and time
 * themselves. Edits live in the pickers, the checkbox and a few members until onDone writes the
 * settings to the model. onOpen loads them from the local clock and the bound parameters: slot 0
 * is the date format, slot 1 the time format, slot 2 the city name. Popup choices and model
 * changes both update the members and then call the same layout methods. m_shownTimeFormat records
 * how the hour picker is currently filled, which pickedHour needs to read it correctly.
 */
#include "View_SettingDateTime.h"

#include "Widget_Picker.h"
#include "Widget_PopupMenu.h"
#include "ZorvanWidgetFactory.h"

#include "TempModelData.h"
#include "ZorvanTimeZone.h"
#include "ZorvanUserLevel.h"
#include "gui_PAButton.h"
#include "gui_Painting.h"
#include "os_network.h"
#include "wmsg_WarningManager.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::LabelProperty;

HVariant dtsInt(std::int32_t v) { return HVariant(v); }

// The position in this list is the stored DateFormat value, and layoutDatePickers branches on the
// same numbers.
const char* const kDtsDateFormats[] = {"MM/DD/YYYY", "DD/MM/YYYY", "YYYY/MM/DD"};
// The position is the stored TimeFormat value: 1 means 12-hour throughout this view.
const char* const kDtsTimeFormats[] = {"24-Hour", "12-Hour"};
const char* const kDtsAmPm[] = {"AM", "PM"};
// Not bound to a slot. onOpen and onDone resolve it through a temporary model data object.
constexpr const char* kDtsSummerTime = "/StaticSetup/DateTime:0/SummerTime:0";

ButtonStateProperty dtsPullDown(const char* text)
{
    return {2, false, text, 132, 2,
            {{dtsInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/PullDown/pulldown_bt",
              ":/Common/PullDown/pulldown_bt_handled"},
             {dtsInt(1), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_on",
              ":/Common/Button/bt_on_handled"}},
            0};
}

const ButtonStateProperty kDtsDateFormat = dtsPullDown("DateFormat");
const ButtonStateProperty kDtsTimeFormat = dtsPullDown("TimeFormat");
const ButtonStateProperty kDtsTimeZone = {2, false, "TimeZone", 132, 1,
                                          {{dtsInt(0), 13, "#dadada", nullptr, nullptr, 3,
                                            ":/Common/PullDown/pulldown_bt", ":/Common/PullDown/pulldown_bt_handled"},
                                           {dtsInt(0), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
                                          0};
const ButtonStateProperty kDtsCheckbox = {
    0, false, "", 132, 2,
    {{dtsInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_checkbox_off",
      ":/Common/Button/bt_checkbox_off_handled"},
     {dtsInt(1), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_checkbox_on",
      ":/Common/Button/bt_checkbox_on_handled"}},
    0};
const LabelProperty kDtsDstLabel = {false, 12, "#bebebe", 0x81, "DST (+1:00)", dtsInt(0), 1, "transparent"};
const LabelProperty kDtsTimeLabel = {false, 12, "#bebebe", 132, "Time", dtsInt(0), 1, "transparent"};
const LabelProperty kDtsDateLabel = {false, 12, "#bebebe", 132, "Date", dtsInt(0), 1, "transparent"};

#define DTS_NONE nullptr, nullptr, nullptr

// The names become object names: the constructor finds the buttons by them, and releaseButton and
// the layout methods compare or look up the same strings. A rename here has to be made there too.
const ZorvanWidgetDescriptor kDtsTable[] = {
    {kZwButton, "DateFormat", 0, 134, 148, 192, 42, DTS_NONE, true, false, false, nullptr, nullptr, &kDtsDateFormat,
     nullptr},
    {kZwButton, "TimeFormat", 0, 474, 148, 192, 42, DTS_NONE, true, false, false, nullptr, nullptr, &kDtsTimeFormat,
     nullptr},
    {kZwButton, "TimeZone", 0, 310, 71, 180, 42, DTS_NONE, true, false, false, nullptr, nullptr, &kDtsTimeZone,
     nullptr},
    {kZwButton, "DSTCheckbox", 0, 524, 73, 40, 40, DTS_NONE, true, false, false, nullptr, nullptr, &kDtsCheckbox,
     nullptr},
    {kZwLabel, "DSTLabel", 0, 564, 73, 112, 40, DTS_NONE, true, false, false, nullptr, nullptr, &kDtsDstLabel,
     nullptr},
    {kZwLabel, nullptr, 0, 523, 124, 91, 24, DTS_NONE, false, false, false, nullptr, nullptr, &kDtsTimeLabel,
     nullptr},
    {kZwLabel, nullptr, 0, 183, 124, 91, 24, DTS_NONE, false, false, false, nullptr, nullptr, &kDtsDateLabel,
     nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, DTS_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

#undef DTS_NONE

// Both ends are included: 1 to 3 gives "1", "2", "3". The list is empty when last is below first.
QStringList dtsNumbers(int first, int last)
{
    QStringList items;
    for (int n = first; n <= last; ++n) {
        items << QString::number(n);
    }
    return items;
}

const QSize kDtsCell(70, 40);
constexpr int kDtsPickerY = 205;

}  // namespace

View_SettingDateTime::View_SettingDateTime(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractIncoming(info, parent)
{
    // The view takes its fixed size from its layer, and keeps the default size when the info, GUI
    // system or layer is not there.
    if (info != nullptr && guiSystem() != nullptr) {
        const UIWidgets::ViewLayer* l = guiSystem()->layer(info->layerName());
        if (l != nullptr && !l->isNull()) {
            setFixedSize(l->rect().width(), l->rect().height());
        }
    }
    setObjectName(QStringLiteral("View_SettingDateTime"));
    (void)setTitle(QStringLiteral(":/Setting/Background/stt_ttl_time"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kDtsTable);

    // The x given here is provisional. layoutDatePickers and layoutTimePickers move the pickers
    // once the formats are known.
    auto makePicker = [this](const char* name, int x, const QStringList& items) {
        auto* p = new Widget_Picker(this);
        p->setObjectName(QLatin1String(name));
        (void)p->setup(QRect(x, kDtsPickerY, 70, 200), kDtsCell, items, 0);
        return p;
    };
    // The minutes 0 to 59 are repeated seven times, 420 rows in all, so the user can roll past 59
    // into 0. onOpen starts in the fourth copy, with three copies on either side.
    QStringList minutes;
    for (int r = 0; r < 7; ++r) {
        minutes << dtsNumbers(0, 59);
    }
    m_yearPicker = makePicker("Year", 0, dtsNumbers(kFirstYear, kFirstYear + kYearCount - 1));
    m_monthPicker = makePicker("Month", 0, dtsNumbers(1, 12));
    // The day and hour lists start empty, because their contents depend on the month and on the
    // time format. onOpen fills them.
    m_dayPicker = makePicker("Day", 0, QStringList());
    m_hourPicker = makePicker("Hour", 432, QStringList());
    m_minutePicker = makePicker("Minute", 502, minutes);
    m_amPmPicker = makePicker("AMPM", 572, QStringList{QLatin1String(kDtsAmPm[0]), QLatin1String(kDtsAmPm[1])});
    for (Widget_Picker* p : {m_yearPicker.data(), m_monthPicker.data(), m_dayPicker.data()}) {
        (void)connect(p, &Widget_Picker::selected, this, &View_SettingDateTime::selectedDate);
    }

    (void)setParameterName(QStringLiteral("/StaticSetup/DateTime:0/DateFormat:0"), 0, false);
    (void)setParameterName(QStringLiteral("/StaticSetup/DateTime:0/TimeFormat:0"), 1, false);
    (void)setParameterName(QStringLiteral("/StaticSetup/DateTime:0/CityName:0"), 2, false);

    if (auto* zone = findChild<UIWidgets::PAButton*>(QStringLiteral("TimeZone"))) {
        (void)connect(zone, &UIWidgets::PAButton::released, this, &View_SettingDateTime::releaseButton);
        // The popup lists cities in the order of the time zone table, so a popup index is also a
        // table index. With no cities no popup is made, and releaseButton then ignores the button.
        if (getTimeZoneCityCount() > 0) {
            QStringList cities;
            for (std::uint32_t i = 0; i < getTimeZoneCityCount(); ++i) {
                cities << QString::fromUtf8(getTimeZoneCityName(i));
            }
            m_timeZonePopup = new Widget_PopupMenu(this, QRect(250, 110, 300, 292), cities, -1);
            (void)m_timeZonePopup->setNozzle(1, -1);
            m_timeZonePopup->hide();
            (void)connect(m_timeZonePopup, &Widget_PopupMenu::selected, this, &View_SettingDateTime::selectedTimeZone);
        }
    }
    if (auto* date = findChild<UIWidgets::PAButton*>(QStringLiteral("DateFormat"))) {
        (void)connect(date, &UIWidgets::PAButton::released, this, &View_SettingDateTime::releaseButton);
        const QRect g = date->geometry();
        // The menu opens directly under its button: y 148 plus height 42 puts its top at 190.
        m_dateFormatPopup = new Widget_PopupMenu(this, QRect(g.x(), g.y() + g.height(), g.width(), 172),
                                                 kDtsDateFormats, 3, 0);
        (void)m_dateFormatPopup->setNozzle(1, -1);
        m_dateFormatPopup->hide();
        (void)connect(m_dateFormatPopup, &Widget_PopupMenu::selected, this, &View_SettingDateTime::selectedDateFormat);
    }
    if (auto* time = findChild<UIWidgets::PAButton*>(QStringLiteral("TimeFormat"))) {
        (void)connect(time, &UIWidgets::PAButton::released, this, &View_SettingDateTime::releaseButton);
        const QRect g = time->geometry();
        m_timeFormatPopup = new Widget_PopupMenu(this, QRect(g.x(), g.y() + g.height(), g.width(), 132),
                                                 kDtsTimeFormats, 2, 0);
        (void)m_timeFormatPopup->setNozzle(1, -1);
        m_timeFormatPopup->hide();
        (void)connect(m_timeFormatPopup, &Widget_PopupMenu::selected, this, &View_SettingDateTime::selectedTimeFormat);
    }
    m_dstCheckbox = findChild<UIWidgets::PAButton*>(QStringLiteral("DSTCheckbox"));
    if (auto* label = findChild<UIWidgets::PAWidget*>(QStringLiteral("DSTLabel"))) {
        (void)connect(label, &UIWidgets::PAWidget::delegateMouseEvent, this, &View_SettingDateTime::mouseCheckbox);
    }
}

View_SettingDateTime::~View_SettingDateTime() = default;

// Gives an empty string for a format outside 0 to 2.
QString View_SettingDateTime::dateFormatText(int format)
{
    return format >= 0 && format < 3 ? QLatin1String(kDtsDateFormats[format]) : QString();
}

QString View_SettingDateTime::timeFormatText(int format)
{
    return format >= 0 && format < 2 ? QLatin1String(kDtsTimeFormats[format]) : QString();
}

// Gregorian rule: 2024 and 2000 have 29 days in February, 1900 has 28. A month outside 1 to 12
// gives 31, which also keeps the table index in range.
int View_SettingDateTime::daysInMonth(int year, int month)
{
    static const int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 31;
    }
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) {
        return 29;
    }
    return kLengths[month - 1];
}

Widget_Picker* View_SettingDateTime::picker(const char* name) const
{
    return findChild<Widget_Picker*>(QLatin1String(name));
}

View_SettingDateTime::LocalTime View_SettingDateTime::localTime() const
{
    LocalTime t;
    // Weekday and second are asked for only because the call returns them; the view does not use
    // them.
    int weekday = 0;
    int second = 0;
    (void)os_getLocalTime(&t.year, &t.month, &t.day, &weekday, &t.hour, &t.minute, &second);
    return t;
}

void View_SettingDateTime::setClock(const LocalTime& /*time*/) {}

// Returns an empty string when the slot cannot be read or holds no text. The text is copied into
// the QString while v still exists.
QString View_SettingDateTime::readText(std::uint32_t slot) const
{
    HVariant v;
    if (hlib_failed(value(v, slot)) || v.toString() == nullptr) {
        return QString();
    }
    return QString::fromUtf8(v.toString());
}

// Tokyo stands in only when slot 2 has no model data. A bound slot that cannot be read gives an
// empty name instead.
QString View_SettingDateTime::currentCityName() const
{
    return modelData(2) != nullptr ? readText(2) : QStringLiteral("Tokyo");
}

// Orders the three date pickers from left to right by the date format and puts the format's name
// on the button. Values other than 1 and 2 are laid out as month, day, year, and the button text
// falls back to format 0 in the same way.
HResult View_SettingDateTime::layoutDatePickers()
{
    Widget_Picker* order[3] = {m_monthPicker, m_dayPicker, m_yearPicker};
    if (m_dateFormat == 1) {
        order[0] = m_dayPicker;
        order[1] = m_monthPicker;
    } else if (m_dateFormat == 2) {
        order[0] = m_yearPicker;
        order[1] = m_monthPicker;
        order[2] = m_dayPicker;
    }
    // The columns are 87 pixels apart: 70 for a picker and 17 for the gap.
    const int xs[3] = {106, 193, 280};
    for (int i = 0; i < 3; ++i) {
        if (order[i] != nullptr) {
            order[i]->move(xs[i], kDtsPickerY);
        }
    }
    if (auto* button = findChild<UIWidgets::PAButton*>(QStringLiteral("DateFormat"))) {
        button->setText(dateFormatText(m_dateFormat == 1 || m_dateFormat == 2 ? m_dateFormat : 0));
        button->update();
    }
    return 0;
}

// Rebuilds the day list for the picked year and month and selects day, counted from 1. A negative
// day keeps the one now picked. Year and month must be set in their pickers beforehand, since the
// length comes from there.
HResult View_SettingDateTime::fillDayList(int day)
{
    if (m_dayPicker == nullptr) {
        return 0x80000000u;
    }
    const int year = kFirstYear + (m_yearPicker != nullptr ? m_yearPicker->currentIndex() : 0);
    const int month = m_monthPicker != nullptr ? m_monthPicker->currentIndex() + 1 : 1;
    // The current day is read before setItems replaces the list and starts it at index 0.
    if (day < 0) {
        day = m_dayPicker->currentIndex() + 1;
    }
    // A day past the end moves to the last one: with the 31st picked, a change to April gives n =
    // 30 and index 29.
    const int n = daysInMonth(year, month);
    (void)m_dayPicker->setItems(dtsNumbers(1, n), 0);
    (void)m_dayPicker->setCurrentIndex(std::max(1, std::min(day, n)) - 1, false);
    return 0;
}

// Positions the time pickers for the format and selects hour, which is given as 0 to 23 in both
// formats. Nothing is changed unless all three pickers exist.
HResult View_SettingDateTime::layoutTimePickers(int format, int hour)
{
    if (m_amPmPicker == nullptr || m_hourPicker == nullptr || m_minutePicker == nullptr) {
        return 0x80000000u;
    }
    int index = hour;
    QStringList items;
    if (format == 1) {
        (void)m_amPmPicker->setCurrentIndex(hour >= 12 ? 1 : 0, false);
        m_hourPicker->move(448, kDtsPickerY);
        m_minutePicker->move(535, kDtsPickerY);
        m_amPmPicker->move(622, kDtsPickerY);
        m_amPmPicker->show();
        items = dtsNumbers(1, 12);
        // The 12-hour list runs from 1 to 12, so 12 sits at index 11. Hour 0 gives index 11 with
        // AM, hour 12 index 11 with PM, and hour 13 index 0 with PM.
        index = hour > 12 ? hour - 12 : hour;
        index = index == 0 ? 11 : index - 1;
    } else {
        m_hourPicker->move(491, kDtsPickerY);
        m_minutePicker->move(578, kDtsPickerY);
        m_amPmPicker->hide();
        items = dtsNumbers(0, 23);
    }
    (void)m_hourPicker->setItems(items, 0);
    (void)m_hourPicker->setCurrentIndex(index, false);
    // Set last, so that until then pickedHour reads the hour by the earlier layout.
    m_shownTimeFormat = format;
    return 0;
}

// Turns the pickers back into an hour from 0 to 23, the reverse of layoutTimePickers. It goes by
// m_shownTimeFormat, not m_timeFormat, because the wanted format may already have changed while
// the list is still the old one.
int View_SettingDateTime::pickedHour() const
{
    if (m_hourPicker == nullptr || m_amPmPicker == nullptr) {
        return 0;
    }
    const int i = m_hourPicker->currentIndex();
    if (m_shownTimeFormat != 1) {
        return i;
    }
    // Index 11 shows 12 and becomes (11 + 1) % 12 = 0, so 12 AM gives 0 and 12 PM gives 12. Index
    // 0 with PM gives 13.
    return (i + 1) % 12 + (m_amPmPicker->currentIndex() == 1 ? 12 : 0);
}

HResult View_SettingDateTime::updateTimeFormat()
{
    // pickedHour is evaluated before the layout changes, so the picked hour survives the switch:
    // 15 in the 24-hour list becomes 3 PM. When the layout already fits, the pickers are left
    // alone and only the button text is set.
    if (m_timeFormat != m_shownTimeFormat) {
        (void)layoutTimePickers(m_timeFormat, pickedHour());
    }
    if (auto* button = findChild<UIWidgets::PAButton*>(QStringLiteral("TimeFormat"))) {
        button->setText(timeFormatText(m_timeFormat == 1 ? 1 : 0));
        button->update();
    }
    return 0;
}

HResult View_SettingDateTime::updateTimeZoneText()
{
    if (auto* button = findChild<UIWidgets::PAButton*>(QStringLiteral("TimeZone"))) {
        // Only the button text is shortened. m_timeZoneName keeps the full name, which onDone
        // writes and releaseButton looks up.
        button->setText(UIWidgets::elideText(m_timeZoneName, 13, 130, QStringLiteral("..")));
        button->update();
    }
    return 0;
}

// Loads the draft values anew on each opening, so edits left from an earlier opening are dropped.
// The order matters: year and month go in before fillDayList, which takes the month's length from
// their pickers.
HResult View_SettingDateTime::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractIncoming::onOpen(rect, args);
    const LocalTime now = localTime();
    if (m_yearPicker != nullptr) {
        (void)m_yearPicker->setCurrentIndex(std::max(0, std::min(now.year - kFirstYear, kYearCount - 1)), false);
    }
    if (m_monthPicker != nullptr) {
        (void)m_monthPicker->setCurrentIndex(std::max(0, std::min(now.month - 1, 11)), false);
    }
    (void)fillDayList(now.day);
    m_timeZoneName = currentCityName();
    m_dateFormat = modelData(0) != nullptr ? intValue(0) : 0;
    m_timeFormat = modelData(1) != nullptr ? intValue(1) : 0;
    (void)layoutTimePickers(m_timeFormat, now.hour);
    // 180 is three copies of 60, which lands in the middle copy: minute 25 selects row 205.
    if (m_minutePicker != nullptr) {
        (void)m_minutePicker->setCurrentIndex(now.minute + 180, false);
    }
    if (m_dstCheckbox != nullptr) {
        // When the parameter cannot be resolved, the checkbox starts unticked.
        ModelFramework::TempModelData data;
        bool on = false;
        if (!hlib_failed(resolveParameter(data, QLatin1String(kDtsSummerTime))) && data.isValid()) {
            on = data.getValue().toInt() != 0;
        }
        (void)m_dstCheckbox->setState(on ? 1 : 0, false);
    }
    return result;
}

// Brings the picker order and button texts in line with the draft. The time pickers were laid out
// in onOpen, so updateTimeFormat moves them only if the format has changed since.
HResult View_SettingDateTime::onRefresh()
{
    (void)View_AbstractIncoming::onRefresh();
    (void)layoutDatePickers();
    (void)updateTimeFormat();
    (void)updateTimeZoneText();
    return 0;
}

HResult View_SettingDateTime::onClose()
{
    // Some popups may not exist, because each is made only when its button was found and, for the
    // time zone, when there are cities.
    for (Widget_PopupMenu* popup : {m_timeZonePopup.data(), m_dateFormatPopup.data(), m_timeFormatPopup.data()}) {
        if (popup != nullptr) {
            popup->hide();
        }
    }
    return View_AbstractIncoming::onClose();
}

// Writes the draft values back and closes the view. Slots without model data are skipped. City,
// summer time and both formats are written before the permission check, which covers only the
// picked date and time.
HResult View_SettingDateTime::onDone()
{
    if (modelData(2) != nullptr) {
        const QByteArray name = m_timeZoneName.toUtf8();
        (void)setValue(HVariant(name.constData(), name.size() + 1), 2);
    }
    const bool dst = m_dstCheckbox != nullptr && m_dstCheckbox->state() == 1;
    const QByteArray city = m_timeZoneName.toUtf8();
    (void)setTimeZone(city.constData(), dst);
    {
        ModelFramework::TempModelData data;
        if (!hlib_failed(resolveParameter(data, QLatin1String(kDtsSummerTime))) && data.isValid()) {
            (void)data.setValue(HVariant(std::int32_t(dst ? 1 : 0)));
        }
    }
    if (modelData(0) != nullptr) {
        (void)setValue(HVariant(std::int32_t(m_dateFormat)), 0);
    }
    if (modelData(1) != nullptr) {
        (void)setValue(HVariant(std::int32_t(m_timeFormat)), 1);
    }
    LocalTime picked;
    picked.year = kFirstYear + (m_yearPicker != nullptr ? m_yearPicker->currentIndex() : 0);
    picked.month = m_monthPicker != nullptr ? m_monthPicker->currentIndex() + 1 : 1;
    picked.day = m_dayPicker != nullptr ? m_dayPicker->currentIndex() + 1 : 1;
    picked.hour = pickedHour();
    // Folds the seven copies back to one hour: row 205 gives minute 25.
    picked.minute = m_minutePicker != nullptr ? m_minutePicker->currentIndex() % 60 : 0;
    if (ZorvanUserLevelFacade().isFunctionPermitted(kTimeFunction, 0)) {
        setClock(picked);
    } else {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
    }
    return closeSelf();
}

// A change in the model replaces the user's unsaved choice for that setting and updates its
// display. The base class handles the event first, and its result is returned.
HResult View_SettingDateTime::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = View_AbstractIncoming::modelValueChangedEvent(slot, data);
    switch (slot) {
    case 0:
        m_dateFormat = data.getValue().toInt();
        (void)layoutDatePickers();
        break;
    case 1:
        m_timeFormat = data.getValue().toInt();
        (void)updateTimeFormat();
        break;
    case 2:
        m_timeZoneName = currentCityName();
        (void)updateTimeZoneText();
        break;
    default: break;
    }
    return result;
}

HResult View_SettingDateTime::title(QString& out) const
{
    out = QStringLiteral("TIME");
    return 0;
}

// Serves the three pull-down buttons and tells them apart by object name. The matching popup is
// set to the draft value before it opens, so it shows what is chosen now, not what the model
// holds.
void View_SettingDateTime::releaseButton(UIWidgets::PAButton* button)
{
    if (button == nullptr) {
        return;
    }
    const QString name = button->objectName();
    if (name == QLatin1String("TimeZone") && m_timeZonePopup != nullptr) {
        const QByteArray city = m_timeZoneName.toUtf8();
        (void)m_timeZonePopup->setCurrentIndex(findTimeZoneCity(city.constData()));
        (void)m_timeZonePopup->popup(true);
    } else if (name == QLatin1String("DateFormat") && m_dateFormatPopup != nullptr) {
        (void)m_dateFormatPopup->setCurrentIndex(m_dateFormat);
        (void)m_dateFormatPopup->popup(false);
    } else if (name == QLatin1String("TimeFormat") && m_timeFormatPopup != nullptr) {
        (void)m_timeFormatPopup->setCurrentIndex(m_timeFormat);
        (void)m_timeFormatPopup->popup(false);
    }
}

void View_SettingDateTime::selectedTimeZone(int32_t index)
{
    // An index of -1 turns into 4294967295 in this cast. A null name leaves the chosen city
    // unchanged.
    const char* name = getTimeZoneCityName(static_cast<std::uint32_t>(index));
    if (name == nullptr) {
        return;
    }
    m_timeZoneName = QString::fromUtf8(name);
    (void)updateTimeZoneText();
}

void View_SettingDateTime::selectedDate(int32_t /*index*/)
{
    // The pickers share this slot, so sender() tells which one moved. Only year and month can
    // change the month's length; a day pick leaves the list as it is.
    QObject* from = sender();
    if (from != nullptr && (from == m_yearPicker || from == m_monthPicker)) {
        (void)fillDayList(-1);
    }
}

// Changes only the draft and the layout. The parameter is written in onDone.
void View_SettingDateTime::selectedDateFormat(int32_t index)
{
    m_dateFormat = index;
    (void)layoutDatePickers();
}

void View_SettingDateTime::selectedTimeFormat(int32_t index)
{
    m_timeFormat = index;
    (void)updateTimeFormat();
}

// Makes the DST label act as part of the checkbox by passing its press and release on. The event
// counts as consumed even when there is no checkbox.
void View_SettingDateTime::mouseCheckbox(UIWidgets::PAWidget& /*widget*/, QMouseEvent& event, bool& consumed)
{
    consumed = true;
    if (m_dstCheckbox == nullptr) {
        return;
    }
    // Qt sends a double-click event in place of the second press, so it is treated as a press;
    // otherwise the second release would come without one.
    if (event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick) {
        (void)m_dstCheckbox->pressExternal();
    } else if (event.type() == QEvent::MouseButtonRelease) {
        (void)m_dstCheckbox->releaseExternal();
    }
}

// Draws the frames behind the pickers after the base class has painted. Each frame starts 16
// pixels left of its first picker: 90 against 106 for the date, 432 against 448 for 12-hour and
// 475 against 491 for 24-hour. A change to the picker positions needs the same change here.
void View_SettingDateTime::paintEvent(QPaintEvent* event)
{
    View_AbstractIncoming::paintEvent(event);
    QPainter painter(this);
    (void)UIWidgets::drawPixmap(painter, QPoint(90, 205), QStringLiteral(":/Setting/Time/time_picker_bg_x3"));
    if (m_timeFormat == 1) {
        (void)UIWidgets::drawPixmap(painter, QPoint(432, 205), QStringLiteral(":/Setting/Time/time_picker_bg_x3"));
    } else {
        (void)UIWidgets::drawPixmap(painter, QPoint(475, 205), QStringLiteral(":/Setting/Time/time_picker_bg_x2"));
    }
}

}  // namespace ZORVAN
