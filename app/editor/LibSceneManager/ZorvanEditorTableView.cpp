#include "ZorvanEditorTableView.h"

#include "ZorvanEditorAbstractFileModel.h"
#include "ZorvanEditorFileManagerMimeData.h"
#include "ZorvanEditorItemDelegates.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace ZORVAN {

namespace {

Qt::DropAction zetvRunDrag(QDrag* drag, Qt::DropActions supported, Qt::DropAction defaultAction)
{
    return drag->exec(supported, defaultAction);
}

ZorvanEditorTableView::DragRunner g_zetvRunner = &zetvRunDrag;

// ZorvanEditorTableView::rowHeight, once measured; -1 before.
int g_zetvRowHeight = -1;

void zetvForgetRowHeight() { g_zetvRowHeight = -1; }

// The most texts a table keeps the measured widths of, by column.
constexpr int kZetvKnownTextsPerColumn = 4096;

// Suspends a view's painting and shows the wait cursor for one long step.
class ZetvBusy {
public:
    explicit ZetvBusy(QWidget* widget) : m_widget(widget)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_widget->setUpdatesEnabled(false);
    }
    ~ZetvBusy()
    {
        m_widget->setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    ZetvBusy(const ZetvBusy&) = delete;
    ZetvBusy& operator=(const ZetvBusy&) = delete;

private:
    QWidget* m_widget;
};

// White text on a blue selection while the view is active, dark text on a
// light grey selection otherwise (white text would vanish on it). (Qt's style sheets take three channels as rgb();
// rgba() with three would be refused and the colours lost.)
const char* const kZetvStyleSheet =
    "QTableView::item:selected:active{\n"
    "selection-background-color: rgb(9, 80, 208);selection-color: rgb(255, 255, 255);}\n"
    "QTableView::item:selected:!active{ selection-background-color: rgb(240, 240, 240);"
    "selection-color: rgb(0, 0, 0);}";

}  // namespace

// ---------------------------------------------------------------------------
// PC table

ZorvanEditorTableView::ZorvanEditorTableView(QWidget* parent) : QTableView(parent)
{
    auto* header = new ZorvanEditorTableHeaderView(Qt::Horizontal, this);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    header->setAutoScroll(true);
    setHorizontalHeader(header);
    // No section is narrower than the mark column's check box needs (the
    // style's default, a wide letter and margins, would keep the mark and
    // lock columns wider than their pictures).
    header->setMinimumSectionSize(header->pictureWidthNeeded(0));

    setContextMenuPolicy(Qt::CustomContextMenu);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::ActionMask);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDropIndicatorShown(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(rowHeight());
    setAutoFillBackground(false);
    setSortingEnabled(true);
    // The view sorts through onSortIndicatorChanged alone, so that the mark
    // column is never sorted by: Qt's own connection goes.
    (void)disconnect(header, &QHeaderView::sortIndicatorChanged, this, nullptr);
    connect(header, &QHeaderView::sortIndicatorChanged, this, &ZorvanEditorTableView::onSortIndicatorChanged);
    connect(header, &QHeaderView::sectionClicked, this, &ZorvanEditorTableView::onSectionClicked);
    setAutoScroll(true);
    setAttribute(Qt::WA_AcceptTouchEvents, true);
    setStyleSheet(QString::fromLatin1(kZetvStyleSheet));
}

ZorvanEditorTableView::~ZorvanEditorTableView() = default;

int ZorvanEditorTableView::rowHeight()
{
    // Asked at every layout of a table and its header: measured once for
    // the application's life, as the metrics it comes from are.
    if (g_zetvRowHeight < 0) {
        const QFontMetrics metrics = ZorvanEditorAbstractFileModel::columnFontMetrics();
        g_zetvRowHeight = metrics.horizontalAdvance(QStringLiteral("Ws")) + metrics.height();
        qAddPostRoutine(&zetvForgetRowHeight);
    }
    return g_zetvRowHeight;
}

void ZorvanEditorTableView::fitColumnsWhereRoom(bool withCells)
{
    m_fitCells = withCells;
    m_startWidths.clear();
    m_cellWidths.clear();
    m_headerWidths.clear();
    QHeaderView* header = horizontalHeader();
    for (int c = 0; model() != nullptr && c < model()->columnCount(); ++c) {
        if (!isColumnHidden(c)) {
            m_startWidths.insert(c, columnWidth(c));
        }
    }
    if (m_startWidths.isEmpty()) {
        return;
    }
    // The sort mark's room moves with the column sorted by.
    (void)connect(header, &QHeaderView::sortIndicatorChanged, this, &ZorvanEditorTableView::requestColumnFit,
                  Qt::UniqueConnection);
    // The user's own width wins over the fitting.
    (void)connect(header, &QHeaderView::sectionResized, this,
                  [this](int column, int, int) {
                      if (!m_fitting) {
                          (void)m_startWidths.remove(column);
                          m_fitDirty = true;
                      }
                  },
                  Qt::UniqueConnection);
    if (QAbstractItemModel* m = model()) {
        (void)connect(m, &QAbstractItemModel::modelReset, this, &ZorvanEditorTableView::requestColumnFit,
                      Qt::UniqueConnection);
        (void)connect(m, &QAbstractItemModel::layoutChanged, this, &ZorvanEditorTableView::requestColumnFit,
                      Qt::UniqueConnection);
        (void)connect(m, &QAbstractItemModel::rowsInserted, this, &ZorvanEditorTableView::requestColumnFit,
                      Qt::UniqueConnection);
        (void)connect(m, &QAbstractItemModel::rowsRemoved, this, &ZorvanEditorTableView::requestColumnFit,
                      Qt::UniqueConnection);
        // Texts that arrive after the rows (a bank's items read in the
        // idle time) are measured as well; a mark's change is not.
        (void)connect(m, &QAbstractItemModel::dataChanged, this, &ZorvanEditorTableView::onCellsChanged,
                      Qt::UniqueConnection);
    }
    requestColumnFit();
}

