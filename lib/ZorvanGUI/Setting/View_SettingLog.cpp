/*
 * Shows the logger's records in a sortable table, keeps it current with a timer and exports the
 * log to a text file. The view is the table's delegate: m_logList holds the records, and the cells
 * are given pointers to them, so each update or sort is followed by a refresh of the visible
 * cells. Each timer tick compares the ring's write count with the one last shown and calls reload
 * only on a difference. Polling runs from onOpen to onClose and pauses during a save. The export
 * reads the ring into a separate list, so the order on screen does not affect the file.
 */
#include "View_SettingLog.h"

#include "LogExportFile.h"
#include "Widget_LogListCell.h"
#include "Widget_ScrollBar.h"
#include "ZorvanGUISystem.h"
#include "ZorvanProductInfo.h"
#include "ZorvanTable.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "AbstractThread.h"
#include "ThreadRepository.h"
#include "TempModelData.h"
#include "fsw.h"
#include "fsw_failure.h"
#include "gui_PAButton.h"
#include "gui_Painting.h"
#include "wmsg_WarningManager.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPainter>
#include <QTimerEvent>

#include <new>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;

HVariant vslInt(std::int32_t v) { return HVariant(v); }

const FaceProperty kVslTitleArea = {vslInt(0), 2, ":/Setting/Log/log_ttl_area_bg"};
const FaceProperty kVslListBase = {vslInt(0), 1, "lightgray"};
const FaceProperty kVslShadeBottom = {vslInt(0), 2, ":/Setting/Log/log_shade_btm"};
const FaceProperty kVslShadeTop = {vslInt(0), 2, ":/Setting/Log/log_ttl_shade_top"};
// The header buttons paint themselves (paintListHeaderButton): one plain
// face each.
const ButtonStateProperty kVslTimeStampHeader = {
    2, false, "Time Stamp", 129, 1,
    {{vslInt(0), 12, "#9CA815", nullptr, nullptr, 0, nullptr, nullptr},
     {vslInt(0), 0, "white", nullptr, nullptr, 0, nullptr, nullptr}},
    0};
const ButtonStateProperty kVslMessageHeader = {
    2, false, "Message", 129, 1,
    {{vslInt(0), 12, "#9CA815", nullptr, nullptr, 0, nullptr, nullptr},
     {vslInt(0), 0, "white", nullptr, nullptr, 0, nullptr, nullptr}},
    0};
