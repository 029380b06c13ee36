/*
 * Draws the text and icon cells of the input-list tables and edits names and icons in place. The
 * text delegate draws from laid-out texts kept between paints and leaves harder cells to the
 * style; the name delegate inherits this and adds a line edit. The icon delegate paints kept
 * pixmaps and opens a combo box whose popup list reports its selected row on hiding; the delegate
 * then commits that row to the model and closes the editor. Rows of icons are counted in the order
 * of chAttributeIcons throughout, so pictures, chooser items and lookups agree.
 */
#include "InputList/ZorvanEditorInputListDelegates.h"

#include "Keyboard/View_KeyboardChAttribute.h"
#include "ZorvanIcons.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>

#include <algorithm>

namespace ZORVAN {

namespace {

// Dynamic property set on a chooser once its popup has been scheduled, so that later Show and
// FocusIn events do not open it again.
const char* const kIlpPopupOpened = "inputListPopupOpened";

// The way back from inputListIconRow: the name at a row, or an empty string for a row outside the
// table.
QString ildIconValue(int row)
{
    int count = 0;
    const ChAttributeIcon* icons = chAttributeIcons(&count);
    return row >= 0 && row < count ? QString::fromLatin1(icons[row].name) : QString();
}

}  // namespace

// The comparison is case-sensitive. For the callers, -1 means no picture in the cell and no
// current item in the chooser.
int inputListIconRow(const QString& value)
{
    int count = 0;
    const ChAttributeIcon* icons = chAttributeIcons(&count);
    // The value is compared as it stands first and through channelIconStoredName only when no name
    // equals it, so an exact name wins. An empty string ends the search in either pass.
    for (int pass = 0; pass < 2; ++pass) {
        const QString wanted = pass == 0 ? value : channelIconStoredName(value);
        if (wanted.isEmpty()) {
            return -1;
        }
        for (int i = 0; i < count; ++i) {
            if (wanted == QLatin1String(icons[i].name)) {
                return i;
            }
        }
    }
    return -1;
}

// ---- cell texts ----

namespace {

// Bounds of the caches, checked before an insert. A full group of texts and a full picture table
// are emptied whole; a full list of groups loses only the group made first, even if it is still in
// use.
constexpr std::size_t kIldTextsPerGroup = 256;
constexpr std::size_t kIldGroups = 32;
constexpr int kIldPictures = 512;

}  // namespace

// Looks up in two steps: fonts, line width and text options pick a group, then the text picks a
// layout in it. The returned reference points into the cache, and a later call may drop its group
// or empty it, so a caller has to finish drawing before it asks for another text.
const ZorvanEditorInputListTextCache::Laid& ZorvanEditorInputListTextCache::text(const QString& text,
                                                                                 const QFont& baseFont,
                                                                                 const QFont* cellFont,
                                                                                 int lineWidth,
                                                                                 const QTextOption& option)
{
    const int alignment = static_cast<int>(option.alignment());
    const int wrap = static_cast<int>(option.wrapMode());
    const int direction = static_cast<int>(option.textDirection());
    Group* group = nullptr;
    for (const std::unique_ptr<Group>& g : m_groups) {
        // The fonts come shared from the model and the view: most compare
        // by their shared data alone.
        if (g->lineWidth == lineWidth && g->alignment == alignment && g->wrap == wrap && g->direction == direction &&
            g->hasCellFont == (cellFont != nullptr) && (cellFont == nullptr || g->cellFont == *cellFont) &&
            g->base == baseFont) {
            group = g.get();
            break;
        }
    }
    if (group == nullptr) {
        // The line width belongs to the key because line breaks depend on it: a column painted at
        // 40 widths with one font makes 40 groups in turn, of which the last 32 stay.
        if (m_groups.size() >= kIldGroups) {
            m_groups.erase(m_groups.begin());
        }
        auto made = std::make_unique<Group>();
        made->base = baseFont;
        made->hasCellFont = cellFont != nullptr;
        made->cellFont = cellFont != nullptr ? *cellFont : QFont();
        // resolve takes what the cell font does not set itself from the base font: a cell font
        // that sets only bold keeps the view's family and size.
        made->font = cellFont != nullptr ? cellFont->resolve(baseFont) : baseFont;
        made->lineWidth = lineWidth;
        made->alignment = alignment;
        made->wrap = wrap;
        made->direction = direction;
        m_groups.push_back(std::move(made));
        group = m_groups.back().get();
    }
    const auto found = group->texts.find(text);
    if (found != group->texts.end()) {
        return *found->second;
    }
    if (group->texts.size() >= kIldTextsPerGroup) {
        group->texts.clear();
    }
    // Held by pointer, so the layout keeps its address when the container around it grows.
    auto laid = std::make_unique<Laid>();
    laid->layout.setText(text);
    laid->layout.setFont(group->font);
    laid->layout.setTextOption(option);
    // Keeps the shaped glyphs after the layout (else every draw shapes the
    // text again).
    laid->layout.setCacheEnabled(true);
    // One line after another down the line width, as the style lays a view
    // item's text out.
    qreal height = 0;
    int lines = 0;
    bool wide = false;
    laid->layout.beginLayout();
    // createLine gives an invalid line once the text is used up. The height is summed as the lines
    // come, as each one starts where the last ended.
    for (QTextLine line = laid->layout.createLine(); line.isValid(); line = laid->layout.createLine()) {
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        wide = wide || line.naturalTextWidth() > lineWidth;
        ++lines;
    }
    laid->layout.endLayout();
    laid->size = laid->layout.boundingRect().size().toSize();
    // Both tests are needed. At a line width of 80 with word wrap, a text of 60 fits; a single
    // word of 95 stays on one line but is too wide; two words of 50 break into two lines. The
    // caller leaves the last two to the style.
    laid->fits = lines == 1 && !wide;
    const auto placed = group->texts.emplace(text, std::move(laid));
    return *placed.first->second;
}

// ---- cells that show a text ----

ZorvanEditorInputListCellDelegate::ZorvanEditorInputListCellDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
}

