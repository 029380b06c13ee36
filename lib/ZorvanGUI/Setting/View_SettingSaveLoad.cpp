#include "View_SettingSaveLoad.h"

#include "Common/Widget_Label.h"
#include "Service/SceneItemCacheList.h"
#include "SaveLoadSlotLooks.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanCopyBuffer.h"
#include "ZorvanUserLevel.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PanelEvents.h"
#include "gui_Painting.h"
#include "wmsg_WarningManager.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace ZORVAN {

namespace {

const ZorvanContextMenuEntry kSlvMenu[] = {
    {2, "Copy", 1, 1, ":/Common/ContextMenu/icon_copy", SLOT(menuCopy())},
    {2, "Paste", 0, 1, ":/Common/ContextMenu/icon_paste", SLOT(menuPaste())},
    {2, "Make Dir", 1, 1, ":/Common/ContextMenu/icon_mkdir", SLOT(menuMakeDir())},
    {2, "Delete", 0, 1, ":/Common/ContextMenu/icon_clear", SLOT(menuDelete())},
    {2, "Format", 1, 1, ":/Common/ContextMenu/icon_format", SLOT(menuDiskFormat())},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

constexpr std::uint32_t kSlvFail = 0x80000000u;
constexpr int kSlvLabelLimit = 11;

std::string slvText(const HVariant& v) { return v.toString() != nullptr ? std::string(v.toString()) : std::string(); }
QString slvQText(const HVariant& v) { return QString::fromUtf8(slvText(v).c_str()); }

std::int32_t slvCompareInts(std::int32_t a, std::int32_t b) { return a < b ? 1 : (a > b ? -1 : 0); }

std::int32_t slvCompareStamps(const ItemDateTime& a, const ItemDateTime& b)
{
    const std::int32_t fields[6][2] = {{a.year, b.year},     {a.month, b.month},   {a.day, b.day},
                                       {a.hour, b.hour},     {a.minute, b.minute}, {a.second, b.second}};
    for (const auto& f : fields) {
        if (const std::int32_t d = slvCompareInts(f[0], f[1])) {
            return d;
        }
    }
    return 0;
}

}  // namespace

// ---- The file list ----------------------------------------------------------------

std::int32_t SaveLoadFileList::compare(std::int32_t column, bool descending, const FileItemCache& a,
                                       const FileItemCache& b, bool /*primary*/)
{
    const FileItemCache& x = descending ? b : a;
    const FileItemCache& y = descending ? a : b;
    switch (column) {
    case 1:
        return slvCompareInts(x.kind, y.kind);
    case 2:
        return compareItemTexts(x.displayName, y.displayName);
    case 3:
        return compareItemTexts(x.comment, y.comment);
    case 4:
        return slvCompareStamps(x.timestamp, y.timestamp);
    case 5:
        return slvCompareInts(x.flag, y.flag);
    default:
        return 0;
    }
}

// ---- The file row -----------------------------------------------------------------

Widget_FileListCell::Widget_FileListCell(QWidget* parent) : ZorvanTableCell(parent)
{
    resize(kWidth, kHeight);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, SaveLoadSlotLooks::fileListCellTable());
    m_name = findChild<Widget_Label*>(QStringLiteral("Name"));
    m_comment = findChild<Widget_Label*>(QStringLiteral("Comment"));
    if (auto* icon = findChild<UIWidgets::PAWidget*>(QStringLiteral("Icon"))) {
        (void)connect(icon, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_FileListCell::paintIcon);
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (auto* stamp = findChild<UIWidgets::PAWidget*>(QStringLiteral("Timestamp"))) {
        (void)connect(stamp, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_FileListCell::paintTimestamp);
        stamp->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    for (Widget_Label* l : {m_name, m_comment}) {
        if (l != nullptr) {
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
}

Widget_FileListCell::~Widget_FileListCell() = default;

HResult Widget_FileListCell::setItem(ItemCache* item)
{
    const HResult r = ZorvanTableCell::setItem(item);
    const FileItemCache* row = fileRow();
    if (m_name != nullptr) {
        (void)m_name->setText(row != nullptr ? slvQText(row->displayName) : QString());
    }
    if (m_comment != nullptr) {
        (void)m_comment->setText(row != nullptr ? slvQText(row->comment) : QString());
    }
    update();
    return r;
}

FileItemCache* Widget_FileListCell::fileRow() const { return dynamic_cast<FileItemCache*>(item()); }

QList<double> Widget_FileListCell::scrollProgresses() const
{
    return {m_name != nullptr ? m_name->scrollProgress() : 0.0, m_comment != nullptr ? m_comment->scrollProgress() : 0.0};
}

void Widget_FileListCell::setScrollProgresses(const QList<double>& progress)
{
    if (m_name != nullptr && !progress.isEmpty()) {
        (void)m_name->setScrollProgress(progress.at(0));
    }
    if (m_comment != nullptr && progress.size() > 1) {
        (void)m_comment->setScrollProgress(progress.at(1));
    }
}

HVariant Widget_FileListCell::commentValue() const
{
    const FileItemCache* row = fileRow();
    return row != nullptr ? row->comment : HVariant();
}

HVariant Widget_FileListCell::timestampValue() const
{
    const FileItemCache* row = fileRow();
    return row != nullptr ? row->timeText : HVariant();
}

QString Widget_FileListCell::iconPicture() const
{
    const FileItemCache* row = fileRow();
    if (row == nullptr || (row->kind != FileItemCache::kFolder && row->kind != FileItemCache::kFile)) {
        return QString();
    }
    QString path = row->kind == FileItemCache::kFolder ? QStringLiteral(":/Setting/SaveLoad/svld_icon_folder")
                                                       : QStringLiteral(":/Setting/SaveLoad/svld_icon_prj");
    if (isSelected()) {
        path += QStringLiteral("_selected");
    }
    return path;
}

void Widget_FileListCell::paintIcon(UIWidgets::PAWidget& widget, QPaintEvent&, bool&)
{
    const QString icon = iconPicture();
    if (icon.isEmpty()) {
        return;
    }
    QPainter painter(&widget);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), icon);
}

void Widget_FileListCell::paintTimestamp(UIWidgets::PAWidget& widget, QPaintEvent&, bool&)
{
    const FileItemCache* row = fileRow();
    if (row == nullptr) {
        return;
    }
    const bool selected = isSelected();
    QPainter painter(&widget);
    (void)UIWidgets::drawText(painter, widget.rect().translated(8, 3), QStringLiteral("%1").arg(slvQText(row->timeText)),
                              selected ? 11 : 10, QColor(selected ? QStringLiteral("#FFFFFF") : QStringLiteral("#808080")),
                              Qt::AlignLeft | Qt::AlignVCenter, 16);
}

void Widget_FileListCell::releasedLock(UIWidgets::PAButton* pButton)
{
    if (pButton != nullptr) {
        Q_EMIT toggledLock(*pButton, static_cast<UIWidgets::hsize32_t>(row()));
    }
}

void Widget_FileListCell::mousePressEvent(QMouseEvent* event)
{
    ZorvanTableCell::mousePressEvent(event);
    Q_EMIT pressed(this, static_cast<UIWidgets::hsize32_t>(row()));
}

void Widget_FileListCell::mouseReleaseEvent(QMouseEvent* event)
{
    ZorvanTableCell::mouseReleaseEvent(event);
    if (rect().contains(event->pos())) {
        Q_EMIT released(this, static_cast<UIWidgets::hsize32_t>(row()));
    }
}

// ---- The screen: set-up ------------------------------------------------------------

View_SettingSaveLoad::View_SettingSaveLoad(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractUserSetting(info, parent)
{
    setObjectName(QStringLiteral("View_SettingSaveLoad"));
    registerStorageMetaTypes();
    (void)contextMenu()->setItems(this, kSlvMenu);
}

View_SettingSaveLoad::~View_SettingSaveLoad()
{
    delete table;
    table = nullptr;
    (void)contextMenu()->clear();
}

void View_SettingSaveLoad::bindWidgets()
{
    m_upDir = findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonUpDir"));
    m_saveAs = findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonSaveAs"));
    m_save = findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonSave"));
    m_load = findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonLoad"));
    m_edit = findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonEdit"));
    m_volumeLabel = findChild<UIWidgets::PALabel*>(QStringLiteral("LabelVolumeLabel"));
    const std::pair<UIWidgets::PAButton*, void (View_SettingSaveLoad::*)(UIWidgets::PAButton*)> buttons[] = {
        {m_upDir, &View_SettingSaveLoad::releaseButtonUpDir}, {m_saveAs, &View_SettingSaveLoad::releaseButtonSaveAs},
        {m_save, &View_SettingSaveLoad::releaseButtonSave},   {m_load, &View_SettingSaveLoad::releaseButtonLoad},
        {m_edit, &View_SettingSaveLoad::releaseButtonEdit}};
    for (const auto& b : buttons) {
        if (b.first != nullptr) {
            (void)connect(b.first, &UIWidgets::PAButton::released, this, b.second);
        }
    }
    for (const char* name : {"ButtonHeaderType", "ButtonHeaderName", "ButtonHeaderComment", "ButtonHeaderTimestamp"}) {
        if (auto* header = findChild<UIWidgets::PAButton*>(QLatin1String(name))) {
            (void)connect(header, &UIWidgets::PAButton::released, this, &View_SettingSaveLoad::releaseListHeaderButton);
            (void)connect(header, &UIWidgets::PAWidget::delegatePaintEvent, this,
                          &View_SettingSaveLoad::paintListHeaderButton);
        }
    }
}

ZorvanTable* View_SettingSaveLoad::attachTable()
{
    auto* base = findChild<UIWidgets::PAWidget*>(QStringLiteral("BaseFilesList"));
    if (base == nullptr || table != nullptr) {
        return table;
    }
    const int rows = files != nullptr ? static_cast<int>(files->rows.size()) : 0;
    table = new ZorvanTable(base, 2, rows, this);
    table->setGeometry(base->rect());
    (void)connect(table, &UIWidgets::PATable::changeSelected, this, &View_SettingSaveLoad::changeSeleted);
    (void)connect(table, &ZorvanTable::delegatePanelButtonPress, this,
                  [this](UIWidgets::HUIButtonEvent& event, bool& consumed) {
                      if (table != nullptr) {
                          panelButtonEvent(*table, event, consumed);
                      }
                  });
    (void)connect(base, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SettingSaveLoad::paintListBackground);
    return table;
}

void View_SettingSaveLoad::setStorageOperator(ZorvanStorageOperator* storageOperator)
{
    if (m_operator != nullptr) {
        (void)disconnect(m_operator, nullptr, this, nullptr);
    }
    m_operator = storageOperator;
    if (m_operator != nullptr) {
        (void)connect(m_operator, &ZorvanStorageOperator::onFinished, this,
                      &View_SettingSaveLoad::onStorageOperateFinished);
    }
}

// ---- Table callback ----------------------------------------------------------------

UIWidgets::PATableCell* View_SettingSaveLoad::createCell(UIWidgets::PATable*, int index, QWidget* parent)
{
    auto* cell = new Widget_FileListCell(parent);
    (void)updateCell(nullptr, index, cell);
    (void)connect(cell, &Widget_FileListCell::pressed, this, &View_SettingSaveLoad::selectedCell);
    (void)connect(cell, &Widget_FileListCell::released, this, &View_SettingSaveLoad::releasedCell);
    (void)connect(cell, &Widget_FileListCell::toggledLock, this, &View_SettingSaveLoad::toggledLock);
    return cell;
}

HResult View_SettingSaveLoad::updateCell(UIWidgets::PATable*, int index, UIWidgets::PATableCell* cell)
{
    auto* c = qobject_cast<Widget_FileListCell*>(cell);
    if (c == nullptr) {
        return kSlvFail;
    }
    (void)c->setRow(index);
    FileItemCache* row = files != nullptr && index >= 0 && static_cast<std::size_t>(index) < files->rows.size()
                             ? &files->rows[static_cast<std::size_t>(index)]
                             : nullptr;
    (void)c->setItem(row);
    (void)c->setSelected(row != nullptr && row->isSelected);
    return 0;
}

int View_SettingSaveLoad::cellExtent(UIWidgets::PATable*, int) { return kRowPitch; }

HResult View_SettingSaveLoad::setRowSelected(UIWidgets::PATable*, int row, bool selected)
{
    if (files == nullptr || row < 0 || static_cast<std::size_t>(row) >= files->rows.size()) {
        return kSlvFail;
    }
    files->rows[static_cast<std::size_t>(row)].isSelected = selected;
    return 0;
}

bool View_SettingSaveLoad::isRowSelected(UIWidgets::PATable*, int row)
{
    return files != nullptr && row >= 0 && static_cast<std::size_t>(row) < files->rows.size() &&
           files->rows[static_cast<std::size_t>(row)].isSelected;
}

// ---- State -------------------------------------------------------------------------

bool View_SettingSaveLoad::isListReady() const { return files != nullptr && files->storageReady; }

FileItemCache* View_SettingSaveLoad::selectedRow(int* index) const
{
    std::int32_t at = -1;
    FileItemCache* row = files != nullptr ? &files->selected(&at) : nullptr;
    if (index != nullptr) {
        *index = at;
    }
    return at >= 0 ? row : nullptr;
}

std::string View_SettingSaveLoad::currentFolder() const
{
    return files != nullptr ? slvText(files->currentPath) : std::string();
}

void View_SettingSaveLoad::enableButton(UIWidgets::PAButton* button, bool on)
{
    if (button != nullptr) {
        button->setEnabled(on);
        (void)button->cancel();
    }
}

void View_SettingSaveLoad::updateButtons()
{
    const bool ready = isListReady();
    const FileItemCache* row = selectedRow();
    const bool project = row != nullptr && row->kind == FileItemCache::kFile;
    enableButton(m_upDir, ready && !files->isAtRoot());
    enableButton(m_saveAs, ready);
    enableButton(m_save, ready && project);
    enableButton(m_load, ready && project);
    enableButton(m_edit, ready && row != nullptr);
}

void View_SettingSaveLoad::updateMenu()
{
    const bool ready = isListReady();
    const FileItemCache* row = selectedRow();
    const bool states[] = {ready && row != nullptr && row->kind != FileItemCache::kFolder,
                           ZorvanCopyBuffer::canPasteFiles(nullptr), ready, ready && canDeleteSelected(),
                           formatCondition != 0 && formatFlag};
    for (int i = 0; i < 5; ++i) {
        if (ZorvanContextMenuItem* item = contextMenu()->item(i)) {
            item->enabled = states[i];
        }
    }
    (void)refreshMenu();
}

void View_SettingSaveLoad::setBusy(bool busy)
{
    m_busy = busy;
    if (!busy) {
        if (table != nullptr) {
            table->setEnabled(true);
            table->setFocus(Qt::OtherFocusReason);
        }
        updateButtons();
        return;
    }
    if (table != nullptr) {
        table->setEnabled(false);
    }
    for (UIWidgets::PAButton* b : {m_upDir, m_saveAs, m_save, m_load, m_edit}) {
        if (b != nullptr) {
            b->setEnabled(false);
        }
    }
}

bool View_SettingSaveLoad::canDeleteSelected()
{
    const FileItemCache* row = selectedRow();
    if (row == nullptr) {
        return false;
    }
    if (row->kind != FileItemCache::kFolder) {
        return true;
    }
    const std::string name = slvText(row->fileName);
    return name != ".." && name != ".";
}

std::string View_SettingSaveLoad::relativeCurrentFolder() const
{
    const std::string current = FileItemCacheList::normalizePath(currentFolder());
    const std::string root = FileItemCacheList::normalizePath(files != nullptr ? files->rootPath : std::string());
    return current.size() >= root.size() ? current.substr(root.size()) : std::string();
}

HResult View_SettingSaveLoad::changeFolder(const std::string& folder)
{
    return files != nullptr ? files->changeDirectory(folder.c_str()) : kSlvFail;
}

HResult View_SettingSaveLoad::enterFolder(int index)
{
    if (m_busy || files == nullptr || index < 0 || static_cast<std::size_t>(index) >= files->rows.size()) {
        return kSlvFail;
    }
    const FileItemCache& row = files->rows[static_cast<std::size_t>(index)];
    if (row.kind != FileItemCache::kFolder) {
        return kSlvFail;
    }
    (void)changeFolder(relativeCurrentFolder() + "/" + slvText(row.fileName));
    setBusy(true);
    return 0;
}

void View_SettingSaveLoad::openOrFail(const char* view, const QVariantMap& args)
{
    // A posted open answers before the view is looked for: a name no holder
    // knows fails here.
    UIWidgets::IGUISystem* gui = guiSystem();
    if (gui == nullptr || gui->viewHolder(QLatin1String(view)) == nullptr ||
        hlib_failed(gui->openView(QLatin1String(view), args, true))) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
        return;
    }
    setBusy(true);
}

// ---- Volume label ------------------------------------------------------------------

QString View_SettingSaveLoad::volumeLabel() const
{
    if (m_operator == nullptr || !m_operator->labelValid || !isListReady()) {
        return QString();
    }
    QString text = m_operator->label.left(kSlvLabelLimit);
    while (!text.isEmpty() && text.at(text.size() - 1).isSpace()) {
        text.chop(1);
    }
    return text;
}

HResult View_SettingSaveLoad::updateVolumeLabel()
{
    if (m_volumeLabel == nullptr) {
        return kSlvFail;
    }
    QString text;
    if (isListReady()) {
        text = volumeLabel();
        if (text.isEmpty()) {
            text = QStringLiteral("NO NAME");
        }
    }
    (void)m_volumeLabel->setText(
        UIWidgets::elideText(text, 12, m_volumeLabel->width(), QStringLiteral("..")));
    m_volumeLabel->update();
    return 0;
}

// ---- Keeping the selection ---------------------------------------------------------

Widget_FileListCell* View_SettingSaveLoad::findCellByName(const QString& name) const
{
    if (table == nullptr) {
        return nullptr;
    }
    for (ZorvanTableCell* c : table->liveCells()) {
        auto* cell = qobject_cast<Widget_FileListCell*>(c);
        FileItemCache* row = cell != nullptr ? cell->fileRow() : nullptr;
        if (row != nullptr && slvQText(row->displayValue()) == name) {
            return cell;
        }
    }
    return nullptr;
}

HResult View_SettingSaveLoad::locateRow(const QString& name, RowLocation& out) const
{
    if (files == nullptr || files->rows.empty()) {
        return kSlvFail;
    }
    if (Widget_FileListCell* cell = findCellByName(name)) {
        out.top = cell->row() * kRowPitch;
        out.index = cell->row();
        out.comment = cell->commentValue();
        out.progress = cell->scrollProgresses();
        return 0;
    }
    for (std::size_t i = 0; i < files->rows.size(); ++i) {
        if (slvQText(files->rows[i].displayValue()) == name) {
            out.top = static_cast<int>(i) * kRowPitch;
            out.index = static_cast<int>(i);
            out.comment = files->rows[i].comment;
            out.progress = {0.0, 0.0};
            return 0;
        }
    }
    return kSlvFail;
}

void View_SettingSaveLoad::reloadList(bool reloadFromStorage)
{
    FileItemCache* row = selectedRow();
    const QString name = row != nullptr ? slvQText(row->displayValue()) : QString();
    QList<double> progress{0.0, 0.0};
    int offset = 0;
    bool found = false;
    if (table != nullptr) {
        RowLocation at;
        found = !name.isEmpty() && hlib_succeeded(locateRow(name, at));
        if (found) {
            offset = at.top - table->offsetValue();
            progress = at.progress;
            (void)table->deselect(at.index);
        } else {
            offset = table->offsetValue();
        }
    }
    refreshList(name, offset, found, reloadFromStorage, progress);
}

void View_SettingSaveLoad::refreshList(QString name, int offset, bool found, bool reloadFromStorage,
                                       const QList<double>& progress)
{
    if (files == nullptr) {
        return;
    }
    bool restore = found;
    if (reloadFromStorage) {
        (void)files->refreshPath();
        const std::string folder = currentFolder();
        if (folder != m_rememberedFolder) {
            const std::string old = m_rememberedFolder;
            std::string now = FileItemCacheList::normalizePath(folder);
            m_rememberedFolder = now.empty() ? std::string("/") : now;
            now = m_rememberedFolder;
            name.clear();
            if (old != now && old.size() > now.size() && old.compare(0, now.size(), now) == 0) {
                std::string left = old.substr(now.size());
                if (!left.empty() && left[0] == '/') {
                    left.erase(0, 1);
                }
                name = QString::fromUtf8(left.c_str());
            }
            m_folderChange = true;
            restore = true;
            offset = -1;
        }
        MMSFUNC::ListItemHandle fresh;
        (void)files->update(&fresh);
        // The rows were rebuilt: no cell may keep pointing at the old ones.
        if (table != nullptr) {
            for (ZorvanTableCell* cell : table->liveCells()) {
                (void)cell->setItem(nullptr);
            }
        }
        if (fresh.isValid() && !m_folderChange) {
            name = QString::fromUtf8(fresh.getName().c_str());
            restore = true;
            offset = -1;
        }
        m_folderChange = false;
    }
    (void)files->sort();
    if (table != nullptr) {
        (void)table->setCellCount(static_cast<int>(files->rows.size()));
    }
    selectRowByName(name, progress);
    if (restore) {
        (void)scrollToRow(offset, name);
    } else if (table != nullptr) {
        (void)table->setOffsetValue(offset);
    }
    updateButtons();
    updateMenu();
    update();
    if (table != nullptr) {
        (void)table->updateVisibleCells();
    }
}

void View_SettingSaveLoad::selectRowByName(const QString& name, const QList<double>& progress)
{
    RowLocation at;
    if (table == nullptr || hlib_failed(locateRow(name, at))) {
        return;
    }
    (void)table->setSelected(at.index, false);
    if (!progress.isEmpty()) {
        if (Widget_FileListCell* cell = findCellByName(name)) {
            cell->setScrollProgresses(progress);
        }
    }
}

HResult View_SettingSaveLoad::scrollToRow(int offset, const QString& name)
{
    if (table == nullptr) {
        return kSlvFail;
    }
    RowLocation at;
    if (hlib_failed(locateRow(name, at))) {
        at.top = 0;
        at.index = 0;
    }
    if (offset >= 0 && offset <= table->height() - kRowPitch) {
        (void)table->setOffsetValue(at.top - offset);
    } else {
        (void)table->setOffsetValue((at.index - 1) * kRowPitch);
    }
    (void)table->setSelected(at.index, false);
    return 0;
}

// ---- Sorting -----------------------------------------------------------------------

std::int32_t View_SettingSaveLoad::currentSortColumn() const
{
    return files != nullptr ? files->sortColumnOrDefault() : 2;
}

bool View_SettingSaveLoad::headerMark(std::int32_t tag, int textWidth, int* markX, std::int32_t* column)
{
    int x = 0;
    std::int32_t c = 0;
    switch (tag) {
    case 5:
        x = 16;
        c = 1;
        break;
    case 6:
    case 7:
    case 8:
        x = textWidth + 14;
        c = tag - 4;
        break;
    case 9:
        x = 50;
        c = 5;
        break;
    default:
        return false;
    }
    if (markX != nullptr) {
        *markX = x;
    }
    if (column != nullptr) {
        *column = c;
    }
    return true;
}

QString View_SettingSaveLoad::sortMarkPicture(bool descending, bool handled)
{
    QString path = descending ? QStringLiteral(":/Service/Scene/scn_title_sort_down")
                              : QStringLiteral(":/Service/Scene/scn_title_sort_up");
    if (handled) {
        path += QStringLiteral("_handled");
    }
    return path;
}

// ---- Slots -------------------------------------------------------------------------

void View_SettingSaveLoad::changeSeleted()
{
    updateButtons();
    updateMenu();
    update();
    if (table != nullptr) {
        (void)table->updateVisibleCells();
    }
}

void View_SettingSaveLoad::panelButtonEvent(UIWidgets::PAWidget&, UIWidgets::HUIButtonEvent& event,
                                            bool& returnConsumed)
{
    returnConsumed = false;
    if (event.id.controlType() == 8 && event.type() == UIWidgets::PanelEventTypes::get().buttonPress &&
        table != nullptr) {
        (void)enterFolder(table->selectedIndex());
        returnConsumed = true;
    }
}

void View_SettingSaveLoad::paintListHeaderButton(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        returnConsumed = false;
        return;
    }
    const bool pressed = button->isPressed();
    QPainter painter(button);
    painter.fillRect(button->rect(), QColor(pressed ? QStringLiteral("#191919") : QStringLiteral("#242424")));
    if (!button->isEnabled()) {
        painter.setOpacity(0.3);
    }
    QRect textRect = button->rect().adjusted(12, 0, 0, 0);
    QRect bounding;
    (void)UIWidgets::drawText(painter, textRect, button->text(), 12,
                              QColor(pressed ? QStringLiteral("#585858") : QStringLiteral("#9CA815")),
                              Qt::AlignLeft | Qt::AlignVCenter, -1, &bounding);
    const int textWidth = QFontMetrics(UIWidgets::GUIResourceCache::instance().font(12)).horizontalAdvance(button->text());
    int markX = 0;
    std::int32_t column = 0;
    if (!headerMark(static_cast<std::int32_t>(button->tag()), textWidth, &markX, &column)) {
        returnConsumed = false;
        return;
    }
    if (column == currentSortColumn() && !pressed) {
        const bool descending = files != nullptr && files->sortDirection();
        (void)UIWidgets::drawPixmap(painter, QPoint(markX, 15), sortMarkPicture(descending, false));
    }
}

void View_SettingSaveLoad::paintListBackground(UIWidgets::PAWidget& widget, QPaintEvent&, bool&)
{
    QPainter painter(&widget);
    (void)UIWidgets::drawNinePatch(painter, widget.rect(), QStringLiteral(":/Setting/SaveLoad/svld_cell"), 0, 0, 0, 0);
}

void View_SettingSaveLoad::releaseListHeaderButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr || files == nullptr) {
        return;
    }
    std::int32_t column = 1;
    switch (pButton->tag()) {
    case 6:
        column = 2;
        break;
    case 7:
        column = 3;
        break;
    case 8:
        column = 4;
        break;
    case 9:
        column = 5;
        break;
    default:
        break;
    }
    const bool descending = column == currentSortColumn() && !files->sortDirection();
    (void)files->pushSortKey(column, descending);
    reloadList(false);
}