QVector<int> ZorvanEditorTableView::columnContentWidths() const
{
    ColumnMeasures measures;
    measureColumns(&measures, false);
    return measures.content;
}

QVector<int> ZorvanEditorTableView::columnFloorWidths() const
{
    ColumnMeasures measures;
    measureColumns(&measures, false);
    return measures.floors;
}

QVector<int> ZorvanEditorTableView::columnCellWidths() const
{
    ColumnMeasures measures;
    measureColumns(&measures, true);
    return measures.cells;
}

QVector<int> ZorvanEditorTableView::columnReadableWidths() const
{
    ColumnMeasures measures;
    measureColumns(&measures, true);
    return measures.readable;
}

QVector<int> ZorvanEditorTableView::columnLeastWidths() const
{
    ColumnMeasures measures;
    measureColumns(&measures, true);
    return measures.least;
}

void ZorvanEditorTableView::measureColumns(ColumnMeasures* measures, bool withCells) const
{
    QVector<int>* content = &measures->content;
    QVector<int>* floors = &measures->floors;
    QVector<int>* cells = withCells ? &measures->cells : nullptr;
    QVector<int>* least = withCells ? &measures->least : nullptr;
    QVector<int>* readable = withCells ? &measures->readable : nullptr;
    const QHeaderView* header = horizontalHeader();
    const auto* pictures = qobject_cast<const ZorvanEditorTableHeaderView*>(header);
    const int columns = model() != nullptr ? model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c) {
        if (isColumnHidden(c)) {
            for (QVector<int>* out : {content, floors, cells, least, readable}) {
                if (out != nullptr) {
                    *out << 0;
                }
            }
            continue;
        }
        const int picture = pictures != nullptr ? pictures->pictureWidthNeeded(c) : -1;
        int floor = picture >= 0 ? picture : headerWidthNeeded(c);
        // The least a column's texts need, its header aside.
        int leastText = 0;
        const auto sample = m_leastContentTexts.constFind(c);
        if (sample != m_leastContentTexts.constEnd()) {
            // The text and the cell's margins on both sides, as the style
            // lays out an item's text.
            const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
            leastText = fontMetrics().horizontalAdvance(sample.value()) + 2 * margin + 2;
            floor = std::max(floor, leastText);
        }
        // A column of pictures (the marks, the locks) shows them whole even
        // at its narrowest: its cells are part of its floor.
        const bool measured = m_fitCells || picture >= 0;
        const int cellsNeed = measured ? cellsWidthNeeded(c) : 0;
        if (picture >= 0) {
            floor = std::max(floor, cellsNeed);
        }
        // The header makes no section narrower than its least size.
        floor = std::max(floor, header->minimumSectionSize());
        const int whole = m_fitCells ? std::max(floor, cellsNeed) : floor;
        if (content != nullptr) {
            *content << whole;
        }
        if (floors != nullptr) {
            *floors << floor;
        }
        if (cells != nullptr) {
            // Without the cells measured, the headers are all there is.
            const int own = picture >= 0 || !m_fitCells
                                ? floor
                                : std::max({leastText, cellsNeed, header->minimumSectionSize()});
            *cells << std::min(own, whole);
            // A cell that draws a picture (an icon, a colour, marks) shows
            // it whole at the least; a text may wrap and end in "...".
            const QAbstractItemDelegate* delegate = itemDelegateForColumn(c);
            const bool text = delegate == nullptr || wrapsText(delegate);
            *least << std::min(text ? std::max(leastText, header->minimumSectionSize()) : own, cells->last());
            // A header's first letters before its "...", a picture whole;
            // never below the cells' least nor above the whole header.
            const int letters = picture >= 0 ? floor : headerWidthNeeded(c, true);
            *readable << std::min(floor, std::max({letters, least->last(), header->minimumSectionSize()}));
        }
    }
}