// The style is asked only when its pointer differs from the last one seen; the texts kept under
// the former style are dropped at the same time. The added pixel matches the text inset that Qt's
// common style uses for view items.
int ZorvanEditorInputListCellDelegate::textMargin(const QWidget* widget) const
{
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    if (style != m_marginStyle) {
        m_marginStyle = style;
        m_margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        m_texts.clear();
    }
    return m_margin;
}

void ZorvanEditorInputListCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const
{
    if (painter == nullptr || !index.isValid()) {
        return;
    }
    // The direct path below draws no focus frame, so a cell with the focus or in editing goes to
    // the base class.
    if ((option.state & (QStyle::State_HasFocus | QStyle::State_Editing)) != 0U) {
        ++m_stylePaints;
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QVariant display = index.data(Qt::DisplayRole);
    const QString text = display.isValid() ? displayText(display, option.locale) : QString();
    const QVariant fontValue = index.data(Qt::FontRole);
    // Points into fontValue, which therefore has to outlive every use of cellFont. The exact type
    // check is what makes the cast valid.
    const QFont* cellFont =
        fontValue.userType() == QMetaType::QFont ? static_cast<const QFont*>(fontValue.constData()) : nullptr;
    const QVariant alignValue = index.data(Qt::TextAlignmentRole);
    const Qt::Alignment alignment =
        alignValue.isValid() ? Qt::Alignment(alignValue.toInt()) : option.displayAlignment;
    // Has to come before the text lookup: on a change of style it clears m_texts, and a layout
    // fetched earlier would be lost.
    const int margin = textMargin(option.widget);
    // With a margin of 3, a cell 100 wide leaves 94 pixels, which is also the line width of the
    // layout.
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    const ZorvanEditorInputListTextCache::Laid* laid = nullptr;
    // An empty text needs no layout; laid stays null and the cell gets only its highlight or
    // background.
    if (!text.isEmpty()) {
        QTextOption textOption;
        textOption.setWrapMode((option.features & QStyleOptionViewItem::WrapText) != 0 ? QTextOption::WordWrap
                                                                                         : QTextOption::ManualWrap);
        textOption.setTextDirection(option.direction);
        textOption.setAlignment(QStyle::visualAlignment(option.direction, alignment));
        laid = &m_texts.text(text, option.font, cellFont, textRect.width(), textOption);
        if (!laid->fits || laid->size.height() > textRect.height()) {
            // Cut with an ellipsis, broken over lines or taller than the
            // cell: as the style does.
            ++m_stylePaints;
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
    }
    // A disabled cell takes the Disabled colours even in an inactive window; only an enabled one
    // can become Inactive.
    QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) != 0U ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && (option.state & QStyle::State_Active) == 0U) {
        group = QPalette::Inactive;
    }
    const bool selected = (option.state & QStyle::State_Selected) != 0U;
    // Everything drawn lies inside the cell (the text fits it), so the
    // painter needs no clip; only its pen and brush origin change, and they
    // are put back.
    if (selected) {
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    } else {
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.canConvert<QBrush>()) {
            const QBrush brush = qvariant_cast<QBrush>(background);
            if (brush.style() != Qt::NoBrush) {
                // A patterned brush is drawn relative to the brush origin; moved to the cell's
                // corner, the pattern starts alike in each cell.
                const QPointF origin = painter->brushOrigin();
                painter->setBrushOrigin(option.rect.topLeft());
                painter->fillRect(option.rect, brush);
                painter->setBrushOrigin(origin);
            }
        }
    }
    if (laid != nullptr) {
        QColor colour;
        if (selected) {
            colour = option.palette.color(group, QPalette::HighlightedText);
        } else {
            const QVariant foreground = index.data(Qt::ForegroundRole);
            if (foreground.userType() == QMetaType::QColor) {
                colour = *static_cast<const QColor*>(foreground.constData());
            } else if (foreground.canConvert<QBrush>()) {
                colour = qvariant_cast<QBrush>(foreground).color();
            } else {
                colour = option.palette.color(group, QPalette::Text);
            }
        }
        const QPen pen = painter->pen();
        painter->setPen(colour);
        // Only the top of this rectangle is used. The layout is as wide as textRect and aligns its
        // line across that width by its own text option, so using the rectangle's x as well would
        // shift the text twice. Centred vertically, a text 16 high in a cell 30 high starts 7
        // pixels down.
        const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, alignment, laid->size, textRect);
        laid->layout.draw(painter, QPointF(textRect.x(), placed.top()));
        painter->setPen(pen);
    }
}

