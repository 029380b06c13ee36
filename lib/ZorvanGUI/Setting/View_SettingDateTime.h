#pragma once

#include "Popup/View_AbstractIncoming.h"
#include "Widget_Picker.h"
#include "Widget_PopupMenu.h"

#include "gui_PAButton.h"

#include <QPointer>
#include <QString>

#include <cstdint>

namespace ZORVAN {

// The date and time page ("View_SettingDateTime", "LayerIncoming"): drum
// pickers for the date and the time, pull-down lists for the date format,
// the time format and the time-zone city, and a summer-time box. OK stores
// the formats, the city and the summer-time flag in
// "/StaticSetup/DateTime:0/...", applies the time zone (through the
// time-zone hook) and, when the user may change the time, sets the clock
// (which the editor leaves alone); Cancel stores nothing. Qt main thread
// only.
class View_SettingDateTime : public View_AbstractIncoming {
    Q_OBJECT
public:
    static constexpr int kFirstYear = 2014;
    static constexpr int kYearCount = 24;
    static constexpr std::uint32_t kTimeFunction = 17;

    // The local date and time as the screen reads it.
    struct LocalTime {
        int year = kFirstYear;
        int month = 1;
        int day = 1;
        int hour = 0;
        int minute = 0;
    };

    View_SettingDateTime(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingDateTime() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;
    HResult onDone() override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult title(QString& out) const override;

    // The format texts; empty outside their ranges.
    static QString dateFormatText(int format);
    static QString timeFormatText(int format);
    // The days of a month (1-12) of a year.
    static int daysInMonth(int year, int month);

    HResult layoutDatePickers();
    HResult fillDayList(int day);
    HResult layoutTimePickers(int format, int hour);
    // The hour the pickers show, 0-23.
    int pickedHour() const;
    HResult updateTimeFormat();
    HResult updateTimeZoneText();
    QString currentCityName() const;

    int dateFormat() const { return m_dateFormat; }
    int timeFormat() const { return m_timeFormat; }
    const QString& timeZoneName() const { return m_timeZoneName; }
    Widget_Picker* picker(const char* name) const;
    Widget_PopupMenu* timeZonePopup() const { return m_timeZonePopup; }
    Widget_PopupMenu* dateFormatPopup() const { return m_dateFormatPopup; }
    Widget_PopupMenu* timeFormatPopup() const { return m_timeFormatPopup; }
    UIWidgets::PAButton* dstCheckbox() const { return m_dstCheckbox; }

public Q_SLOTS:
    void mouseCheckbox(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& consumed);
    void releaseButton(UIWidgets::PAButton* button);
    void selectedTimeZone(int32_t index);
    void selectedDate(int32_t index);
    void selectedDateFormat(int32_t index);
    void selectedTimeFormat(int32_t index);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The local clock (the platform's).
    virtual LocalTime localTime() const;
    // Sets the clock; this program leaves the PC's clock alone.
    virtual void setClock(const LocalTime& time);

private:
    QString readText(std::uint32_t slot) const;

    int m_dateFormat = 0;
    int m_timeFormat = 0;
    int m_shownTimeFormat = 0;
    QString m_timeZoneName = QStringLiteral("Tokyo");
    QPointer<Widget_PopupMenu> m_timeZonePopup;
    QPointer<Widget_PopupMenu> m_dateFormatPopup;
    QPointer<Widget_Picker> m_yearPicker;
    QPointer<Widget_Picker> m_monthPicker;
    QPointer<Widget_Picker> m_dayPicker;
    QPointer<Widget_PopupMenu> m_timeFormatPopup;
    QPointer<Widget_Picker> m_amPmPicker;
    QPointer<Widget_Picker> m_hourPicker;
    QPointer<Widget_Picker> m_minutePicker;
    QPointer<UIWidgets::PAButton> m_dstCheckbox;
};

}  // namespace ZORVAN