int ZorvanEditorTableView::headerWidthNeeded(int column, bool readable) const
{
    // As the header measures a section, with room for the sort mark only
    // where the mark is drawn: in the section the table is sorted by. Each
    // text is measured once, with and without the mark.
    const QHeaderView* header = horizontalHeader();
    const bool marked = header->isSortIndicatorShown() && header->sortIndicatorSection() == column;
    QString text = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    if (readable && text.size() > kReadableHeaderLetters + 1) {
        // As the header elides a text: its first letters and an ellipsis.
        // (A text of one letter more is as wide whole.)
        text = text.left(kReadableHeaderLetters) + QChar(0x2026);
    }
    // The header elides against the text's exact width, which a whole
    // pixel may round below: one pixel more keeps the letters.
    const int rounding = readable && text.endsWith(QChar(0x2026)) ? 1 : 0;
    const QString key = (marked ? QLatin1Char('v') : QLatin1Char('-')) + text;
    const auto found = m_headerWidths.constFind(key);
    if (found != m_headerWidths.constEnd()) {
        return found.value();
    }
    QStyleOptionHeader option;
    option.initFrom(header);
    option.orientation = Qt::Horizontal;
    option.section = column;
    const QVariant font = model()->headerData(column, Qt::Horizontal, Qt::FontRole);
    option.fontMetrics = QFontMetrics(font.isValid() && font.canConvert<QFont>() ? qvariant_cast<QFont>(font)
                                                                                : header->font());
    option.text = text;
    const QVariant decoration = model()->headerData(column, Qt::Horizontal, Qt::DecorationRole);
    option.icon = qvariant_cast<QIcon>(decoration);
    if (option.icon.isNull()) {
        option.icon = QIcon(qvariant_cast<QPixmap>(decoration));
    }
    option.sortIndicator = marked ? QStyleOptionHeader::SortDown : QStyleOptionHeader::None;
    const int width =
        header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width() + rounding;
    // Headers with their own fonts or pictures are measured each time.
    if (!font.isValid() && !decoration.isValid()) {
        m_headerWidths.insert(key, width);
    }
    return width;
}

int ZorvanEditorTableView::cellsWidthNeeded(int column) const
{
    if (model() == nullptr || model()->rowCount() == 0) {
        return 0;
    }
    // The rows in view; for a table that is not shown, the first rows, as
    // many as a tall window shows (never a whole bank of a thousand).
    const QHeaderView* rows = verticalHeader();
    const int first = std::max(0, rows->visualIndexAt(0));
    int last = rows->visualIndexAt(viewport()->height() - 1);
    if (!isVisible() || last < 0) {
        last = std::min(model()->rowCount() - 1, first + kUnshownRowsMeasured - 1);
    }
    QStyleOptionViewItem option = viewOptions();
    option.rect = QRect();
    const int textMargin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int lineSpacing = std::max(1, QFontMetrics(option.font).lineSpacing());
    // What a cell needs follows from its column, its text and the lines its
    // row holds (the delegates draw nothing else that changes a width):
    // each text is measured once and its width kept.
    QHash<QString, int>& known = m_cellWidths[column];
    if (known.size() > kZetvKnownTextsPerColumn) {
        known.clear();
    }
    int need = 0;
    for (int visual = first; visual <= last; ++visual) {
        const int row = rows->logicalIndex(visual);
        if (row < 0 || isRowHidden(row)) {
            continue;
        }
        const QModelIndex index = model()->index(row, column);
        QAbstractItemDelegate* delegate = itemDelegate(index);
        if (delegate == nullptr) {
            continue;
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        const int lines = std::max(1, QTableView::rowHeight(row) / lineSpacing);
        const QVariant own = index.data(Qt::FontRole);
        QString key;
        if (!own.isValid()) {
            key.reserve(text.size() + 1);
            key.append(QChar(static_cast<ushort>(std::min(lines, 0xFFFF))));
            key.append(text);
            const auto found = known.constFind(key);
            if (found != known.constEnd()) {
                need = std::max(need, found.value());
                continue;
            }
        }
        const int oneLine = delegate->sizeHint(option, index).width();
        int width = oneLine;
        if (wordWrap() && wrapsText(delegate) && text.contains(QLatin1Char(' '))) {
            // A cell shows its text on as many lines as its row holds,
            // broken between words: it needs the widest of those lines.
            const QFont font = own.isValid() ? qvariant_cast<QFont>(own) : option.font;
            const QFontMetrics metrics(font);
            const int fontLines = std::max(1, QTableView::rowHeight(row) / std::max(1, metrics.lineSpacing()));
            const int whole = metrics.horizontalAdvance(text);
            const int wrapped = wrappedTextWidth(text, font, fontLines);
            width = std::max(oneLine - whole + wrapped, wrapped + 2 * textMargin);
        }
        if (!own.isValid()) {
            known.insert(key, width);
        }
        need = std::max(need, width);
    }
    return need + (showGrid() ? 1 : 0);
}

bool ZorvanEditorTableView::wrapsText(const QAbstractItemDelegate* delegate)
{
    // The delegates that paint a cell themselves (a picture, a colour, a
    // check box, stars) draw no wrapped text.
    return qobject_cast<const ZorvanEditorIconComboBoxDelegate*>(delegate) == nullptr &&
           qobject_cast<const ZorvanEditorColorComboBoxDelegate*>(delegate) == nullptr &&
           qobject_cast<const ZorvanEditorCheckBoxDelegate*>(delegate) == nullptr &&
           qobject_cast<const ZorvanEditorRatingDelegate*>(delegate) == nullptr &&
           qobject_cast<const ZorvanEditorLockDelegate*>(delegate) == nullptr;
}

int ZorvanEditorTableView::wrappedTextWidth(const QString& text, const QFont& font, int lines)
{
    const QFontMetrics metrics(font);
    const int whole = metrics.horizontalAdvance(text);
    if (lines <= 1) {
        return whole;
    }
    // No line is narrower than the widest word.
    int widestWord = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
    }
    // The lines the text takes at width; more than any row holds when a
    // line does not fit in it (a word a fraction of a pixel wider).
    const auto linesAt = [&](int width) {
        QTextLayout layout(text, font);
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(wrap);
        int count = 0;
        bool fits = true;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            fits = fits && line.naturalTextWidth() <= width;
            ++count;
        }
        layout.endLayout();
        return fits ? count : std::numeric_limits<int>::max();
    };
    int low = widestWord;
    int high = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
    while (low < high) {
        const int mid = (low + high) / 2;
        if (linesAt(mid) <= lines) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return low;
}