void View_SettingSaveLoad::selectedCell(UIWidgets::PAWidget*, UIWidgets::hsize32_t index)
{
    std::int32_t at = -1;
    if (files != nullptr) {
        (void)files->selected(&at);
    }
    if (static_cast<std::int32_t>(index) != at && table != nullptr) {
        (void)table->setSelected(static_cast<int>(index), false);
    }
}

void View_SettingSaveLoad::releasedCell(UIWidgets::PAWidget*, UIWidgets::hsize32_t index)
{
    (void)enterFolder(static_cast<int>(index));
}

void View_SettingSaveLoad::toggledLock(UIWidgets::PAButton&, UIWidgets::hsize32_t index)
{
    if (files == nullptr || static_cast<std::size_t>(index) >= files->rows.size()) {
        return;
    }
    FileItemCache& row = files->rows[static_cast<std::size_t>(index)];
    row.flag = row.flag != 0 ? 0 : 1;
    (void)files->setReadOnly(static_cast<std::int32_t>(index), row.flag != 0);
}

void View_SettingSaveLoad::menuCopy()
{
    const FileItemCache* row = selectedRow();
    if (!isListReady() || row == nullptr || row->kind == FileItemCache::kFolder) {
        return;
    }
    m_copySourceFolder.clear();
    m_copiedTitle.clear();
    m_copiedEntry.clear();
    const std::string folder = currentFolder();
    const std::string entry = slvText(row->fileName);
    if (hlib_failed(ZorvanCopyBuffer::copyFile(folder.c_str(), entry.c_str(), false))) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
    } else {
        m_copySourceFolder = folder;
        m_copiedTitle = slvText(row->displayName);
        m_copiedEntry = entry;
        (void)WMSG::showWarning("WMID_MENU_GENERIC_COPY");
    }
    updateMenu();
}