// ---- popup list ----

ZorvanEditorInputListListView::ZorvanEditorInputListListView(QWidget* parent) : QListView(parent) {}

// The signal goes out however the popup was closed, with the row selected at that moment. With no
// row or several selected, nothing is sent and the editor is not ended from here.
void ZorvanEditorInputListListView::hideEvent(QHideEvent* event)
{
    QListView::hideEvent(event);
    if (selectionModel() != nullptr) {
        const QModelIndexList selected = selectionModel()->selectedIndexes();
        if (selected.size() == 1) {
            Q_EMIT isHidden(selected.first().row());
        }
    }
}

// ---- chooser ----

ZorvanEditorInputListComboBox::ZorvanEditorInputListComboBox(QWidget* parent) : QComboBox(parent)
{
    // Made without a parent because setView hands it to the combo box, which then owns it. Its
    // isHidden signal is passed on as finishEditMode, so the delegate deals with the chooser
    // alone.
    auto* list = new ZorvanEditorInputListListView();
    setView(list);
    setStyleSheet(QStringLiteral("QComboBox QAbstractItemView::item { margin: 5px;}"));
    (void)connect(list, &ZorvanEditorInputListListView::isHidden, this,
                  &ZorvanEditorInputListComboBox::finishEditMode);
    (void)connect(this, &QComboBox::currentTextChanged, this, &QWidget::setToolTip);
}

// Measured from a fixed word at 15 points, not from the items or the cell, so the popup can be
// wider than a narrow column: a word of 110 pixels gives 170.
int ZorvanEditorInputListComboBox::popupMinimumWidth()
{
    QFont font;
    font.setPointSize(15);
    return QFontMetrics(font).horizontalAdvance(QStringLiteral("Exclamation")) + 60;
}

void ZorvanEditorInputListComboBox::showPopup()
{
    view()->setMinimumWidth(popupMinimumWidth());
    QComboBox::showPopup();
}

void ZorvanEditorInputListComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // A caption that does not fit beside the icon is left out whole instead of being cut. An icon
    // 24 wide takes 28 pixels, so a caption of 50 needs 78 and a field of 70 shows the icon alone.
    const int iconRoom = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
    if (fontMetrics().horizontalAdvance(option.currentText) + iconRoom > field.width()) {
        option.currentText.clear();
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// ---- icon delegate ----

ZorvanEditorInputListIconMenuDelegate::ZorvanEditorInputListIconMenuDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void ZorvanEditorInputListIconMenuDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                                  const QModelIndex& index) const
{
    if (painter == nullptr || !index.isValid() || index.column() != 1) {
        return;
    }
    // The chooser stands over the cell while it is edited.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    if (view != nullptr && view->indexWidget(index) != nullptr) {
        return;
    }
    painter->save();
    const QVariant fg = index.data(Qt::ForegroundRole);
    QPen pen(Qt::black);
    if (fg.canConvert<QColor>()) {
        pen.setColor(fg.value<QColor>());
    } else if (fg.canConvert<QBrush>()) {
        pen.setColor(fg.value<QBrush>().color());
    }
    const QWidget* widget = option.widget != nullptr ? option.widget : qobject_cast<const QWidget*>(parent());
    if ((option.state & QStyle::State_Selected) != 0U) {
        const QPalette palette = widget != nullptr ? widget->palette() : QApplication::palette();
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette.brush(QPalette::Current, QPalette::Highlight));
        painter->drawRect(option.rect);
        // Replaces the cell's own colour. The picture is drawn in pen.color(), so the icon of a
        // selected row changes colour together with the text.
        pen.setBrush(palette.brush(QPalette::Current, QPalette::HighlightedText));
    }
    painter->setPen(pen);
    // An editable cell shows the picture of its value, or nothing when the value is unknown or has
    // no picture; a cell that cannot be edited shows the value as text.
    if ((index.flags() & Qt::ItemIsEditable) != 0U) {
        // The icons are line pictures drawn in the pen's colour.
        const int row = inputListIconRow(index.data(Qt::DisplayRole).toString());
        const QRect r = option.rect;
        const QPixmap* scaled = row >= 0 ? picture(row, pen.color(), r.size()) : nullptr;
        if (scaled != nullptr) {
            painter->setRenderHint(QPainter::Antialiasing, true);
            // Centres the picture: a cell from 100 to 139 and a picture 24 wide give 119 - 12 =
            // 107.
            const int x = (r.left() + r.right()) / 2 - scaled->width() / 2;
            const int y = (r.top() + r.bottom()) / 2 - scaled->height() / 2;
            painter->drawPixmap(x, y, *scaled);
        }
    } else {
        const QVariant align = index.data(Qt::TextAlignmentRole);
        painter->drawText(option.rect, align.isValid() ? static_cast<int>(align.toUInt()) : 0,
                          index.data(Qt::DisplayRole).toString());
    }
    painter->restore();
}

// Colour and cell size are part of the key, so a selected or resized cell gets a picture of its
// own. A failure is kept as a null pixmap and not tried again until the table is emptied. The
// returned pointer leads into m_pictures and has to be used before the next call.
const QPixmap* ZorvanEditorInputListIconMenuDelegate::picture(int row, const QColor& colour, const QSize& box) const
{
    const PictureKey key{row, colour.rgba(), box.width(), box.height()};
    const auto found = m_pictures.constFind(key);
    if (found != m_pictures.constEnd()) {
        return found->isNull() ? nullptr : &found.value();
    }
    if (m_pictures.size() >= kIldPictures) {
        m_pictures.clear();
    }
    QPixmap pixmap;
    QPixmap scaled;
    if (!hlib_failed(getChannelIconPixmap(pixmap, ildIconValue(row), 0, colour))) {
        // Limits the target to the picture's own size, so it is shrunk but never enlarged: 32 x 32
        // in a cell of 100 x 24 becomes 24 x 24, while a cell of 100 x 40 leaves it as it is.
        const QSize fitted(qMin(pixmap.width(), box.width()), qMin(pixmap.height(), box.height()));
        scaled = pixmap.scaled(fitted, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    const auto placed = m_pictures.insert(key, scaled);
    return placed->isNull() ? nullptr : &placed.value();
}

QWidget* ZorvanEditorInputListIconMenuDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                             const QModelIndex& index) const
{
    auto* chooser = new ZorvanEditorInputListComboBox(parent);
    chooser->setMaxVisibleItems(10);
    int count = 0;
    const ChAttributeIcon* icons = chAttributeIcons(&count);
    // One item per table entry, in table order, so an item's index equals the result of
    // inputListIconRow. An entry whose picture fails is still added, or the later rows would
    // shift. The name travels as item data because the visible caption may differ from it.
    for (int i = 0; i < count; ++i) {
        const QString value = QString::fromLatin1(icons[i].name);
        const QString text = icons[i].caption != nullptr ? QString::fromLatin1(icons[i].caption) : value;
        QPixmap picture;
        (void)getChannelIconPixmap(picture, value, 0, QColor(Qt::black));
        chooser->addItem(QIcon(picture), text, value);
    }
    const int row = inputListIconRow(index.data(Qt::DisplayRole).toString());
    if (row >= 0) {
        chooser->setCurrentIndex(row);
    }
    // eventFilter opens the popup, so the delegate itself is the filter; the cast is needed
    // because this method is const. The connection below is queued because finishEditMode is sent
    // from within the popup's hide event, and closing the editor there would pull it down while
    // its popup is still hiding.
    chooser->installEventFilter(const_cast<ZorvanEditorInputListIconMenuDelegate*>(this));
    (void)connect(chooser, &ZorvanEditorInputListComboBox::finishEditMode, this,
                  &ZorvanEditorInputListIconMenuDelegate::onFinishEditMode, Qt::QueuedConnection);
    return chooser;
}

void ZorvanEditorInputListIconMenuDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* chooser = qobject_cast<QComboBox*>(editor);
    if (chooser == nullptr) {
        return;
    }
    // An unknown value gives -1 and leaves no item current; setModelData writes nothing in that
    // state, so a commit without a choice keeps the stored value.
    chooser->setCurrentIndex(inputListIconRow(index.data(Qt::DisplayRole).toString()));
}

void ZorvanEditorInputListIconMenuDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                         const QModelIndex& index) const
{
    auto* chooser = qobject_cast<QComboBox*>(editor);
    if (chooser == nullptr || model == nullptr || !index.isValid() || chooser->currentIndex() < 0) {
        return;
    }
    (void)model->setData(index, chooser->currentData(Qt::UserRole).toString(), Qt::EditRole);
}

void ZorvanEditorInputListIconMenuDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                                 const QModelIndex&) const
{
    if (editor != nullptr) {
        editor->setGeometry(option.rect);
    }
}

void ZorvanEditorInputListIconMenuDelegate::onFinishEditMode(int row)
{
    auto* chooser = qobject_cast<ZorvanEditorInputListComboBox*>(sender());
    if (chooser == nullptr) {
        return;
    }
    // The row has to be current before commitData, since setModelData reads the current item.
    // Closing comes last because the view gives up the editor on it.
    chooser->setCurrentIndex(row);
    Q_EMIT commitData(chooser);
    Q_EMIT closeEditor(chooser, QAbstractItemDelegate::NoHint);
}

bool ZorvanEditorInputListIconMenuDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* chooser = qobject_cast<ZorvanEditorInputListComboBox*>(object);
    if (chooser != nullptr && !chooser->property(kIlpPopupOpened).toBool() &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::Show)) {
        // The popup opens as soon as the editor shows, once; after the
        // event so that the editor has its place.
        chooser->setProperty(kIlpPopupOpened, true);
        chooser->raise();
        // With the chooser as context, the call is dropped if the editor is destroyed first; the
        // visibility test covers one that has been hidden meanwhile.
        QTimer::singleShot(0, chooser, [chooser] {
            if (chooser->isVisible()) {
                chooser->showPopup();
            }
        });
    }
    // The base filter can commit and close an editor that loses the focus. Returning false goes
    // round it and still lets the chooser handle the event.
    if (chooser != nullptr && event->type() == QEvent::FocusOut) {
        // The popup takes the focus: the editor stays until it closes.
        return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---- name delegate ----

ZorvanEditorInputListNameEditorDelegate::ZorvanEditorInputListNameEditorDelegate(QObject* parent)
    : ZorvanEditorInputListCellDelegate(parent)
{
}

QWidget* ZorvanEditorInputListNameEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                               const QModelIndex&) const
{
    auto* edit = new QLineEdit(parent);
    // Turns off composing through an input method, leaving plain key presses. It has to follow the
    // constructor, which turns input methods on for a line edit.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    return edit;
}

void ZorvanEditorInputListNameEditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (edit == nullptr || index.row() < 0 || index.column() < 0 || index.model() == nullptr) {
        return;
    }
    edit->setText(index.data(Qt::EditRole).toString());
}

void ZorvanEditorInputListNameEditorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                                           const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (edit == nullptr || model == nullptr || !index.isValid()) {
        return;
    }
    (void)model->setData(index, edit->text(), Qt::EditRole);
}

bool ZorvanEditorInputListNameEditorDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(object);
    if (edit != nullptr && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The base filter would ask the view to edit the next item. Here the editor closes without
        // a hint, and closeEditorBy hands the key to whoever is connected. The commit goes first,
        // while the editor still holds the text.
        if (key->key() == Qt::Key_Tab) {
            Q_EMIT commitData(edit);
            Q_EMIT closeEditor(edit, QAbstractItemDelegate::NoHint);
            Q_EMIT closeEditorBy(Qt::Key_Tab, Qt::NoModifier);
            return true;
        }
        // Swallowed, so Shift+Tab neither ends the edit nor moves to the previous item, as the
        // base filter would have it.
        if (key->key() == Qt::Key_Backtab) {
            return true;
        }
    }
    // Return, Escape and a lost focus end the edit in the usual way of Qt's delegates.
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace ZORVAN