void ZorvanEditorTableView::setNameColumns(const QVector<int>& columns)
{
    m_nameColumns = columns;
    m_fitDirty = true;
}

void ZorvanEditorTableView::setLeastContentText(int column, const QString& sample)
{
    m_leastContentTexts.insert(column, sample);
    m_fitDirty = true;
}

void ZorvanEditorTableView::onCellsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (!m_fitCells) {
        return;
    }
    for (int c = topLeft.column(); c <= bottomRight.column(); ++c) {
        if (m_startWidths.contains(c)) {
            requestColumnFit();
            return;
        }
    }
}

void ZorvanEditorTableView::requestColumnFit()
{
    m_fitDirty = true;
    // A hidden table is fitted when it shows: its contents' widths would
    // measure every row, not the rows in view.
    if (m_startWidths.isEmpty() || m_fitPending || !isVisible()) {
        return;
    }
    m_fitPending = true;
    QTimer::singleShot(0, this, &ZorvanEditorTableView::fitColumnsNow);
}

void ZorvanEditorTableView::fitColumnsNow()
{
    m_fitPending = false;
    if (m_startWidths.isEmpty() || model() == nullptr || !isVisible()) {
        return;
    }
    // Shown again with the same rows at the same width: the columns are as
    // the last pass left them.
    if (!m_fitDirty && viewport()->width() == m_fitWidth) {
        return;
    }
    // The contents are measured again only after a change of the rows, the
    // texts, the sort or the rows in view: a new width alone (a window
    // dragged wider) shares the same contents out again.
    if (m_fitDirty || m_measured.content.size() != model()->columnCount()) {
        m_measured = ColumnMeasures();
        measureColumns(&m_measured, true);
    }
    m_fitDirty = false;
    m_fitWidth = viewport()->width();
    const QVector<int>& content = m_measured.content;
    const QVector<int>& floors = m_measured.floors;
    const QVector<int>& cells = m_measured.cells;
    const QVector<int>& leasts = m_measured.least;
    // The room beside the columns that keep their widths.
    long long room = viewport()->width();
    QVector<int> fitted;
    for (int c = 0; c < model()->columnCount(); ++c) {
        if (isColumnHidden(c)) {
            continue;
        }
        if (m_startWidths.contains(c)) {
            fitted << c;
        } else {
            room -= columnWidth(c);
        }
    }
    const auto needOf = [&content](int c) { return c < content.size() ? content[c] : 0; };
    const auto floorOf = [&floors, &needOf](int c) { return std::min(c < floors.size() ? floors[c] : 0, needOf(c)); };
    const auto cellsOf = [&cells, &needOf](int c) { return std::min(c < cells.size() ? cells[c] : 0, needOf(c)); };
    const auto leastOf = [&leasts, &cellsOf](int c) { return std::min(c < leasts.size() ? leasts[c] : 0, cellsOf(c)); };
    const QVector<int>& readables = m_measured.readable;
    const auto readableOf = [&readables, &leastOf, &floorOf](int c) {
        return std::max(leastOf(c), std::min(c < readables.size() ? readables[c] : 0, floorOf(c)));
    };
    long long wantSum = 0;
    long long contentSum = 0;
    long long floorSum = 0;
    long long leastSum = 0;
    for (const int c : fitted) {
        contentSum += needOf(c);
        wantSum += std::max(m_startWidths.value(c), needOf(c));
        floorSum += floorOf(c);
        leastSum += leastOf(c);
    }
    QVector<int> names;
    QVector<int> others;
    for (const int c : fitted) {
        (m_nameColumns.contains(c) ? names : others) << c;
    }
    QHash<int, int> widths;
    // Widens the columns of group from their widths towards target(c)
    // within left pixels: as many as the room allows reach their target
    // (those that need the fewest pixels first: nothing is cut that would
    // fit), and the rest share what is left evenly, each at least as wide
    // as it was, none beyond its target. Answers the pixels left over.
    const auto widen = [&widths](QVector<int> group, const std::function<int(int)>& target, long long left) {
        const auto lack = [&](int c) { return std::max(0, target(c) - widths.value(c)); };
        std::stable_sort(group.begin(), group.end(), [&](int a, int b) { return lack(a) < lack(b); });
        int whole = 0;
        while (whole < group.size() && lack(group[whole]) <= left) {
            left -= lack(group[whole]);
            widths.insert(group[whole], std::max(widths.value(group[whole]), target(group[whole])));
            ++whole;
        }
        if (whole == group.size()) {
            return left;
        }
        const QVector<int> cut = group.mid(whole);
        long long cutFrom = 0;
        long long high = 0;
        for (const int c : cut) {
            cutFrom += widths.value(c);
            high = std::max<long long>(high, target(c));
        }
        const long long cutRoom = cutFrom + left;
        const auto sumAt = [&](long long cap) {
            long long sum = 0;
            for (const int c : cut) {
                sum += std::max<long long>(widths.value(c), std::min<long long>(target(c), cap));
            }
            return sum;
        };
        long long low = 0;
        while (low < high) {
            const long long mid = (low + high + 1) / 2;
            if (sumAt(mid) <= cutRoom) {
                low = mid;
            } else {
                high = mid - 1;
            }
        }
        long long spare = cutRoom - sumAt(low);
        for (const int c : cut) {
            int w = static_cast<int>(std::max<long long>(widths.value(c), std::min<long long>(target(c), low)));
            // The pixels the even share leaves over go one each to the
            // columns still short.
            if (spare > 0 && target(c) > w) {
                ++w;
                --spare;
            }
            widths.insert(c, w);
        }
        return spare;
    };
    if (contentSum <= room) {
        // Every column as wide as its contents; the rest of the room goes
        // towards the start widths, up to them.
        for (const int c : fitted) {
            const int own = needOf(c);
            const int want = std::max(m_startWidths.value(c), own);
            int w = want;
            if (wantSum > room) {
                w = own + static_cast<int>(static_cast<long long>(want - own) * (room - contentSum) /
                                           std::max(1LL, wantSum - contentSum));
            }
            widths.insert(c, w);
        }
    } else if (leastSum <= room) {
        // Not every column's contents fit. Each column starts at the least
        // its cells need (its pictures, a date's least text); the names take
        // what their cells need (a title shows whole where a column beside
        // it has header room to give, its cells empty, say), and then every
        // header its readable width (its first letters before the "...":
        // a header is its column's only label), before any header grows
        // whole or any other cell past its least. With room for every
        // header, the headers then grow whole (as far as the names left
        // room) and only then the other cells take what they need; without
        // (many columns in a narrow pane) the rows come first: the other
        // cells, then the headers. A header narrower than its text ends in
        // "..." (ZorvanEditorTableHeaderView). Each step as widen does:
        // whole where the room allows, the rest sharing evenly.
        for (const int c : fitted) {
            widths.insert(c, leastOf(c));
        }
        long long left = room - leastSum;
        if (!names.isEmpty()) {
            left = widen(names, cellsOf, left);
        }
        if (left > 0) {
            left = widen(fitted, readableOf, left);
        }
        if (floorSum <= room) {
            if (left > 0) {
                left = widen(fitted, floorOf, left);
            }
            for (const QVector<int>& group : {names, others}) {
                if (!group.isEmpty() && left > 0) {
                    left = widen(group, needOf, left);
                }
            }
        } else {
            if (!others.isEmpty() && left > 0) {
                left = widen(others, cellsOf, left);
            }
            if (left > 0) {
                (void)widen(fitted, floorOf, left);
            }
        }
    } else {
        // No room even for the headers: the table scrolls whatever the
        // widths, so each column shows its contents whole rather than cut.
        for (const int c : fitted) {
            widths.insert(c, needOf(c));
        }
    }
    m_fitting = true;
    for (auto it = widths.constBegin(); it != widths.constEnd(); ++it) {
        if (columnWidth(it.key()) != it.value()) {
            setColumnWidth(it.key(), it.value());
        }
    }
    m_fitting = false;
}