const ButtonStateProperty kVslSave = {
    0, false, "Save", 132, 1,
    {{vslInt(0), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
     {vslInt(0), 0, "white", nullptr, nullptr, 0, nullptr, nullptr}},
    0};
const ScrollBarProperty kVslScrollBar = {
    nullptr, 2, {vslInt(0), 0, nullptr}, {vslInt(0), 1, "#303236"}, -1, 0, true, 1.0f,
    {vslInt(0), 0, "white", nullptr, nullptr, 1, "#8a9099", nullptr}, 0};

#define VSL_NONE nullptr, nullptr, nullptr

// The constructor finds the working widgets by tag and the shades by name. Positions depend on
// each other: the list ends at x 40 + 718 = 758, where the scroll bar starts, and ShadeBottom ends
// at y 347 + 8 = 355, the list's lower edge (115 + 240), so it lies over the last 8 rows of
// pixels.
const ZorvanWidgetDescriptor kVslTable[] = {
    {kZwBase, nullptr, 0, 0, 74, 800, 41, VSL_NONE, false, false, true, nullptr, nullptr, &kVslTitleArea, nullptr},
    {kZwButton, "TitleTimeStamp", View_SettingLog::kTagTimeStamp, 40, 76, 190, 39, VSL_NONE, true, false, true,
     nullptr, nullptr, &kVslTimeStampHeader, nullptr},
    {kZwButton, "TitleComment", View_SettingLog::kTagMessage, 232, 76, 528, 39, VSL_NONE, true, false, true, nullptr,
     nullptr, &kVslMessageHeader, nullptr},
    {kZwButton, "Save", View_SettingLog::kTagSave, 328, 367, 144, 42, VSL_NONE, true, false, false, nullptr, nullptr,
     &kVslSave, nullptr},
    {kZwBase, "LogView_LogList", View_SettingLog::kTagList, 40, 115, 718, 240, VSL_NONE, true, false, true, nullptr,
     nullptr, &kVslListBase, nullptr},
    {kZwScrollBar, "LogView_ScrollBar", View_SettingLog::kTagScrollBar, 758, 115, 23, 240, VSL_NONE, true, false, true,
     nullptr, nullptr, &kVslScrollBar, nullptr},
    {kZwBase, "ShadeBottom", 0, 0, 347, 800, 8, VSL_NONE, false, false, false, nullptr, nullptr, &kVslShadeBottom,
     nullptr},
    {kZwBase, "ShadeTop", 0, 0, 76, 800, 9, VSL_NONE, false, false, false, nullptr, nullptr, &kVslShadeTop, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, VSL_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

#undef VSL_NONE

// Decides where an export goes: the editor asks for a file name, other application types write to
// the storage path.
bool vslIsEditor()
{
    return ZorvanProductInfo::getInstance().getApplicationType() == ZorvanProductInfo::kAppEditor;
}

}  // namespace

// Builds the widgets, then wires them up in steps that depend on each other. A missing list base,
// table or header ends the set-up early, so the other methods test m_table and m_saveButton before
// using them.
View_SettingLog::View_SettingLog(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractSetting(info, parent), m_logList(0, 0, 0)
{
    setObjectName(QStringLiteral("View_SettingLog"));
    installEventFilter(this);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kVslTable);
    (void)setTitle(QStringLiteral(":/Setting/Background/stt_ttl_log"));

    // Looks at direct children only, so a tag used deeper inside one of the widgets cannot be
    // picked up by mistake. Returns null when no child has the tag.
    auto tagged = [this](int tag) -> UIWidgets::PAWidget* {
        for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (static_cast<int>(w->tag()) == tag) {
                return w;
            }
        }
        return nullptr;
    };
    UIWidgets::PAWidget* listBase = tagged(kTagList);
    if (listBase == nullptr) {
        return;
    }
    // The last argument makes this view the delegate that creates, updates and destroys the cells.
    m_table = new (std::nothrow) ZorvanTable(listBase, 2, static_cast<int>(m_logList.rows.size()), this);
    if (m_table == nullptr) {
        return;
    }
    m_table->setGeometry(listBase->rect());
    (void)connect(m_table, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SettingLog::paintListBaseEvent);
    (void)m_table->setStepSize(kRowHeight);
    // Clicks give the table keyboard focus; the event filters installed here and below send
    // presses on the other watched widgets to it as well.
    m_table->setFocusPolicy(Qt::ClickFocus);
    m_table->installEventFilter(this);
    m_scrollBar = qobject_cast<Widget_ScrollBar*>(tagged(kTagScrollBar));
    if (m_scrollBar != nullptr) {
        (void)m_scrollBar->setBuddy(m_table);
        m_scrollBar->installEventFilter(this);
    }
    // Stops at the first missing header. The size test after the loop then leaves out the Save
    // button, the storage status and the default sort keys.
    for (const int tag : {kTagTimeStamp, kTagMessage}) {
        auto* header = qobject_cast<UIWidgets::PAButton*>(tagged(tag));
        if (header == nullptr) {
            break;
        }
        (void)connect(header, &UIWidgets::PAButton::released, this, &View_SettingLog::releasedButtonListHeader);
        (void)connect(header, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SettingLog::paintListHeaderButton);
        m_headerButtons.append(header);
        header->installEventFilter(this);
    }
    if (m_headerButtons.size() < 2) {
        return;
    }
    m_saveButton = qobject_cast<UIWidgets::PAButton*>(tagged(kTagSave));
    if (m_saveButton != nullptr) {
        // Stays disabled until a timer tick finds both records and usable storage.
        m_saveButton->setEnabled(false);
        (void)connect(m_saveButton, &UIWidgets::PAButton::released, this, &View_SettingLog::releasedButtonSave);
    }
    (void)setParameterName(QLatin1String(kConnectStatusAddress), 0, true);
    for (QWidget* shade : {findChild<QWidget*>(QStringLiteral("ShadeTop"), Qt::FindDirectChildrenOnly),
                           findChild<QWidget*>(QStringLiteral("ShadeBottom"), Qt::FindDirectChildrenOnly)}) {
        if (shade != nullptr) {
            // The shades overlap the list and the header buttons, so without this they would catch
            // presses meant for what lies beneath.
            shade->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    // Newest first, the message breaking ties.
    (void)m_logList.pushSortKey(LogItemCacheList::ColumnMessage, false);
    (void)m_logList.pushSortKey(LogItemCacheList::ColumnTime, true);
}

View_SettingLog::~View_SettingLog()
{
    stopPolling();
    // The table asks this view for its cells until it goes.
    delete m_table;
    m_table = nullptr;
}

// A missing or null GUIBridge thread, a failed query and any value other than 1 all read as off.
bool View_SettingLog::isDebugStateOn()
{
    TMS::AbstractThread* bridge = TMS::findThread("GUIBridge");
    if (bridge == nullptr || bridge->isNull()) {
        return false;
    }
    HVariant v;
    return !hlib_failed(bridge->getSystemInfo(&v, "DebugState", 0)) && v.toInt() == 1;
}

// Slot 0 holds the connect status. An unbound slot and the values 0 and 1 mean not ready; 2 and
// above mean ready.
bool View_SettingLog::isStorageReady() const { return modelData(0) != nullptr && intValue(0) > 1; }

// Caches the answer for timerEvent and saveLogFile. The editor does not depend on the connect
// status, so it always counts as ready.
void View_SettingLog::recomputeStorage() { m_storageReady = vslIsEditor() || isStorageReady(); }

void View_SettingLog::reload(std::int32_t ring)
{
    if (m_table == nullptr) {
        return;
    }
    // Taken before the cell count changes and put back last, so that a refresh leaves the list
    // where the user had scrolled it.
    const int offset = m_table->offsetValue();
    // Lets timerEvent notice that the rows on screen came from a different ring than the one now
    // wanted.
    m_rowsRing = ring;
    (void)m_logList.update(ring);
    (void)m_logList.sort();
    (void)m_table->setCellCount(static_cast<int>(m_logList.rows.size()));
    // Rows that stay in view show their new records.
    (void)m_table->updateVisibleCells();
    m_table->setOffsetValue(offset);
}

void View_SettingLog::startPolling()
{
    // Makes repeated calls harmless: a second timer would overwrite the id and could no longer be
    // killed.
    if (m_timerId == 0) {
        m_timerId = startTimer(kPollMs, Qt::CoarseTimer);
    }
}

void View_SettingLog::stopPolling()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        // Zero means no timer. Without the reset, startPolling would take the dead timer for a
        // running one and polling would not resume.
        m_timerId = 0;
    }
}

HResult View_SettingLog::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractSetting::onOpen(rect, args);
    if (m_table != nullptr) {
        const std::int32_t ring = shownRing();
        // The count is read before the records. A record written in between then makes the next
        // tick reload once more, whereas the opposite order could leave it unseen.
        m_shownCounters[ring] = m_logList.getWriteCount(ring);
        reload(ring);
    }
    // Brings the cached state up to date before the first tick uses it to set the Save button.
    recomputeStorage();
    startPolling();
    return result;
}

