// The list half of the library screen: rows for the channel and module,
// cells, sorting, selection, the place on screen across updates, the bank
// buttons with their memory and the category pull-down.
#include "View_ServiceLibrary.h"

#include "ServiceListCellDrawing.h"
#include "Widget_LibraryListCell.h"
#include "Widget_PopupMenu.h"
#include "ZorvanTable.h"

#include "ZorvanProductInfo.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QPainter>

#include <algorithm>

namespace ZORVAN {

namespace {

// Rows two rows above a row brought into view stay visible.
constexpr int kSllTwoRows = 92;

// The key is the row's display value read as UTF-8. A null string becomes an empty QString, which
// locate() rejects, so a row without a display value can't be found by key.
QString sllKeyOf(LibraryItemCache& row)
{
    const HVariant& v = row.displayValue();
    return v.toString() != nullptr ? QString::fromUtf8(v.toString()) : QString();
}

// A missing comment also comes back as an empty string, which clears the information label when it
// is passed to setInformation().
QString sllComment(const LibraryItemCache& row)
{
    return row.comment.toString() != nullptr ? QString::fromUtf8(row.comment.toString()) : QString();
}

// Asks the product info on each call. The answer decides whether createCell() wires up dragging
// and whether switchBank() stores the bank on the view info.
bool sllIsEditor()
{
    return ZorvanProductInfo::getInstance().getApplicationType() == ZorvanProductInfo::kAppEditor;
}

}  // namespace

// Looks up the pair of channel kind and module in a fixed table. Both outputs may be null. An
// unknown pair returns false and leaves them untouched, so updateList() sets its own defaults
// first and then passes no filter at all.
bool View_ServiceLibrary::typeFilterFor(std::int32_t kind, std::int32_t module, LibraryItemCacheList::TypeFilter* filter,
                                        bool* secondInputBlock)
{
    // Channel-type keys as bits.
    enum : std::uint32_t {
        // The bit number is the index into the type filter: MX is bit 4 and therefore filter[4].
        // Moving a bit here changes which channel type is let through.
        CH = 1u << 0, STIN = 1u << 1, MX = 1u << 4, MXst = 1u << 5, ST = 1u << 6, MONO = 1u << 7,
        FXRN = 1u << 8, MTX = 1u << 11
    };
    struct Row {
        std::int32_t kind;
        std::int32_t module;
        std::uint32_t types;
        bool second;
    };
    // Kind 9 with module 1 has MX, MXst, ST and MTX, so entries 4, 5, 6 and 11 of the filter
    // become true and the rest false. The pairs are unique, and the search stops at the first
    // match.
    static const Row rows[] = {
        {3, 0, CH, false},   {3, 1, CH, false},   {3, 2, CH, false},   {3, 3, CH, false},
        {4, 0, CH, true},    {4, 1, CH, true},
        {5, 0, STIN, false}, {5, 1, STIN | FXRN, false},
        {6, 0, FXRN, false}, {6, 1, STIN | FXRN, false}, {6, 7, MXst | FXRN, false},
        {9, 0, MX, false},   {9, 1, MX | MXst | ST | MTX, false},   {9, 3, MX | MXst | ST | MONO, false},
        {9, 6, MX | ST, false},
        {10, 0, MXst, false}, {10, 1, MX | MXst | ST | MTX, false}, {10, 3, MX | MXst | ST | MONO, false},
        {10, 7, MXst | FXRN, false},
        {12, 0, MONO, false}, {12, 1, MONO, false}, {12, 3, MX | MXst | ST | MONO, false},
        {13, 0, ST, false},   {13, 1, MX | MXst | ST | MTX, false}, {13, 3, MX | MXst | ST | MONO, false},
        {13, 6, MX | ST, false},
        {14, 0, MTX, false},  {14, 1, MX | MXst | ST | MTX, false},
    };
    for (const Row& r : rows) {
        if (r.kind != kind || r.module != module) {
            continue;
        }
        if (filter != nullptr) {
            // Writes every entry, so nothing the caller left in the filter survives. The shift
            // needs k below 32, which limits the filter to 32 entries.
            for (std::size_t k = 0; k < filter->size(); ++k) {
                (*filter)[k] = (r.types & (1u << k)) != 0;
            }
        }
        if (secondInputBlock != nullptr) {
            *secondInputBlock = r.second;
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Table callback

UIWidgets::PATableCell* View_ServiceLibrary::createCell(UIWidgets::PATable*, int index, QWidget* parent)
{
    // The table may ask for a row that the model doesn't have. It then gets no cell, and the row
    // vector isn't indexed out of range.
    if (index < 0 || static_cast<std::size_t>(index) >= m_list.rows.size()) {
        return nullptr;
    }
    // The cell is given the address of an element of m_list.rows. That address is good only until
    // the rows are rebuilt, which is why updateList() calls rebindLiveCells() straight after the
    // update.
    auto* cell = new Widget_LibraryListCell(parent, static_cast<UIWidgets::hsize32_t>(index),
                                            &m_list.rows[static_cast<std::size_t>(index)]);
    if (cell->conflictIndicator() != nullptr) {
        cell->conflictIndicator()->hide();
    }
    (void)connect(cell, &Widget_LibraryListCell::pressed, this, &View_ServiceLibrary::selectedCell);
    (void)connect(cell, &Widget_LibraryListCell::toggledLock, this, &View_ServiceLibrary::toggledLock);
    (void)connect(cell, &Widget_LibraryListCell::toggledRating, this, &View_ServiceLibrary::toggledRating);
    if (sllIsEditor()) {
        (void)connect(cell, &Widget_LibraryListCell::startDrag, this, &View_ServiceLibrary::startDragEvent);
    }
    return cell;
}

// Binds an existing cell to the row of the given index. With an index outside the list the cell is
// bound to nullptr, so it doesn't keep the address of the row it showed before. A cell of another
// class is left alone and still reported as success.
HResult View_ServiceLibrary::updateCell(UIWidgets::PATable*, int index, UIWidgets::PATableCell* cell)
{
    auto* c = qobject_cast<Widget_LibraryListCell*>(cell);
    if (c == nullptr) {
        return 0;
    }
    if (index >= 0 && static_cast<std::size_t>(index) < m_list.rows.size()) {
        (void)c->setRowItem(index, &m_list.rows[static_cast<std::size_t>(index)]);
        if (c->conflictIndicator() != nullptr) {
            c->conflictIndicator()->hide();
        }
    } else {
        (void)c->setRowItem(index, nullptr);
    }
    return 0;
}

HResult View_ServiceLibrary::destroyCell(UIWidgets::PATable*, int, UIWidgets::PATableCell* cell)
{
    // createCell() allocates with new and this is its counterpart. Deleting the widget also takes
    // it out of its Qt parent and drops its signal connections.
    delete cell;
    return 0;
}

// Rows share one height. locate() computes positions as row times kRowPitch, so an extent that
// varied by row would make its positions wrong.
int View_ServiceLibrary::cellExtent(UIWidgets::PATable*, int) { return kRowPitch; }

// The selected flag is kept in the model row, not in the cell, so it doesn't depend on a cell
// being there for the row. An index outside the list gives the failure code and changes nothing.
HResult View_ServiceLibrary::setRowSelected(UIWidgets::PATable*, int row, bool selected)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_list.rows.size()) {
        return 0x80000000u;
    }
    m_list.rows[static_cast<std::size_t>(row)].isSelected = selected;
    return 0;
}

// A row outside the list counts as not selected. The bounds are tested first, so the vector is
// read only with a valid index.
bool View_ServiceLibrary::isRowSelected(UIWidgets::PATable*, int row)
{
    return row >= 0 && static_cast<std::size_t>(row) < m_list.rows.size() &&
           m_list.rows[static_cast<std::size_t>(row)].isSelected;
}

// ---------------------------------------------------------------------------
// Finding, selecting and placing rows

HResult View_ServiceLibrary::locate(const QString& key, Located* out)
{
    // An empty key has to fail here. Rows without a display value yield an empty key too, and the
    // first of them would otherwise match.
    if (m_table == nullptr || key.isEmpty()) {
        return 0x80000000u;
    }
    // The cells in view first: they carry the title marquee's place. A
    // cell's row is read from the model by its index, never through the
    // cell's pointer (which an update may have left behind).
    for (ZorvanTableCell* c : m_table->liveCells()) {
        auto* cell = qobject_cast<Widget_LibraryListCell*>(c);
        const int r = cell != nullptr ? cell->row() : -1;
        // The cell's item address is only compared, not followed. A cell that isn't bound to the
        // row of its index is passed over, and the loop over the model below can still find that
        // row.
        if (r < 0 || static_cast<std::size_t>(r) >= m_list.rows.size() || cell->item() != &m_list.rows[static_cast<std::size_t>(r)]) {
            continue;
        }
        LibraryItemCache& row = m_list.rows[static_cast<std::size_t>(r)];
        if (sllKeyOf(row) == key) {
            if (out != nullptr) {
                // The position is the top edge of the row in pixels from the start of the list,
                // not from the top of the view. Callers subtract the table offset to get the place
                // on screen.
                out->position = r * kRowPitch;
                out->row = r;
                out->comment = sllComment(row);
                out->progress = cell->scrollProgress();
            }
            return 0;
        }
    }
    // Rows without a usable cell are found here, in list order, so with equal keys the lowest
    // index wins. There is no marquee to read, hence a progress of 0.
    for (std::size_t i = 0; i < m_list.rows.size(); ++i) {
        if (sllKeyOf(m_list.rows[i]) == key) {
            if (out != nullptr) {
                out->position = static_cast<int>(i) * kRowPitch;
                out->row = static_cast<int>(i);
                out->comment = sllComment(m_list.rows[i]);
                out->progress = 0.0;
            }
            return 0;
        }
    }
    return 0x80000000u;
}

// Turns a list position into a distance from the top of the view, the form that refreshList()
// takes. A visible row at 500 with the table offset at 300 gives 200.
int View_ServiceLibrary::rowDistance(int position) const
{
    // A row in view stays where it is; one out of view is brought in with
    // two rows above it.
    const int o = m_table != nullptr ? m_table->offsetValue() : 0;
    const int view = m_table != nullptr ? m_table->height() : 0;
    // In view means wholly in view: the top edge is not above the offset and a full row height
    // still fits below it. A row cut off at either edge counts as out of view.
    const bool inView = o <= position && position <= o + view - kRowPitch;
    return (inView ? position : position - kSllTwoRows) - o;
}

// An empty text clears the label. Without a label under that tag the call does nothing.
void View_ServiceLibrary::setInformation(const QString& text)
{
    if (auto* info = qobject_cast<UIWidgets::PALabel*>(widgetByTag(kTagInformation))) {
        // The label wraps anywhere: it gets the comment already broken
        // between words, each line within its width.
        (void)info->setText(UIWidgets::wrapTextAtWords(text, info->fontId(), info->width()).join(QLatin1Char('\n')));
    }
}

// Selects the row with this key, shows its comment and restores the place of its title marquee. A
// key that isn't in the list clears the information but still returns 0, so refreshList() has to
// call locate() itself to learn whether the row exists.
HResult View_ServiceLibrary::selectByKey(const QString& key, double progress)
{
    if (m_table == nullptr) {
        return 0x80000000u;
    }
    Located found;
    if (hlib_failed(locate(key, &found))) {
        setInformation(QString());
        return 0;
    }
    (void)m_table->setSelected(found.row, false);
    setInformation(found.comment);
    // The row may have no cell at this moment, for instance when it is scrolled out. The marquee
    // progress is then dropped.
    if (UIWidgets::PATableCell* c = m_table->cell(found.row)) {
        if (auto* cell = qobject_cast<Widget_LibraryListCell*>(c)) {
            (void)cell->setScrollProgress(progress);
        }
    }
    return 0;
}

void View_ServiceLibrary::rebindLiveCells()
{
    // An update rebuilds the rows: every live cell is pointed at the row of
    // its index again (or at none) before the table reads a cell.
    if (m_table == nullptr) {
        return;
    }
    for (ZorvanTableCell* c : m_table->liveCells()) {
        if (auto* cell = qobject_cast<Widget_LibraryListCell*>(c)) {
            // Only the index is taken from the cell. When the list has become shorter, a cell past
            // the new end gets nullptr in place of an address into the old rows.
            const int r = cell->row();
            (void)cell->setRowItem(r, r >= 0 && static_cast<std::size_t>(r) < m_list.rows.size()
                                          ? &m_list.rows[static_cast<std::size_t>(r)]
                                          : nullptr);
        }
    }
}

// Sorts the rows, brings the table in line with them and then picks the scroll offset. The order
// matters: positions follow from the sorted index, so the key may be located only after sorting. A
// key that isn't found leaves the given offset in force.
HResult View_ServiceLibrary::refreshList(int offset, bool hasKey, const QString& key, int distance,
                                         bool keepDistance, double progress)
{
    if (m_table == nullptr) {
        return 0x80000000u;
    }
    (void)m_list.sort();
    (void)m_table->setCellCount(static_cast<int>(m_list.rows.size()));
    (void)m_table->updateVisibleCells();
    const int view = m_table->height();
    int next = offset;
    if (hasKey) {
        (void)selectByKey(key, progress);
        Located found;
        if (!hlib_failed(locate(key, &found))) {
            const int y = found.position;
            // A distance of -1 means that no earlier place on screen is known. The old offset then
            // decides: a row at 500 that is out of view gives 500 - 92 = 408.
            if (distance == -1) {
                const bool inView = offset <= y && y <= offset + view - kRowPitch;
                next = inView ? y : y - kSllTwoRows;
            } else if (keepDistance) {
                // Keeps the row at its former distance from the top of the view. With y = 500 and
                // d = 200 the offset becomes 300, and the row is drawn at 200 again.
                int d = distance;
                // A distance beyond this limit would put the row at least partly below the lower
                // edge, so it is replaced by 92.
                if (d > view - kRowPitch) {
                    d = kSllTwoRows;
                }
                // Near the start of the list there isn't enough above the row to keep the
                // distance: y = 120 with d = 200 gives 0, not -80.
                next = y < d ? 0 : y - d;
            }
        }
    } else {
        setInformation(QString());
    }
    // A snap or flick still under way would move the list back.
    (void)m_table->stopScrolling(false);
    // The subtraction of 92 above can go below zero for the first rows, so the offset is held at 0
    // or more. The visible cells are updated once more below, since the new offset may show other
    // rows than the first pass did.
    m_table->setOffsetValue(std::max(0, next));
    (void)updateButtons();
    (void)updateMenu();
    update();
    (void)m_table->updateVisibleCells();
    return 0;
}

// Rebuilds the rows for the current channel kind and module, then hands placing and selecting to
// refreshList(). Between the rebuild and rebindLiveCells() the live cells may hold old addresses,
// so nothing that reads a cell's row may be put between them.
HResult View_ServiceLibrary::updateList(int offset, bool hasKey, const QString& key, int distance, bool keepDistance,
                                        double progress)
{
    if (m_table == nullptr) {
        return 0x80000000u;
    }
    LibraryItemCacheList::TypeFilter filter{};
    bool second = false;
    const bool known = typeFilterFor(m_channel.getKind(), m_module, &filter, &second);
    MMSFUNC::ListItemHandle fresh;
    (void)m_list.update(fresh, known ? &filter : nullptr, second);
    rebindLiveCells();
    QString k = key;
    bool has = hasKey;
    int d = distance;
    bool keep = keepDistance;
    // A valid handle from the update takes the selection from the caller's key. It has no earlier
    // place on screen, so the distance becomes -1. When m_resetScroll is set, as after a change of
    // bank or category, the caller's key is kept.
    if (fresh.isValid() && !m_resetScroll) {
        k = QString::fromStdString(fresh.getName());
        has = true;
        d = -1;
        keep = false;
    }
    // The flag serves one update. If it stayed set, later updates would no longer move the
    // selection to the handle they report.
    m_resetScroll = false;
    // Shows the number of rows listed against typeMatchCount, for example "12 / 40".
    if (auto* number = qobject_cast<UIWidgets::PALabel*>(widgetByTag(kTagNumber))) {
        (void)number->setText(QStringLiteral("%1 / %2").arg(m_list.rows.size()).arg(m_list.typeMatchCount));
    }
    return refreshList(offset, has, k, d, keep, progress);
}

// Rereads the list while holding the selected row at its place on screen. Key, distance and
// marquee progress are taken from the old rows, because after the update neither row numbers nor
// references into them hold.
HResult View_ServiceLibrary::reloadList()
{
    if (m_table == nullptr) {
        return 0x80000000u;
    }
    (void)m_list.setDateFormat(intValue(kDateFormatSlot));
    (void)m_list.setTimeFormat(intValue(kTimeFormatSlot));
    std::int32_t index = -1;
    // The call returns a reference in any case, so the index tells whether there is a selection.
    // While it is -1 the row must not be used.
    LibraryItemCache& selected = m_list.selected(&index);
    const QString key = index >= 0 ? sllKeyOf(selected) : QString();
    Located found;
    const bool has = !key.isEmpty() && !hlib_failed(locate(key, &found));
    int distance = -1;
    if (has) {
        (void)m_table->deselect(found.row);
        // A row at 460 with the offset at 300 gives 160. If the update moves it to 552,
        // refreshList() sets the offset to 392 and the row stays at 160, provided that this
        // distance fits the view.
        distance = found.position - m_table->offsetValue();
    }
    return updateList(m_table->offsetValue(), !key.isEmpty(), key, distance, has, has ? found.progress : 0.0);
}

// ---------------------------------------------------------------------------
// Selection

void View_ServiceLibrary::selectedCell(UIWidgets::PAWidget*, UIWidgets::hsize32_t index)
{
    if (m_table == nullptr) {
        return;
    }
    std::int32_t current = -1;
    (void)m_list.selected(&current);
    // Pressing the row that is already selected does nothing. The comparison is made in 64 bits,
    // so the -1 for no selection can't equal a row number.
    if (static_cast<std::int64_t>(index) != current) {
        (void)m_table->setSelected(static_cast<int>(index), false);
    }
}

// Brings the rest of the screen in line with the model's selection. With nothing selected the
// information is cleared, but the bank keeps the last key it remembered.
void View_ServiceLibrary::changeSeleted()
{
    std::int32_t index = -1;
    LibraryItemCache& row = m_list.selected(&index);
    QString text;
    if (index >= 0 && row.hasDisplayValue()) {
        // The key is filed under m_bank. switchBank() therefore sets m_bank before it refills the
        // table, so that a selection made from then on is remembered for the new bank.
        m_bankMemory[m_bank].selectedKey = sllKeyOf(row);
        text = sllComment(row);
    }
    setInformation(text);
    (void)updateButtons();
    (void)updateMenu();
    update();
}

// ---------------------------------------------------------------------------
// Banks

HResult View_ServiceLibrary::setBankButtons(bool repaint)
{
    // State 1 marks the current bank and 0 the other one. A button that the view doesn't have is
    // skipped.
    UIWidgets::PAButton* a = buttonByTag(kTagBankA);
    UIWidgets::PAButton* b = buttonByTag(kTagBankB);
    if (a != nullptr) {
        (void)a->setState(m_bank == LibraryItemCacheList::BankA ? 1 : 0, true);
        if (repaint) {
            a->update();
        }
    }
    if (b != nullptr) {
        (void)b->setState(m_bank == LibraryItemCacheList::BankB ? 1 : 0, true);
        if (repaint) {
            b->update();
        }
    }
    return 0;
}

// Saves the place in the bank being left, then fills the table from the memory of the one being
// entered. Choosing the current bank again returns early and keeps the scroll position.
void View_ServiceLibrary::switchBank(std::int32_t bank)
{
    if (m_table == nullptr || bank == m_bank) {
        return;
    }
    m_list.bank = bank;
    if (sllIsEditor() && viewInfo() != nullptr) {
        (void)viewInfo()->setProperty(QStringLiteral("_Bank"),
                                      QVariant::fromValue(static_cast<LibraryItemCacheList::Bank>(bank)));
    }
    // m_list.bank has already changed, but the rows are still those of the old bank until
    // updateList() runs. The old key must be located before that call.
    BankMemory& old = m_bankMemory[m_bank];
    Located found;
    if (!hlib_failed(locate(old.selectedKey, &found))) {
        old.scrollDelta = rowDistance(found.position);
    } else {
        old.scrollDelta = 0;
    }
    m_bank = bank;
    m_resetScroll = true;
    // This is a copy, because changeSeleted() writes to the same entry. A bank not visited before
    // yields a default entry with an empty key, so its list opens at offset 0 without a selection.
    const BankMemory memory = m_bankMemory.value(bank);
    (void)updateList(0, !memory.selectedKey.isEmpty(), memory.selectedKey, memory.scrollDelta, true, 0.0);
    (void)setBankButtons(true);
}

void View_ServiceLibrary::releaseButtonBankA(UIWidgets::PAButton* pButton)
{
    if (pButton != nullptr) {
        switchBank(LibraryItemCacheList::BankA);
    }
}

void View_ServiceLibrary::releaseButtonBankB(UIWidgets::PAButton* pButton)
{
    if (pButton != nullptr) {
        switchBank(LibraryItemCacheList::BankB);
    }
}

// ---------------------------------------------------------------------------
// Category

QList<std::int32_t> View_ServiceLibrary::groupCategories() const
{
    // The place in the returned list is the item index in the popup, not the category key: in
    // group 1, item 2 is key 12. Keys 9 and 13 belong to no group here, and an unknown group gives
    // an empty list.
    switch (m_group) {
    case 0:
        return {0, 1, 2, 3, 4, 5, 6, 7, 8};
    case 1:
        return {10, 11, 12};
    case 2:
        return {14, 15};
    default:
        return {};
    }
}

// Puts the name of the current category on the button. selectedCategory() calls it after changing
// m_category, as the text doesn't follow by itself.
HResult View_ServiceLibrary::updateCategoryButton()
{
    UIWidgets::PAButton* button = buttonByTag(kTagCategory);
    if (button == nullptr) {
        return 0x80000000u;
    }
    button->setText(QString::fromLatin1(LibraryItemCacheList::libraryCategoryName(m_category)));
    button->setEnabled(true);
    button->update();
    return 0;
}

void View_ServiceLibrary::pressButtonCategory(UIWidgets::PAButton*)
{
    // The previous popup is removed first, so repeated presses don't pile up menus on this view.
    delete m_categoryPopup;
    const QList<std::int32_t> keys = groupCategories();
    UIWidgets::PAButton* button = buttonByTag(kTagCategory);
    if (keys.isEmpty() || button == nullptr) {
        return;
    }
    QStringList items;
    for (std::int32_t k : keys) {
        items << QString::fromLatin1(LibraryItemCacheList::libraryCategoryName(k));
    }
    // This is -1 when the current category isn't part of the group, and the menu is then given no
    // valid current item.
    const int current = keys.indexOf(m_category);
    // QRect::right() is the last column inside the button, so one more is the first free one: a
    // button at x = 10 that is 100 wide has right() = 109, and the panel starts at 110. The height
    // stops growing at 89 items.
    const QRect panel(button->geometry().right() + 1, 16, 200,
                      Widget_PopupMenu::heightForItems(std::min(static_cast<int>(items.size()), 89)));
    auto* popup = new Widget_PopupMenu(this, panel, items, current);
    m_categoryPopup = popup;
    (void)popup->setNozzle(2, button->height() / 2 + button->y() - 26);
    popup->hide();
    (void)connect(popup, &Widget_PopupMenu::selected, this, &View_ServiceLibrary::selectedCategory);
    (void)popup->popup(true);
}

void View_ServiceLibrary::selectedCategory(int32_t selectedIndex)
{
    const QList<std::int32_t> keys = groupCategories();
    // The index is resolved through the same list that filled the popup, so the group must not
    // change while the menu is open. Choosing the current category again doesn't reload the list.
    if (selectedIndex < 0 || selectedIndex >= keys.size() || keys.at(selectedIndex) == m_category) {
        return;
    }
    m_category = keys.at(selectedIndex);
    m_list.categoryFilter = m_category;
    std::int32_t index = -1;
    LibraryItemCache& selected = m_list.selected(&index);
    const QString key = index >= 0 ? sllKeyOf(selected) : QString();
    Located found;
    const bool has = !key.isEmpty() && !hlib_failed(locate(key, &found));
    int distance = -1;
    // Deselecting goes by row number and so has to happen while the rows are still the old ones.
    if (has && m_table != nullptr) {
        (void)m_table->deselect(found.row);
        distance = rowDistance(found.position);
    }
    // Keeps updateList() from moving the selection to a handle that the update reports. If the new
    // category lacks the selected key, the information is cleared and the old offset is passed on.
    m_resetScroll = true;
    (void)updateList(m_table != nullptr ? m_table->offsetValue() : 0, !key.isEmpty(), key, distance, has,
                     has ? found.progress : 0.0);
    (void)updateCategoryButton();
}

// ---------------------------------------------------------------------------
// Sorting and header painting

void View_ServiceLibrary::releaseListHeaderButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr || m_table == nullptr) {
        return;
    }
    // A tag that isn't listed below sorts by title. paintListHeaderButton() maps tags in the same
    // way, and the two must agree or the arrow appears on the wrong header.
    std::int32_t column = LibraryItemCacheList::kColumnTitle;
    switch (pButton->tag()) {
    case kTagHeaderLock:
        column = LibraryItemCacheList::kColumnLock;
        break;
    case kTagHeaderDate:
        column = LibraryItemCacheList::kColumnDate;
        break;
    case kTagHeaderRating:
        column = LibraryItemCacheList::kColumnRating;
        break;
    default:
        break;
    }
    // Clicking the current sort column reverses it, while another column starts ascending. With
    // the date ascending, a click on date gives descending and a click on rating gives rating
    // ascending.
    const bool descending = column == m_list.sortColumnOrDefault() ? !m_list.sortDirection() : false;
    std::int32_t index = -1;
    LibraryItemCache& selected = m_list.selected(&index);
    const QString key = index >= 0 ? sllKeyOf(selected) : QString();
    Located found;
    // The row is located before the new sort key is applied, since sorting changes row numbers.
    // Only the order changes here, so refreshList() is enough and the rows aren't reread.
    const bool has = !key.isEmpty() && !hlib_failed(locate(key, &found));
    int distance = -1;
    if (has) {
        distance = rowDistance(found.position);
        (void)m_table->deselect(found.row);
    }
    (void)m_list.pushSortKey(column, descending);
    (void)refreshList(m_table->offsetValue(), !key.isEmpty(), key, distance, has, has ? found.progress : 0.0);
    // The headers are repainted together because the arrow may have to vanish from one button and
    // appear on another.
    for (UIWidgets::PAButton* b : m_headerButtons) {
        b->update();
    }
}