void ZorvanEditorTableView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The texts measure otherwise now.
        m_cellWidths.clear();
        m_headerWidths.clear();
        requestColumnFit();
    }
}

void ZorvanEditorTableView::sortRows(int column, Qt::SortOrder order)
{
    QHeaderView* header = horizontalHeader();
    if (header->sortIndicatorSection() != column || header->sortIndicatorOrder() != order) {
        // The header tells of its new mark: onSortIndicatorChanged sorts.
        header->setSortIndicator(column, order);
        return;
    }
    onSortIndicatorChanged(column, order);
}

void ZorvanEditorTableView::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    if (!m_startWidths.isEmpty() && !m_fitting) {
        fitColumnsNow();
    }
}

void ZorvanEditorTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // At once: the table's first paint at a new width shows the columns
    // fitted to it. Taller, it shows rows whose cells were not measured.
    if (m_startWidths.isEmpty() || m_fitting) {
        return;
    }
    if (m_fitCells && event->size().height() > event->oldSize().height()) {
        m_fitDirty = true;
    }
    if (m_fitDirty || event->oldSize().width() != event->size().width()) {
        fitColumnsNow();
    }
}

void ZorvanEditorTableView::setDragRunner(DragRunner runner)
{
    g_zetvRunner = runner != nullptr ? runner : &zetvRunDrag;
}

