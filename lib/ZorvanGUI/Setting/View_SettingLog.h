#pragma once

#include "LogItemCacheList.h"
#include "View_AbstractSetting.h"

#include "gui_PATable.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>

namespace UIWidgets {
class PAButton;
class PAWidget;
}  // namespace UIWidgets

namespace ZORVAN {

class Widget_ScrollBar;
class ZorvanTable;

// The log screen ("View_SettingLog", "LayerService"): the operation log of
// the data logger, newest first with the message as second key, in a
// scrolling table sortable by time stamp or message; new records appear at
// the next 100 ms poll of the logger's write count. Save writes the shown
// ring as "QZ_<date>_<time>.log" (UTF-8 lines of time stamp, comma and
// message, oldest first): in the editor where the save dialog points (its
// folder remembered for the next dialog), on the console onto the connected
// storage. The file replaces an old one only once completely written: a
// failed save leaves the old file as it was and shows only "Couldn't Write
// File.". Ring 1 (every record) is shown while the bridge thread's
// "DebugState" reads 1, else ring 0 (the operation log). Qt main thread.
class View_SettingLog : public View_AbstractSetting, public UIWidgets::PATable::ICallBack {
    Q_OBJECT
public:
    static constexpr const char* kConnectStatusAddress = "/Status/USBStorage:0/ConnectStatus:0";
    static constexpr const char* kDateFormatAddress = "/StaticSetup/DateTime:0/DateFormat:0";
    static constexpr const char* kTimeFormatAddress = "/StaticSetup/DateTime:0/TimeFormat:0";
    static constexpr int kPollMs = 100;
    static constexpr int kRowHeight = 24;

    enum Tag : int { kTagList = 101, kTagScrollBar = 102, kTagSave = 103, kTagTimeStamp = 104, kTagMessage = 105 };

    View_SettingLog(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SettingLog() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onClose() override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // "LOG".
    HResult title(QString& out) const override;
    HResult focusFirstWidget() override;

    // PATable::ICallBack
    bool isListTable() override { return true; }
    UIWidgets::PATableCell* createCell(UIWidgets::PATable* table, int index, QWidget* parent) override;
    HResult updateCell(UIWidgets::PATable* table, int index, UIWidgets::PATableCell* cell) override;
    HResult destroyCell(UIWidgets::PATable* table, int index, UIWidgets::PATableCell* cell) override;
    int cellExtent(UIWidgets::PATable* table, int index) override;
    HResult setRowSelected(UIWidgets::PATable* table, int row, bool selected) override;
    bool isRowSelected(UIWidgets::PATable* table, int row) override;

    // Writes the shown ring to a file named after the present moment (see
    // above). 0 after a save or a cancelled dialog; 0x80000000 without
    // storage outside the editor; else the failing file step's result.
    [[nodiscard]] HResult saveLogFile();

    // Whether the bridge thread's "DebugState" reads 1.
    static bool isDebugStateOn();
    // The ring the screen shows now (1 with the debug state on).
    static std::int32_t shownRing() { return isDebugStateOn() ? 1 : 0; }

    LogItemCacheList& logList() { return m_logList; }
    ZorvanTable* table() const { return m_table; }
    UIWidgets::PAButton* saveButton() const { return m_saveButton; }
    bool storageReady() const { return m_storageReady; }
    bool isPolling() const { return m_timerId != 0; }

public Q_SLOTS:
    void releasedButtonListHeader(UIWidgets::PAButton* button);
    void releasedButtonSave(UIWidgets::PAButton* button);
    void paintListHeaderButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintListBaseEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

protected:
    void timerEvent(QTimerEvent* event) override;
    // The local date and time a save is named after.
    virtual QDateTime currentLocalTime() const;

private:
    void reload(std::int32_t ring);
    void startPolling();
    void stopPolling();
    bool isStorageReady() const;
    void recomputeStorage();
    std::int32_t formatNumber(const char* address);

    LogItemCacheList m_logList;
    ZorvanTable* m_table = nullptr;
    Widget_ScrollBar* m_scrollBar = nullptr;
    UIWidgets::PAButton* m_saveButton = nullptr;
    QList<UIWidgets::PAButton*> m_headerButtons;
    bool m_storageReady = false;
    int m_timerId = 0;
    std::uint32_t m_shownCounters[2] = {0, 0};
    // The ring the rows were loaded from.
    std::int32_t m_rowsRing = 0;
};

}  // namespace ZORVAN