bool View_SettingSaveLoad::isCopySourceFolder() const
{
    return !m_copiedEntry.empty() &&
           FileItemCacheList::normalizePath(m_copySourceFolder) == FileItemCacheList::normalizePath(currentFolder());
}

bool View_SettingSaveLoad::hasPasteConflict(bool* protectedEntry) const
{
    *protectedEntry = false;
    if (files == nullptr || m_copiedEntry.empty()) {
        return false;
    }
    // Any entry of the pasted name is a conflict, whatever its kind.
    MMSFUNC::ListItemHandle handle;
    bool readOnly = false;
    if (files->findProjectFile(m_copiedEntry.c_str(), false, &handle, &readOnly)) {
        *protectedEntry = readOnly;
        return true;
    }
    for (const FileItemCache& row : files->rows) {
        if (slvText(row.fileName) == m_copiedEntry) {
            *protectedEntry = row.flag != 0;
            return true;
        }
    }
    return false;
}

void View_SettingSaveLoad::menuPaste()
{
    if (m_busy || !ZorvanCopyBuffer::canPasteFiles(nullptr)) {
        return;
    }
    if (isCopySourceFolder()) {
        // The copy would land on its own source: refused, nothing written.
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
    } else {
        bool protectedEntry = false;
        if (hasPasteConflict(&protectedEntry)) {
            if (protectedEntry) {
                (void)WMSG::showWarning("WMID_FILE_PROTECTED_ERROR");
                return;
            }
            QVariantMap args;
            args.insert(QStringLiteral("_Mode"), QStringLiteral("paste"));
            openOrFail("View_ConfirmSaveLoad", args);
        } else {
            (void)WMSG::showWarning(hlib_failed(ZorvanCopyBuffer::pasteFiles()) ? "WMID_OPERATION_FAILED"
                                                                                : "WMID_MENU_GENERIC_PASTE");
        }
    }
    updateButtons();
    updateMenu();
}