HResult View_SettingLog::onClose()
{
    // Stopped before the base class closes the view, so no tick reloads a closed screen.
    stopPolling();
    return View_AbstractSetting::onClose();
}

void View_SettingLog::timerEvent(QTimerEvent* event)
{
    // Timers started by a base class arrive here too and have to be passed on.
    if (event->timerId() != m_timerId || m_timerId == 0) {
        View_AbstractSetting::timerEvent(event);
        return;
    }
    const std::int32_t ring = shownRing();
    const std::uint32_t counter = m_logList.getWriteCount(ring);
    // Set ahead of the early return below, because the storage can come or go while the log itself
    // stays the same.
    if (m_saveButton != nullptr) {
        m_saveButton->setEnabled(!m_logList.rows.empty() && m_storageReady);
    }
    // A switch of rings reloads even when the other ring has not grown
    // since it was last shown.
    if ((counter == m_shownCounters[ring] && ring == m_rowsRing) || m_table == nullptr) {
        return;
    }
    reload(ring);
    // Stores the count read before the reload, not a fresh one. Example: 40 was shown and 42 is
    // read now; if a record arrives during the reload and makes it 43, the stored 42 differs at
    // the next tick and the list reloads again.
    m_shownCounters[ring] = counter;
    update();
}

HResult View_SettingLog::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    (void)View_AbstractSetting::modelValueChangedEvent(slot, data);
    // Only the cached flag changes here; the Save button follows at the next tick.
    if (slot == 0) {
        recomputeStorage();
    }
    return 0;
}

bool View_SettingLog::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the view, the table, the scroll bar or a header moves the focus to the table. The
    // event is not swallowed, so the pressed widget still gets it unless the base class filters it
    // out.
    if (event->type() == QEvent::MouseButtonPress && m_table != nullptr) {
        m_table->setFocus(Qt::OtherFocusReason);
    }
    return View_AbstractSetting::eventFilter(watched, event);
}

HResult View_SettingLog::title(QString& out) const
{
    out = QStringLiteral("LOG");
    return 0;
}

HResult View_SettingLog::focusFirstWidget()
{
    // Fails without touching the focus when another view is current, so a view in the background
    // cannot take the keyboard.
    if (!isCurrentView() || m_table == nullptr) {
        return 0x80000000u;
    }
    m_table->setFocus(Qt::OtherFocusReason);
    return 0;
}

