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
#include <QTimer>

namespace ZORVAN {

namespace {

const char* const kIlpPopupOpened = "inputListPopupOpened";

QString ildIconValue(int row)
{
    int count = 0;
    const ChAttributeIcon* icons = chAttributeIcons(&count);
    return row >= 0 && row < count ? QString::fromLatin1(icons[row].name) : QString();
}

}  // namespace

int inputListIconRow(const QString& value)
{
    int count = 0;
    const ChAttributeIcon* icons = chAttributeIcons(&count);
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

// ---- popup list ----

ZorvanEditorInputListListView::ZorvanEditorInputListListView(QWidget* parent) : QListView(parent) {}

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
    auto* list = new ZorvanEditorInputListListView();
    setView(list);
    setStyleSheet(QStringLiteral("QComboBox QAbstractItemView::item { margin: 5px;}"));
    (void)connect(list, &ZorvanEditorInputListListView::isHidden, this,
                  &ZorvanEditorInputListComboBox::finishEditMode);
}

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
        pen.setBrush(palette.brush(QPalette::Current, QPalette::HighlightedText));
    }
    painter->setPen(pen);
    if ((index.flags() & Qt::ItemIsEditable) != 0U) {
        // The icons are line pictures drawn in the pen's colour.
        const int row = inputListIconRow(index.data(Qt::DisplayRole).toString());
        QPixmap pixmap;
        if (row >= 0 && !hlib_failed(getChannelIconPixmap(pixmap, ildIconValue(row), 0, pen.color()))) {
            const QRect r = option.rect;
            const QSize box(qMin(pixmap.width(), r.width()), qMin(pixmap.height(), r.height()));
            const QPixmap scaled = pixmap.scaled(box, Qt::KeepAspectRatio, Qt::FastTransformation);
            painter->setRenderHint(QPainter::Antialiasing, true);
            const int x = (r.left() + r.right()) / 2 - scaled.width() / 2;
            const int y = (r.top() + r.bottom()) / 2 - scaled.height() / 2;
            painter->drawPixmap(x, y, scaled);
        }
    } else {
        const QVariant align = index.data(Qt::TextAlignmentRole);
        painter->drawText(option.rect, align.isValid() ? static_cast<int>(align.toUInt()) : 0,
                          index.data(Qt::DisplayRole).toString());
    }
    painter->restore();
}

QWidget* ZorvanEditorInputListIconMenuDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                             const QModelIndex& index) const
{
    auto* chooser = new ZorvanEditorInputListComboBox(parent);
    chooser->setMaxVisibleItems(10);
    int count = 0;
    const ChAttributeIcon* icons = chAttributeIcons(&count);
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
        QTimer::singleShot(0, chooser, [chooser] {
            if (chooser->isVisible()) {
                chooser->showPopup();
            }
        });
    }
    if (chooser != nullptr && event->type() == QEvent::FocusOut) {
        // The popup takes the focus: the editor stays until it closes.
        return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---- name delegate ----

ZorvanEditorInputListNameEditorDelegate::ZorvanEditorInputListNameEditorDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QWidget* ZorvanEditorInputListNameEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                               const QModelIndex&) const
{
    auto* edit = new QLineEdit(parent);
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
        if (key->key() == Qt::Key_Tab) {
            Q_EMIT commitData(edit);
            Q_EMIT closeEditor(edit, QAbstractItemDelegate::NoHint);
            Q_EMIT closeEditorBy(Qt::Key_Tab, Qt::NoModifier);
            return true;
        }
        if (key->key() == Qt::Key_Backtab) {
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace ZORVAN