Qt::DropAction ZorvanEditorTableView::requestedAction(Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers keys =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (keys == Qt::ShiftModifier) {
        return Qt::MoveAction;
    }
    if (keys == Qt::ControlModifier) {
        return Qt::CopyAction;
    }
    return Qt::LinkAction;
}

bool ZorvanEditorTableView::isAllSelected() const
{
    if (model() == nullptr || selectionModel() == nullptr) {
        return false;
    }
    const int selected = selectionModel()->selectedRows().count();
    return selected >= 1 && selected == model()->rowCount(rootIndex());
}

QIcon ZorvanEditorTableView::dragIcon(const ZorvanEditorFileManagerMimeData* payload)
{
    QIcon icon;
    if (payload == nullptr) {
        return icon;
    }
    QFileIconProvider provider;
    const QList<FileManagerDragItem> items = payload->items();
    for (const FileManagerDragItem& item : items) {
        if (!item.path.isEmpty()) {
            icon = provider.icon(QFileInfo(item.path));
        }
    }
    return icon;
}

void ZorvanEditorTableView::mousePressEvent(QMouseEvent* event)
{
    doubleClickHandled = false;
    QTableView::mousePressEvent(event);
}

void ZorvanEditorTableView::mouseReleaseEvent(QMouseEvent* event)
{
    if (doubleClickHandled) {
        // The release that ends a double click that opened a folder or a
        // project: nothing stays selected.
        doubleClickHandled = false;
        clearSelection();
        if (selectionModel() != nullptr) {
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void ZorvanEditorTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) {
        const QFileInfo info(index.data(ZorvanEditorAbstractFileModel::kFilePathRole).toString());
        if (!info.filePath().isEmpty() && info.exists() &&
            (info.isDir() || (info.isFile() && info.suffix().toLower() == QLatin1String("qzf")))) {
            doubleClickHandled = true;
            Q_EMIT doubleClickedItem(index);
            return;
        }
    }
    QTableView::mouseDoubleClickEvent(event);
}

void ZorvanEditorTableView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        event->ignore();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (state() != QAbstractItemView::EditingState) {
            Q_EMIT pressEnter(currentIndex());
        }
        event->accept();
        return;
    case Qt::Key_F2:
        if (event->modifiers() == Qt::NoModifier && state() != QAbstractItemView::EditingState &&
            editName(currentIndex(), event)) {
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
        return;
    default:
        QTableView::keyPressEvent(event);
        return;
    }
}

bool ZorvanEditorTableView::editName(const QModelIndex& current, QEvent* event)
{
    if (!current.isValid() || model() == nullptr) {
        return false;
    }
    // The current cell when it can be edited (as a double click on it
    // would), else the row's first cell that can: the name or title.
    QModelIndex target = current;
    for (int column = 0; !(model()->flags(target) & Qt::ItemIsEditable); ++column) {
        if (column >= model()->columnCount(current.parent())) {
            return false;
        }
        target = current.sibling(current.row(), column);
    }
    return edit(target, QAbstractItemView::AllEditTriggers, event);
}

void ZorvanEditorTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (dragOver && folderDropIndicator && dropIndicatorRect.isValid()) {
        QPainter painter(viewport());
        QColor band = palette().color(QPalette::Active, QPalette::Highlight);
        band.setAlpha(80);
        painter.fillRect(dropIndicatorRect, band);
    }
}

QRect ZorvanEditorTableView::bandOf(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return QRect();
    }
    const QRect cell = visualRect(index);
    return QRect(QPoint(0, cell.top()), QPoint(width() - 1, cell.bottom()));
}

void ZorvanEditorTableView::updateBand()
{
    if (dropIndicatorRect.isValid()) {
        viewport()->update(dropIndicatorRect);
    }
}

void ZorvanEditorTableView::dragEnterEvent(QDragEnterEvent* event)
{
    event->acceptProposedAction();
    dragOver = true;
    if (folderDropIndicator) {
        dropIndicatorRect = QRect();
    }
}