void View_ServiceLibrary::paintListHeaderButton(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    // Widgets other than the known header buttons are reported as not consumed and nothing is
    // drawn on them.
    if (button == nullptr || !m_headerButtons.contains(button)) {
        returnConsumed = false;
        return;
    }
    const bool pressed = button->isPressed();
    QPainter painter(button);
    if (!button->isEnabled()) {
        // The opacity applies to what is painted after it, so it is set before the background,
        // icon, text and arrow.
        painter.setOpacity(0.3);
    }
    painter.fillRect(button->rect(), QColor(pressed ? QStringLiteral("#191919") : QStringLiteral("#242424")));
    std::int32_t column = LibraryItemCacheList::kColumnTitle;
    int arrowX = 51;
    switch (button->tag()) {
    case kTagHeaderLock:
        (void)drawTitleLockIcon(painter, QPoint(0, -1), pressed);
        column = LibraryItemCacheList::kColumnLock;
        arrowX = 38;
        break;
    case kTagHeaderDate:
        column = LibraryItemCacheList::kColumnDate;
        arrowX = 49;
        break;
    case kTagHeaderRating:
        column = LibraryItemCacheList::kColumnRating;
        arrowX = 65;
        break;
    default:
        break;
    }
    (void)UIWidgets::drawText(painter, button->rect().adjusted(6, 0, 6, 0), button->text(), 12,
                              QColor(pressed ? QStringLiteral("#585858") : QStringLiteral("#9CA815")), 129);
    // This is the same comparison that releaseListHeaderButton() makes, so the arrow marks the
    // column whose next click reverses the order. A sort direction of true means descending and
    // picks the down arrow.
    if (column == m_list.sortColumnOrDefault()) {
        QString arrow = m_list.sortDirection() ? QStringLiteral(":/Service/Scene/scn_title_sort_down")
                                               : QStringLiteral(":/Service/Scene/scn_title_sort_up");
        if (pressed) {
            // The pressed picture differs by this suffix alone, for example
            // ":/Service/Scene/scn_title_sort_up_handled". Both directions need a picture under
            // that name.
            arrow += QStringLiteral("_handled");
        }
        (void)UIWidgets::drawPixmap(painter, QPoint(arrowX, 18), arrow);
    }
    returnConsumed = true;
}

// Paints the whole widget rectangle whatever the number of rows, so a short or empty list still
// has a background.
void View_ServiceLibrary::paintListBackground(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    QPainter painter(&widget);
    (void)UIWidgets::drawNinePatch(painter, widget.rect(), QStringLiteral(":/Service/Library/lib_cell"), 0, 0, 0, 0);
    returnConsumed = true;
}

}  // namespace ZORVAN