// ---------------------------------------------------------------------------
// Table

UIWidgets::PATableCell* View_SettingLog::createCell(UIWidgets::PATable* /*table*/, int index, QWidget* parent)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_logList.rows.size()) {
        return nullptr;
    }
    // The cell receives a pointer into m_logList.rows. Updating or sorting the list can put
    // another record there or move the storage, which is why both are followed by
    // updateVisibleCells.
    return new (std::nothrow) Widget_LogListCell(parent, index, &m_logList.rows[static_cast<std::size_t>(index)]);
}

HResult View_SettingLog::updateCell(UIWidgets::PATable* /*table*/, int index, UIWidgets::PATableCell* cell)
{
    auto* row = qobject_cast<Widget_LogListCell*>(cell);
    if (row == nullptr) {
        return 0;
    }
    // An index past the end, possible after the list has shrunk, gives the cell a null item
    // instead of leaving it with a pointer to an old record.
    const bool inList = index >= 0 && static_cast<std::size_t>(index) < m_logList.rows.size();
    (void)row->setRowAndItem(index, inList ? &m_logList.rows[static_cast<std::size_t>(index)] : nullptr);
    return 0;
}

HResult View_SettingLog::destroyCell(UIWidgets::PATable* /*table*/, int /*index*/, UIWidgets::PATableCell* cell)
{
    // Counterpart of createCell: the cells come from new there and are freed here.
    delete cell;
    return 0;
}

// All rows have the same height, which is also the table's step size, so one scroll step moves by
// one row.
int View_SettingLog::cellExtent(UIWidgets::PATable* /*table*/, int /*index*/) { return kRowHeight; }

HResult View_SettingLog::setRowSelected(UIWidgets::PATable* /*table*/, int row, bool selected)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_logList.rows.size()) {
        return 0x80000000u;
    }
    // The selection is kept in the record itself; the view holds no separate list of selected row
    // numbers that would need adjusting after a sort.
    m_logList.rows[static_cast<std::size_t>(row)].isSelected = selected;
    return 0;
}

bool View_SettingLog::isRowSelected(UIWidgets::PATable* /*table*/, int row)
{
    return row >= 0 && static_cast<std::size_t>(row) < m_logList.rows.size() &&
           m_logList.rows[static_cast<std::size_t>(row)].isSelected;
}

// ---------------------------------------------------------------------------
// Headers

void View_SettingLog::releasedButtonListHeader(UIWidgets::PAButton* button)
{
    if (button == nullptr || m_table == nullptr) {
        return;
    }
    std::int32_t column = -1;
    if (static_cast<int>(button->tag()) == kTagTimeStamp) {
        column = LogItemCacheList::ColumnTime;
    } else if (static_cast<int>(button->tag()) == kTagMessage) {
        column = LogItemCacheList::ColumnMessage;
    }
    if (column < 0) {
        return;
    }
    // A second press on the current column flips its direction, and a newly chosen column starts
    // ascending. From the initial newest first, pressing "Time Stamp" gives ascending, pressing it
    // again descending, and "Message" then starts ascending.
    const bool descending = m_logList.sortColumn() == column && !m_logList.sortDirection();
    (void)m_logList.pushSortKey(column, descending);
    (void)m_logList.sort();
    (void)m_table->setCellCount(static_cast<int>(m_logList.rows.size()));
    (void)m_table->updateVisibleCells();
    update();
    // Both headers are repainted, since the arrow may have to vanish from one and appear on the
    // other.
    for (UIWidgets::PAButton* header : m_headerButtons) {
        header->update();
    }
}

// Draws the whole header by hand: background, text and, on the column that leads the sort, an
// arrow. The descriptors supply no images for these buttons.
void View_SettingLog::paintListHeaderButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        returnConsumed = false;
        return;
    }
    QPainter painter(button);
    if (!button->isEnabled()) {
        // Applies to everything the painter draws afterwards, so background, text and arrow fade
        // together.
        painter.setOpacity(0.3);
    }
    const bool pressed = button->isHandled();
    painter.fillRect(button->rect(), QColor(pressed ? "#191919" : "#242424"));
    (void)UIWidgets::drawText(painter, button->rect().adjusted(10, 0, 0, 0), button->text(), 12,
                              QColor(pressed ? "#585858" : "#9CA815"), 129);
    const std::int32_t column = static_cast<int>(button->tag()) == kTagTimeStamp ? LogItemCacheList::ColumnTime
                                                                                  : LogItemCacheList::ColumnMessage;
    // The arrow is left out while the button is held down and comes back with the repaint after
    // release.
    if (!pressed && m_logList.sortColumnOrDefault() == column) {
        // Fixed offsets within the button, chosen per column because the two titles differ in
        // length; a changed title or font size needs new ones.
        const QPoint at = column == LogItemCacheList::ColumnTime ? QPoint(120, 15) : QPoint(100, 15);
        (void)UIWidgets::drawPixmap(painter, at,
                                    m_logList.sortDirection() ? QStringLiteral(":/Service/Scene/scn_title_sort_down")
                                                              : QStringLiteral(":/Service/Scene/scn_title_sort_up"));
    }
}