void View_SettingSaveLoad::menuDelete()
{
    if (m_busy || !isListReady() || !canDeleteSelected()) {
        return;
    }
    const FileItemCache* row = selectedRow();
    if (row->flag != 0) {
        (void)WMSG::showWarning("WMID_FILE_PROTECTED_ERROR");
        return;
    }
    QVariantMap args;
    args.insert(QStringLiteral("_Mode"), QStringLiteral("delete"));
    args.insert(QStringLiteral("_ItemCache"), QVariant::fromValue(*row));
    openOrFail("View_ConfirmSaveLoad", args);
    updateButtons();
    updateMenu();
}

void View_SettingSaveLoad::menuMakeDir()
{
    if (m_busy || !isListReady()) {
        return;
    }
    QVariantMap args;
    args.insert(QStringLiteral("_Mode"), QStringLiteral("mkdir"));
    openOrFail("View_KeyboardSaveLoad", args);
}

void View_SettingSaveLoad::menuDiskFormat()
{
    if (m_busy || formatCondition == 0 || !formatFlag) {
        return;
    }
    QVariantMap args;
    args.insert(QStringLiteral("_Mode"), QStringLiteral("format"));
    args.insert(QStringLiteral("_TargetStorage"), QVariant::fromValue(targetStorage));
    args.insert(QStringLiteral("_VolumeLabel"), volumeLabel());
    openOrFail("View_KeyboardSaveLoad", args);
    m_labelKnown = false;
}