void ZorvanEditorTableView::handleDragMove(QDragMoveEvent* event, bool everyRow)
{
    if (folderDropIndicator) {
        updateBand();
    }
    const auto* payload = qobject_cast<const ZorvanEditorFileManagerMimeData*>(event->mimeData());
    if (payload == nullptr || model() == nullptr) {
        event->ignore();
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    if (folderDropIndicator) {
        if (everyRow) {
            dropIndicatorRect = bandOf(index);
        } else {
            const QFileInfo info(index.data(ZorvanEditorAbstractFileModel::kFilePathRole).toString());
            dropIndicatorRect = index.isValid() && !info.filePath().isEmpty() && info.isDir() ? bandOf(index) : QRect();
        }
        updateBand();
    }
    // The target is the row under the pointer, handed over as the drop's
    // parent with no row (as every model of the manager reads a drop).
    const Qt::DropAction action = requestedAction(event->keyboardModifiers());
    if (model()->canDropMimeData(payload, action, -1, -1, index)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
    startAutoScroll();
}

void ZorvanEditorTableView::dragMoveEvent(QDragMoveEvent* event) { handleDragMove(event, false); }

void ZorvanEditorTableView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QTableView::dragLeaveEvent(event);
    dragOver = false;
    if (folderDropIndicator) {
        updateBand();
    }
    startAutoScroll();
}

void ZorvanEditorTableView::dropEvent(QDropEvent* event)
{
    const Qt::DropAction action = requestedAction(event->keyboardModifiers());
    const auto* payload = qobject_cast<const ZorvanEditorFileManagerMimeData*>(event->mimeData());
    if (payload == nullptr || model() == nullptr) {
        event->ignore();
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    if (model()->canDropMimeData(payload, action, -1, -1, index)) {
        event->setDropAction(action);
        event->accept();
        if (model()->dropMimeData(payload, action, -1, -1, index)) {
            setFocus();
        }
    } else {
        event->ignore();
    }
    dragOver = false;
    if (folderDropIndicator) {
        updateBand();
    }
}

void ZorvanEditorTableView::startDrag(Qt::DropActions)
{
    QAbstractItemModel* m = model();
    QItemSelectionModel* selection = selectionModel();
    if (m == nullptr || selection == nullptr) {
        return;
    }
    QModelIndexList cells;
    const int rows = m->rowCount(rootIndex());
    const int columns = m->columnCount(rootIndex());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QModelIndex cell = m->index(r, c, rootIndex());
            if (selection->isSelected(cell)) {
                cells.append(cell);
            }
        }
    }
    if (cells.isEmpty()) {
        return;
    }
    QMimeData* data = m->mimeData(cells);
    if (data == nullptr) {
        return;
    }
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(dragIcon(qobject_cast<const ZorvanEditorFileManagerMimeData*>(data))
                        .pixmap(QSize(32, 32), QIcon::Normal, QIcon::On));
    drag->setHotSpot(QPoint(8, 8));
    // The receiving model has carried out the copy or move already.
    (void)g_zetvRunner(drag, Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    if (drag != nullptr) {
        drag->deleteLater();
    }
}

void ZorvanEditorTableView::onSectionClicked(int logicalIndex)
{
    if (logicalIndex != markColumn || model() == nullptr) {
        return;
    }
    {
        ZetvBusy busy(this);
        if (isAllSelected()) {
            clearSelection();
        } else {
            selectAll();
        }
    }
    horizontalHeader()->viewport()->update();
}

void ZorvanEditorTableView::onSortIndicatorChanged(int logicalIndex, Qt::SortOrder order)
{
    if (logicalIndex == markColumn) {
        // The header flipped its indicator onto the mark column: it goes back
        // where the rows are sorted.
        QHeaderView* header = horizontalHeader();
        const bool blocked = header->blockSignals(true);
        header->setSortIndicator(m_sortSection, m_sortOrder);
        header->blockSignals(blocked);
        return;
    }
    if (model() == nullptr) {
        return;
    }
    m_sortSection = logicalIndex;
    m_sortOrder = order;
    ZetvBusy busy(this);
    model()->sort(logicalIndex, order);
}

// ---------------------------------------------------------------------------
// Console table

ZorvanEditorTableViewQZ::ZorvanEditorTableViewQZ(QWidget* parent) : ZorvanEditorTableView(parent)
{
    setAutoFillBackground(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
}

ZorvanEditorTableViewQZ::~ZorvanEditorTableViewQZ() = default;

void ZorvanEditorTableViewQZ::mousePressEvent(QMouseEvent* event) { QTableView::mousePressEvent(event); }

void ZorvanEditorTableViewQZ::mouseReleaseEvent(QMouseEvent* event) { QTableView::mouseReleaseEvent(event); }

void ZorvanEditorTableViewQZ::mouseDoubleClickEvent(QMouseEvent* event) { QTableView::mouseDoubleClickEvent(event); }

void ZorvanEditorTableViewQZ::dragMoveEvent(QDragMoveEvent* event) { handleDragMove(event, true); }

// ---------------------------------------------------------------------------
// Header

ZorvanEditorTableHeaderView::ZorvanEditorTableHeaderView(Qt::Orientation orientation, ZorvanEditorTableView* parent)
    : QHeaderView(orientation, parent)
{
}

ZorvanEditorTableHeaderView::~ZorvanEditorTableHeaderView() = default;

QSize ZorvanEditorTableHeaderView::sizeHint() const
{
    // The table reads the height alone. Qt's own hint would measure every
    // section's contents again after each change of a width (the fitting
    // changes several at a time), only for a width no one reads: the
    // sections' length stands in for it.
    return QSize(length(), ZorvanEditorTableView::rowHeight());
}

void ZorvanEditorTableHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (model() == nullptr) {
        return;
    }
    const QVariant background = model()->headerData(logicalIndex, orientation(), Qt::BackgroundRole);
    if (logicalIndex == 0) {
        const auto* view = qobject_cast<const ZorvanEditorTableView*>(parentWidget());
        QStyleOptionButton option;
        option.state = QStyle::State_Enabled |
                       (view != nullptr && view->isAllSelected() ? QStyle::State_On : QStyle::State_Off);
        const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
        option.rect = QRect(QPoint(0, 0), indicator.size());
        option.rect.moveCenter(rect.center());
        style()->drawControl(QStyle::CE_CheckBox, &option, painter, this);
        return;
    }
    const bool picture = background.userType() == QMetaType::QPixmap && !background.value<QPixmap>().isNull();
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    option.textAlignment = defaultAlignment();
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex) {
        option.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                            : QStyleOptionHeader::SortUp;
    }
    // A text the section is too narrow for (many columns in a narrow pane,
    // see ZorvanEditorTableView::fitColumnsWhereRoom) ends in "...", within
    // the margins and the sort mark's room the style gives any section.
    const int needed =
        picture ? 0 : style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this).width();
    painter->save();
    if (picture || needed > rect.width()) {
        if (!picture) {
            const int overhead = needed - option.fontMetrics.horizontalAdvance(option.text);
            option.text = option.fontMetrics.elidedText(option.text, Qt::ElideRight, rect.width() - overhead);
        }
        // A picture is drawn over a plain section, never used as the
        // section's brush.
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
    } else {
        QHeaderView::paintSection(painter, rect, logicalIndex);
    }
    painter->restore();
    if (picture) {
        const QPixmap pixmap = background.value<QPixmap>();
        const QRect part = drawnPart(pixmap);
        // The scale that fits the whole picture into the section, unless
        // the section is too narrow for it: then the drawn part alone.
        const double scale = std::min(static_cast<double>(rect.height()) / pixmap.height(),
                                      static_cast<double>(rect.width()) / std::max(1, part.width()));
        const QSizeF size(pixmap.width() * scale, pixmap.height() * scale);
        const QPointF partCentre((part.left() + part.width() / 2.0) * scale, (part.top() + part.height() / 2.0) * scale);
        const QPointF centre(rect.left() + rect.width() / 2.0, rect.top() + rect.height() / 2.0);
        const QRect target(QPoint(qRound(centre.x() - partCentre.x()), qRound(centre.y() - partCentre.y())),
                           QSize(qRound(size.width()), qRound(size.height())));
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawPixmap(target, pixmap);
        painter->restore();
    }
}