// Connected to the table's paint signal, not to that of the list base, so this background is drawn
// on the table itself.
void View_SettingLog::paintListBaseEvent(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*returnConsumed*/)
{
    QPainter painter(&widget);
    (void)UIWidgets::drawNinePatch(painter, widget.rect(), QStringLiteral(":/Setting/Log/log_list_area_bg"), 0, 0, 0,
                                   0);
}

// ---------------------------------------------------------------------------
// Saving

void View_SettingLog::releasedButtonSave(UIWidgets::PAButton* /*button*/)
{
    // No tick can reload the list or change the Save button while the save runs. Polling restarts
    // whatever saveLogFile returns, so a cancelled or failed save does not freeze the list.
    stopPolling();
    (void)saveLogFile();
    startPolling();
}

QDateTime View_SettingLog::currentLocalTime() const { return QDateTime::currentDateTime(); }

// An address that does not resolve gives 0, so the export goes ahead with format number 0 instead
// of failing.
std::int32_t View_SettingLog::formatNumber(const char* address)
{
    ModelFramework::TempModelData data;
    if (hlib_failed(resolveParameter(data, QLatin1String(address))) || !data.isValid()) {
        return 0;
    }
    return data.getValue().toInt();
}

HResult View_SettingLog::saveLogFile()
{
    // Read once, so all six fields belong to the same moment. Separate readings around midnight
    // could combine the old date with the new time.
    const QDateTime now = currentLocalTime();
    LogDateTime stamp;
    stamp.year = now.date().year();
    stamp.month = now.date().month();
    stamp.day = now.date().day();
    stamp.hour = now.time().hour();
    stamp.minute = now.time().minute();
    stamp.second = now.time().second();
    const QString fileName = logExportBaseName(stamp) + QLatin1String(".log");

    auto* gui = dynamic_cast<ZorvanGUISystem*>(guiSystem());
    const bool editor = vslIsEditor();
    QString path;
    if (editor) {
        // Only the editor needs the GUI system to find a path; elsewhere a null one merely skips
        // the flush further down.
        if (gui == nullptr) {
            return 0x80000000u;
        }
        path = gui->selectLogFileName(fileName);
        // No name chosen counts as a normal end: nothing is written, no message appears and 0 is
        // returned.
        if (path.isEmpty()) {
            return 0;
        }
    } else {
        // Checked again because the Save button is updated only on ticks, so the storage may have
        // gone since it was enabled.
        if (!m_storageReady) {
            return 0x80000000u;
        }
        path = QDir(QString::fromStdString(ZorvanProductInfo::getInstance().getStoragePath())).filePath(fileName);
    }

    // The logger's order, whatever the screen's: a list of its own.
    LogItemCacheList ring(0, 0, 0);
    (void)ring.update(shownRing());
    // Uses the rows as update delivered them, with no sort, and takes the date and time formats
    // from the current parameters.
    const QByteArray text =
        logExportText(ring.rows, formatNumber(kDateFormatAddress), formatNumber(kTimeFormatAddress));
    // Clears any older failure first, so that what is logged below belongs to this write.
    fsw_clearLastFailure();
    const HResult written = writeLogExportFile(path, text);
    if (hlib_failed(written)) {
        // The old file (if any) is as it was: nothing was saved. The log
        // says which file and why.
        FSW_LOG_FAILURE("View_SettingLog::saveLogFile", "cannot export", path.toUtf8().constData(), written);
        (void)WMSG::showWarning("WMID_FILE_WRITE_ERROR");
        return written;
    }
    // Requested only after a successful write and before the user is told that the save has
    // finished.
    if (gui != nullptr) {
        (void)gui->postFlushStorage();
    }
    (void)WMSG::showWarningWithText("WMID_FILE_SAVE_FINISH", logExportedText(path).constData());
    // The folder is remembered only once a file has been written there, so a path that failed is
    // not offered as the next default.
    if (editor && gui != nullptr) {
        (void)gui->setLogFileFolder(QFileInfo(path).absolutePath());
    }
    return 0;
}

}  // namespace ZORVAN