void View_SettingSaveLoad::releaseButtonUpDir(UIWidgets::PAButton*)
{
    if (m_busy || files == nullptr || files->isAtRoot()) {
        return;
    }
    (void)changeFolder("..");
    setBusy(true);
}

void View_SettingSaveLoad::releaseButtonSaveAs(UIWidgets::PAButton*)
{
    if (m_busy) {
        return;
    }
    QVariantMap args;
    args.insert(QStringLiteral("_Mode"), QStringLiteral("saveas"));
    openOrFail("View_KeyboardSaveLoad", args);
}

void View_SettingSaveLoad::releaseButtonSave(UIWidgets::PAButton*)
{
    const FileItemCache* row = selectedRow();
    if (m_busy || row == nullptr || !row->handle.isValid() || row->kind != FileItemCache::kFile) {
        return;
    }
    if (row->flag != 0) {
        (void)WMSG::showWarning("WMID_FILE_PROTECTED_ERROR");
        return;
    }
    QVariantMap args;
    args.insert(QStringLiteral("_Mode"), QStringLiteral("save"));
    args.insert(QStringLiteral("_Name"), slvQText(row->displayName));
    args.insert(QStringLiteral("_Comment"), slvQText(row->comment));
    args.insert(QStringLiteral("_Handle"), QVariant::fromValue(row->handle));
    openOrFail("View_ConfirmSaveLoad", args);
}