QRect ZorvanEditorTableHeaderView::drawnPart(const QPixmap& picture)
{
    static QHash<qint64, QRect> parts;
    if (picture.isNull()) {
        return QRect();
    }
    const auto found = parts.constFind(picture.cacheKey());
    if (found != parts.constEnd()) {
        return found.value();
    }
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    int left = image.width();
    int right = -1;
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    const QRect part = right < 0 ? picture.rect() : QRect(QPoint(left, top), QPoint(right, bottom));
    // A picture loaded anew (dropped from Qt's picture cache meanwhile) comes
    // under a new key: the book stays small.
    if (parts.size() >= 64) {
        parts.clear();
    }
    parts.insert(picture.cacheKey(), part);
    return part;
}

int ZorvanEditorTableHeaderView::pictureWidthNeeded(int logicalIndex) const
{
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    if (logicalIndex == 0) {
        QStyleOptionButton option;
        return style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this).width() + 2 * margin;
    }
    if (model() == nullptr) {
        return -1;
    }
    const QVariant background = model()->headerData(logicalIndex, orientation(), Qt::BackgroundRole);
    if (background.userType() != QMetaType::QPixmap) {
        return -1;
    }
    const QPixmap pixmap = background.value<QPixmap>();
    if (pixmap.isNull()) {
        return -1;
    }
    const double scale = static_cast<double>(ZorvanEditorTableView::rowHeight()) / pixmap.height();
    return static_cast<int>(std::ceil(drawnPart(pixmap).width() * scale)) + 2 * margin;
}

// ---------------------------------------------------------------------------
// Splitter

ZorvanEditorSplitterHandle::ZorvanEditorSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent)
{
}

ZorvanEditorSplitterHandle::~ZorvanEditorSplitterHandle() = default;

void ZorvanEditorSplitterHandle::paintEvent(QPaintEvent*)
{
    if (orientation() != Qt::Horizontal) {
        return;
    }
    QPainter painter(this);
    painter.setPen(QPen(QColor(QStringLiteral("#AAAAAA")), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const QRect area = painter.viewport();
    const int cx = (area.left() + area.right()) / 2;
    const int cy = (area.top() + area.bottom()) / 2;
    for (int dx = -4; dx <= 4; dx += 4) {
        painter.drawLine(cx + dx, cy - 9, cx + dx, cy + 9);
    }
}

ZorvanEditorSplitter::ZorvanEditorSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {}

ZorvanEditorSplitter::~ZorvanEditorSplitter() = default;

QSplitterHandle* ZorvanEditorSplitter::createHandle()
{
    return new ZorvanEditorSplitterHandle(orientation(), this);
}

}  // namespace ZORVAN