void View_SettingSaveLoad::releaseButtonLoad(UIWidgets::PAButton*)
{
    if (m_busy) {
        return;
    }
    ZorvanUserLevelFacade userLevel;
    if (!userLevel.isFunctionPermitted(kFileLoadFunction, 0)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        return;
    }
    const FileItemCache* row = selectedRow();
    if (row == nullptr || row->kind != FileItemCache::kFile) {
        return;
    }
    QVariantMap args;
    args.insert(QStringLiteral("_ItemCache"), QVariant::fromValue(*row));
    openOrFail("View_SettingLoadFilter", args);
}

void View_SettingSaveLoad::releaseButtonEdit(UIWidgets::PAButton*)
{
    const FileItemCache* row = selectedRow();
    if (m_busy || row == nullptr) {
        return;
    }
    if (row->flag != 0) {
        (void)WMSG::showWarning("WMID_FILE_PROTECTED_ERROR");
        return;
    }
    QVariantMap args;
    if (row->kind == FileItemCache::kFile) {
        args.insert(QStringLiteral("_Mode"), QStringLiteral("edit"));
        args.insert(QStringLiteral("_Name"), slvQText(row->displayName));
        args.insert(QStringLiteral("_Comment"), slvQText(row->comment));
    } else {
        args.insert(QStringLiteral("_Mode"), row->kind == FileItemCache::kFolder ? QStringLiteral("renameDir")
                                                                                 : QStringLiteral("renameOtherFile"));
        args.insert(QStringLiteral("_Name"), slvQText(row->fileName));
    }
    args.insert(QStringLiteral("_Handle"), QVariant::fromValue(row->handle));
    openOrFail("View_KeyboardSaveLoad", args);
}

void View_SettingSaveLoad::onStorageOperateFinished(int id, int, QProcess::ExitStatus)
{
    switch (id) {
    case ZorvanStorageOperator::kIdDiskInfo:
        update();
        if (table != nullptr) {
            (void)table->updateVisibleCells();
        }
        break;
    case ZorvanStorageOperator::kIdFormat:
        if (isListReady() && m_operator != nullptr) {
            (void)m_operator->requestLabel();
        }
        break;
    case ZorvanStorageOperator::kIdLabel:
        if (m_operator != nullptr && m_operator->labelValid) {
            if (!isListReady()) {
                break;
            }
            m_labelKnown = true;
            (void)updateVolumeLabel();
        }
        if (isListReady() && m_operator != nullptr) {
            (void)m_operator->requestDiskInfo(storageReference);
        }
        break;
    default:
        break;
    }
}

}  // namespace ZORVAN
